#include "services/NoAds.h"

#include "engine/core/Log.h"
#include "ui/UIManager.h"

namespace services {

void NoAds::ShowForcedAds(const std::string& placement) {
  ++forcedRequests;
  engine::log::Debug("ads: forced ad at '{}' skipped (no ad network)", placement);
}

void NoAds::ShowOpenAds() { engine::log::Debug("ads: app-open ad skipped (no ad network)"); }

void NoAds::ShowRewaredAds(const std::string& placement, std::function<void()> /*onReward*/) {
  ++rewardedRequests;
  engine::log::Info("ads: no ad available for '{}'", placement);
  if (auto* ui = game::UIManager::instance) ui->ShowNotice(true, "No ad available");
}

}  // namespace services
