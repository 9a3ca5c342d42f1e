/*
 * Opens and closes the HUD's panels, filling in their labels on the way. The sell, buy, busted and
 * tutorial panels call HideAds when they open and UnHideAds when they close, so the crosshair
 * makes way for them. Hiding is not counted: one UnHideAds brings the crosshair back however many
 * HideAds calls came before. Labels and panels left null are skipped, so a scene may wire up just
 * some of them.
 */
#include "ui/UIManager.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "game/state/CurrencyManager.h"
#include "ui/PopupRate.h"
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::UIManager)

namespace game {

namespace {
void SetText(engine::ui::Text* t, const std::string& s) {
  if (t) t->text = s;
}
void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

// The crosshair is hidden in either case; the ad holders follow it only while isShowImmersive is
// set.
void UIManager::HideAds() {
  Show(cross, false);
  if (isShowImmersive)
    for (auto* a : ads) Show(a, false);
}

void UIManager::UnHideAds() {
  Show(cross, true);
  if (isShowImmersive)
    for (auto* a : ads) Show(a, true);
}

void UIManager::ShowBusted(bool isEnable, ReasonDie d) {
  if (isEnable) {
    if (d != ReasonDie::none) SetText(bustedText, bustedReasons[static_cast<int>(d)]);
    if (busted) busted->transform().SetAsLastSibling();  // over every other control
    HideAds();
  } else {
    UnHideAds();
  }
  Show(busted, isEnable);
}

void UIManager::ShowSell(int price) {
  ShowPrice(static_cast<float>(price));
  std::string items;
  if (saleOffer) {
    std::vector<SaleLine> lines = saleOffer->Offer();
    // Past five kinds two share a line, so all ten still fit the panel.
    const bool pairs = lines.size() > 5;
    for (size_t i = 0; i < lines.size(); ++i) {
      const SaleLine& l = lines[i];
      // With six lines, those at i = 1, 3 and 5 join the row before them while i = 2 and 4 start
      // new ones, which makes three rows.
      if (i > 0) items += pairs && i % 2 ? "      " : "\n";
      items += l.name + " x" + std::to_string(l.count) + "   $" + std::to_string(l.unitPrice) + " each   $" +
               std::to_string(l.count * l.unitPrice);
    }
  }
  SetText(sellItemsText, items);
  SetText(sellPriceText, "Total: $" + std::to_string(price));
  Show(sellUi, true);
  HideAds();
}

void UIManager::HideSell() {
  Show(sellUi, false);
  ShowPrice(0);
  UnHideAds();
}

void UIManager::ShowPrice(float val) {
  // Zero means no price: HideSell passes it to close the bubble, and a sale worth 0 shows none
  // either.
  if (val == 0) {
    Show(chatPrice, false);
    return;
  }
  Show(chatPrice, true);
  SetText(chatPriceText, engine::fmt2::General(val));
}

void UIManager::ShowSellDone(int p) {
  SetText(sellDonePrice, std::to_string(p));
  if (sellDonePop) sellDonePop->Pop();
}

void UIManager::ShowBuy(const std::string& name, int price, const std::string& des) {
  HideAds();
  Show(buyUi, true);
  SetText(buyNameText, name);
  SetText(buyPriceText, std::to_string(price));
  SetText(buyDescriptionText, des);
}

void UIManager::HideBuy() {
  // Closing a panel that isn't open must do nothing, or UnHideAds would bring the crosshair back
  // under another panel that hid it.
  if (!buyUi || !buyUi->activeSelf()) return;
  UnHideAds();
  Show(buyUi, false);
}

void UIManager::ShowNotice(bool isShow, const std::string& txt) {
  if (!notice) return;
  notice->SetActive(isShow);
  if (auto* t = notice->GetComponentInChildren<engine::ui::Text>()) t->text = txt;
}

void UIManager::UpdateUiSoda(int count, int /*max*/) {
  if (numSodaText) numSodaText->text = std::to_string(count);
  useSodaUsable = count != 0;
  if (useSodaBtn)
    if (auto* b = useSodaBtn->GetComponent<engine::ui::Button>()) b->interactable = useSodaUsable;
}

void UIManager::ShowRate() {
  // The rate field wins; without it the component is looked up on popupRate at each call.
  PopupRate* r = rate ? rate : (popupRate ? popupRate->GetComponent<PopupRate>() : nullptr);
  if (r) {
    r->Pop();
    return;
  }
  if (!popupRate) {
    engine::log::Warn("ui: no rating prompt in the scene; not shown");
    return;
  }
  // A bare panel cannot be closed, so it neither stops the clock nor hides the crosshair.
  engine::log::Warn("ui: the rating prompt has no PopupRate; shown without its controls");
  popupRate->SetActive(true);
}

void UIManager::ShowUiDoneTut() {
  auto* currency = CurrencyManager::Instance;
  if (!currency) engine::log::Warn("ui: no CurrencyManager; the tutorial reward is not credited");
  if (!uiDoneTut) {
    // Nothing to claim with: credit in plain sight and keep the clock running.
    engine::log::Warn("ui: no tutorial-complete panel; the reward is credited at once");
    if (currency) {
      currency->AddDollar(kDoneTutReward);
      currency->AddMoney(kDoneTutReward);
    }
    return;
  }
  HideAds();
  uiDoneTut->SetActive(true);
  uiDoneTut->transform().SetAsLastSibling();  // over the rest of the HUD
  if (currency) {
    // The reward is added here, before the claim, and the counters stay as they were. ClaimDoneTut
    // therefore just refreshes them; adding the amount there too would pay it twice.
    currency->AddDollarNoUi(kDoneTutReward);
    currency->AddMoneyNoUi(kDoneTutReward);
  }
  // The clock stays at 0 until ClaimDoneTut sets it back to 1, so the panel needs a control that
  // calls it.
  if (setClock) setClock(0);
}

void UIManager::ClaimDoneTut() {
  if (sound) sound->PlayButton();
  Show(uiDoneTut, false);
  if (auto* currency = CurrencyManager::Instance) {
    currency->UpdateEarnDollarUI();
    currency->UpdateEarnMoneyUI();
  }
  UnHideAds();
  if (setClock) setClock(1);
}

}  // namespace game
