#pragma once
// The autoplay: a player bot. It reads the game as a person sees it (where things are, what the
// HUD shows, what the summary would say) and acts only through the input model a person uses:
// a finger dragging the free screen to look, fingers on the HUD's buttons, the desktop keys.
// It plays the way down — the pen from under the bed, the box aside, the wall broken, into the
// crawl space, the shovel picked up, digging, out with the jetpack — then fills the bag with
// the ores it can reach, goes back into the cell and lays them on the table; then it flushes the
// dirt down the toilet, hides the tool under the bed and the hole behind the box, knocks for the guard, sells him the table,
// takes the takings and buys what the money covers from a trader at the bars. Each step is
// printed as it is done with the in-game day and time; a step it cannot finish in time is
// reported with the reason.
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

#include <functional>

namespace game {
class Prisoner;
}
#include <string>
#include <vector>

namespace app {

class Autoplay {
 public:
  explicit Autoplay(std::function<void(const std::string&)> say) : say_(std::move(say)) {}

  // Once per frame, before the frame runs, with the simulated time the frame starts at.
  void Tick(double now, engine::Runtime& rt, engine::input::Input& input);
  bool done() const { return step_ >= kSteps; }
  bool failed() const { return failed_; }

 private:
  static constexpr int kSteps = 17;
  bool Aim(glm::vec3 target, engine::Runtime& rt, engine::input::Input& input, float tolerance = 1.5f);
  void Press(const char* control, bool down, engine::Runtime& rt, engine::input::Input& input);
  void Key(engine::input::Key k, bool down, engine::input::Input& input);
  void Next(const std::string& what, engine::Runtime& rt);
  void Fail(const std::string& why, engine::Runtime& rt);
  void ReleaseAll(engine::input::Input& input);
  // A finger down on a control this frame, up the next: a tap.
  void Tap(const char* control, engine::Runtime& rt, engine::input::Input& input);

  std::function<void(const std::string&)> say_;
  int step_ = 0;
  double stepStart_ = -1;
  bool failed_ = false;
  int lookFinger_ = -1;
  glm::vec2 lookAt_{0.f};
  int pressFinger_ = -1;
  glm::vec2 pressAt_{0.f};
  std::string pressed_;
  std::vector<engine::input::Key> keys_;
  bool tapping_ = false;
  // The purchase at the bars.
  game::Prisoner* trader_ = nullptr;
  int tradePrice_ = 0;
  int tradeMoney_ = 0;
  bool buyStage_ = false;
  int lastDirt_ = -1;
  std::string lastItem_;
};

}  // namespace app
