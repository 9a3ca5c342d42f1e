/*
 * Turns button presses into forced-ad requests; a missing sound or HUD link is skipped, a missing
 * ad facade logged.
 */
#include "services/UiAdsManager.h"

#include "engine/core/Log.h"


namespace services {

void UiAdsManager::Request(const std::string& placement) {
  if (sound) sound->PlayButton();
  if (ads) ads->ShowForcedAds(placement);
  else engine::log::Warn("ads: no ad facade; no forced ad at '{}'", placement);
}

void UiAdsManager::CloseWithViews(const std::string& placement) {
  if (hud) hud->UnHideAds();
  Request(placement);
}

void UiAdsManager::AdsBtnCloseSetting() {
  Request("closeSetting");
  // Here the views return after the request, unlike in CloseWithViews.
  if (hud) hud->UnHideAds();
}

void UiAdsManager::AdsBtnSetting() {
  Request("btnSetting");
  if (hud) hud->HideAds();
}

}  // namespace services
