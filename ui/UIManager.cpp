#include "ui/UIManager.h"

namespace game {

void UIManager::ShowNotice(bool isShow, const std::string& txt) {
  if (!notice) return;
  notice->SetActive(isShow);
  if (auto* t = notice->GetComponentInChildren<engine::ui::Text>()) t->text = txt;
}

void UIManager::UpdateUiSoda(int count, int /*max*/) {
  if (numSodaText) numSodaText->text = std::to_string(count);
  useSodaUsable = count != 0;
}

void UIManager::ShowRate() {
  if (popupRate) popupRate->SetActive(true);
}

}  // namespace game
