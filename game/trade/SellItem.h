#pragma once
// One row of the bag-sell panel: an ore kind in the bag, its count, unit price and row total.
#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "game/state/Types.h"

namespace game {

class SellItem : public engine::Component {
 public:
  engine::ui::Text* nameX = nullptr;  // template
  engine::ui::Text* price = nullptr;  // template
  engine::ui::Text* sum = nullptr;    // template

  void Init(ObjectType ore, int count, int unitPrice, int total);
};

}  // namespace game
