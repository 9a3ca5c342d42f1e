#pragma once
// One row of the upgrade panel: a progress bar, the next level's price and what it gives. The
// row keeps nothing of its own; UpdateThings draws it again from a track and its saved count
// every time the panel opens and after each purchase. Parts left null are skipped.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/state/Types.h"
#include "game/trade/UpdateProperties.h"

#include <string>

namespace game {

class UpgradeItem : public engine::Component {
 public:
  engine::ui::Image* fill = nullptr;         // progress, 0..1
  engine::ui::Text* price = nullptr;
  engine::ui::Text* description = nullptr;
  engine::GameObject* normalUpdate = nullptr;  // shown for an ordinary level (shovel row only)
  engine::GameObject* unlock = nullptr;        // shown for an unlocking level (shovel row only)

  // `index` is the track's saved count (the next level), `count` the track's length. A count
  // out of 0..count is read as a complete track above and as the first level below.
  void Init(const UpdateTrack& properties, int index, int count, TypeThings type);

  // "speed(+20%)", "size(+2)": the kind of gain and its amount; size is a plain number.
  static std::string Describe(const UpdateProperties& level);
};

}  // namespace game
