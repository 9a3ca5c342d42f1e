#include "services/ads/PlacementGate.h"

#include "engine/core/Log.h"

namespace services::ads {

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::LeadIn: return "lead-in";
    case Verdict::MissionGate: return "mission gate";
    case Verdict::NotInTable: return "not in the placement table";
    case Verdict::SwitchedOff: return "switched off";
    case Verdict::CoolingDown: return "cooling down";
    case Verdict::NoAdReady: return "no ad ready";
    case Verdict::Busy: return "busy";
  }
  return "?";
}

void PlacementGate::Report(bool rewarded, const std::string& placement, bool shown) {
  if (onStatus) onStatus({rewarded, placement, shown});
}

Verdict PlacementGate::RequestForced(const std::string& placement, int missionIndex, double gameTime,
                                     double realTime) {
  engine::log::Info("Force Ads");
  if (missionIndex >= 0 && missionIndex < kFirstMissionWithForcedAds) return Verdict::MissionGate;
  const auto rule = table_.placements.find(placement);
  if (rule == table_.placements.end()) return Verdict::NotInTable;
  if (!rule->second.isShow) return Verdict::SwitchedOff;
  if (gameTime - lastForced_ < rule->second.timeShow) return Verdict::CoolingDown;
  // A second request inside a lead-in (or during a show) would only be refused by the router
  // after covering the screen again: it is turned away here, unreported, like a cooldown.
  if (leadIn_.active || !router_ || router_->showing()) return Verdict::Busy;
  if (!router_->InterstitialReady()) {
    Report(false, placement, false);
    return Verdict::NoAdReady;
  }
  leadIn_ = {true, false, placement, nullptr, realTime + kLeadInSeconds};
  return Verdict::LeadIn;
}

Verdict PlacementGate::RequestRewarded(const std::string& placement, std::function<void()> onReward, double realTime) {
  if (leadIn_.active || !router_ || router_->showing()) return Verdict::Busy;
  if (!router_->RewardedReady()) {
    Report(true, placement, false);
    if (onNoAd) onNoAd();
    return Verdict::NoAdReady;
  }
  leadIn_ = {true, true, placement, std::move(onReward), realTime + kLeadInSeconds};
  return Verdict::LeadIn;
}

void PlacementGate::Update(double gameTime, double realTime) {
  if (!leadIn_.active || realTime < leadIn_.endsAt) return;
  LeadIn l = std::move(leadIn_);
  leadIn_ = {};
  if (l.rewarded) {
    // The ad may have gone during the lead-in: then the player is told, and no reward is due.
    const bool shown = router_->ShowRewarded(std::move(l.onReward));
    Report(true, l.placement, shown);
    if (!shown) {
      engine::log::Info("ads: the rewarded ad for '{}' went away during the lead-in", l.placement);
      if (onNoAd) onNoAd();
    }
    return;
  }
  const std::string placement = l.placement;
  const bool started = router_->ShowInterstitial([this, placement](bool shown) { Report(false, placement, shown); });
  // The cooldown counts from an ad shown, not from one that went away during the lead-in.
  if (started) lastForced_ = gameTime;
  else engine::log::Info("ads: the interstitial for '{}' went away during the lead-in", placement);
}

}  // namespace services::ads
