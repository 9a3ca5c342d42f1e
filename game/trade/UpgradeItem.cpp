#include "game/trade/UpgradeItem.h"

#include <algorithm>

namespace game {
namespace {

void SetText(engine::ui::Text* t, std::string s) {
  if (t) t->text = std::move(s);
}

}  // namespace

std::string UpgradeItem::Describe(const UpdateProperties& level) {
  std::string s(engine::NameOf(level.updateType));
  s += "(+" + std::to_string(level.updateAmount);
  if (level.updateType != UpdateType::size) s += "%";
  return s + ")";
}

void UpgradeItem::Init(const UpdateTrack& properties, int index, int count, TypeThings type) {
  // The list is what can be indexed, whatever length the caller passed.
  count = std::min(count, static_cast<int>(properties.size()));
  index = std::max(index, 0);
  bool unlocking = false;
  if (index >= count) {
    if (fill) fill->fillAmount = 1.f;
    SetText(price, "Max");
    SetText(description, "Max");
  } else {
    const UpdateProperties& level = properties[static_cast<size_t>(index)];
    if (fill) fill->fillAmount = static_cast<float>(index) / static_cast<float>(count);
    SetText(price, std::to_string(level.price) + "$");
    SetText(description, Describe(level));
    unlocking = level.updateType == UpdateType::unlock;
  }
  if (type != TypeThings::shovel) return;
  // A complete shovel track shows the ordinary marker: nothing is left to unlock.
  if (normalUpdate) normalUpdate->SetActive(!unlocking);
  if (unlock) unlock->SetActive(unlocking);
}

}  // namespace game
