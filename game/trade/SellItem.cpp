/*
 * Fills the texts of a row from values its caller has already worked out, skipping a text that is
 * null.
 */
#include "game/trade/SellItem.h"

#include "engine/core/EnumNames.h"

#include <string>

namespace game {

void SellItem::Init(ObjectType ore, int count, int unitPrice, int total) {
  if (nameX) nameX->text = std::string(engine::NameOf(ore)) + " x" + std::to_string(count);
  if (price) price->text = "$" + std::to_string(unitPrice);
  if (sum) sum->text = "$" + std::to_string(total);
}

}  // namespace game
