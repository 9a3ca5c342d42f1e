#pragma once
// One row of the auction panel: a lot's ore and count, unit price, total and countdown. The
// countdown runs one second of game time per step while the row is shown (a hidden panel stops
// it, showing it again starts it afresh); every step reports the time left, and the end reports
// the lot done and destroys the row. Made hidden by the panel's row template, then Init, then
// shown, so a row never starts with a time it was not given.
#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "game/state/Types.h"

#include <functional>
#include <string>

namespace game {

class AuctionItem : public engine::Component {
 public:
  engine::ui::Text* nameX = nullptr;     // template
  engine::ui::Text* price = nullptr;     // template
  engine::ui::Text* sum = nullptr;       // template
  engine::ui::Text* timeText = nullptr;  // template
  float time = 0;
  bool isCountingDown = false;
  int itemIndex = -1;
  std::function<void(int index, float time)> onTimeChanged;
  std::function<void(int index)> onDone;

  void Init(ObjectType ore, int count, int unitPrice, int total, float seconds, int index,
            std::function<void(int, float)> timeChanged, std::function<void(int)> done);
  void OnEnable() override;
  void OnDisable() override { isCountingDown = false; }

  // "HH:MM:SS" of the hours within the day (whole days are not shown), minutes and seconds.
  static std::string Countdown(float seconds);

 private:
  engine::Routine CountDown();
  void Complete();
  bool completed_ = false;
};

}  // namespace game
