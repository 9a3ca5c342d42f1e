#include "scenes/UiAdsWiring.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "scenes/Hud.h"
#include "services/UiAdsManager.h"

namespace scenes {

void WireUiAds(engine::Scene& scene, const Hud& hud) {
  auto* ui = scene.CreateObject("UiAdsManager")->AddComponent<services::UiAdsManager>();
  using H = void (services::UiAdsManager::*)();
  // The HUD has no buy panel, water panel or not-enough-water notice of its own to close: their
  // handlers (closeBuy, closeBottles, closeEnoughBottles) have no button yet.
  const std::pair<const char*, H> bindings[] = {
      {"settingsButton", &services::UiAdsManager::AdsBtnSetting},
      {"closeSettings", &services::UiAdsManager::AdsBtnCloseSetting},
      {"closeRefillButton", &services::UiAdsManager::AdsBtnCloseCheese},
      {"closeSodaPopup", &services::UiAdsManager::AdsBtnCloseSoda},
      {"closeSpeedFlower", &services::UiAdsManager::AdsBtnCloseSpeedFlower},
  };
  for (auto [name, handler] : bindings)
    if (auto* b = hud.Part<engine::ui::Button>(name)) b->onClick.AddListener([ui, handler = handler] { (ui->*handler)(); });
}

}  // namespace scenes
