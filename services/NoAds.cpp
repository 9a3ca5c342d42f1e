/*
 * Reads the configuration's ad texts into models and answers every ad request without showing an
 * ad. Init resolves the mediation and native texts; the placement text arrives separately through
 * InitDataStructAds. Requests are only counted, logged or, for a rewarded ad, answered with a
 * notice.
 */
#include "services/NoAds.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "services/config/RemoteConfigController.h"
#include "ui/UIManager.h"

namespace services {

void NoAds::Init() {
  auto* remote = config::RemoteConfigController::instance;
  if (!remote) engine::log::Error("ads: no remote configuration; the built-in mediation text stands");
  ReInitAllData(remote ? remote->my_mediation : std::string());
  std::string why;
  native = config::ResolveNative(remote ? remote->ads_config_native : std::string(), &why);
  if (!why.empty()) engine::log::Warn("ads: {}; native overlays stay off", why);
}

void NoAds::ReInitAllData(const std::string& mediationText) {
  auto& prefs = engine::Prefs();
  std::optional<std::string> stored;
  // Keeps "nothing stored yet" apart from a stored text: without the key, the resolver gets no
  // value at all.
  if (prefs.HasKey(kDefaultMediationKey)) stored = prefs.GetString(kDefaultMediationKey);
  auto choice = config::ResolveMediation(mediationText, stored, defaultMediation);
  // Written back only when the resolver hands over a text to store; otherwise the saved one stays
  // as it was.
  if (choice.store) prefs.SetString(kDefaultMediationKey, *choice.store);
  mediation = std::move(choice.model);
  if (!choice.error.empty()) engine::log::Error("ads: {}; no ads are served", choice.error);
  else if (!mediation) engine::log::Info("ads: no mediation configuration; no ads are served");
  else engine::log::Info("ads: mediation set {} ({} text)", mediation->TypeMediation, choice.from);
}

void NoAds::InitDataStructAds(const std::string& placementText) {
  std::string why;
  structAds = config::ResolvePlacements(placementText, &why);
  if (!why.empty()) engine::log::Warn("ads: {}; no placement shows a forced ad", why);
}

void NoAds::ShowForcedAds(const std::string& placement) {
  ++forcedRequests;
  engine::log::Debug("ads: forced ad at '{}' skipped (no ad network)", placement);
}

void NoAds::ShowOpenAds() { engine::log::Debug("ads: app-open ad skipped (no ad network)"); }

// The reward callback is left unnamed because it never runs. Without a UIManager the request is
// still counted and logged, and only the notice is dropped.
void NoAds::ShowRewaredAds(const std::string& placement, std::function<void()> /*onReward*/) {
  ++rewardedRequests;
  engine::log::Info("ads: no ad available for '{}'", placement);
  if (auto* ui = game::UIManager::instance) ui->ShowNotice(true, "No ad available");
}

}  // namespace services
