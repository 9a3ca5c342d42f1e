#include "scenes/UiAdsWiring.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/core/Log.h"
#include "engine/ui/Controls.h"
#include "services/UiAdsManager.h"

namespace scenes {

void WireUiAds(engine::Scene& scene) {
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
  // The popups build HUDs of their own: the buttons are looked up by name in the whole scene.
  for (auto [name, handler] : bindings) {
    engine::GameObject* o = engine::ui::FindControl(scene, name);
    auto* b = o ? o->GetComponent<engine::ui::Button>() : nullptr;
    if (b) b->onClick.AddListener([ui, handler = handler] { (ui->*handler)(); });
    else engine::log::Warn("gameplay scene: no button '{}' for its forced ad", name);
  }
}

}  // namespace scenes
