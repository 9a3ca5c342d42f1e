#pragma once
// Whether a forced ad may be shown at a placement now, and the one-second lead-in (the screen
// covered) before a forced or rewarded ad is handed to the router. Rules:
//   - no forced ad before mission 14 of the chain (rewarded ads are never gated);
//   - the placement must be in the table and switched on;
//   - at least the placement's TimeShow seconds of game time since the last forced ad shown at
//     any placement (counted from the start of the run);
//   - an ad must be ready; one lead-in at a time.
// Each request is reported once (kind, placement, whether an ad was shown).
#include "services/ads/AdRouter.h"

#include <map>
#include <string>

namespace services::ads {

struct PlacementRule {
  bool isShow = false;
  double timeShow = 0;  // seconds of game time
};

struct PlacementTable {
  bool bannerOnStart = false;
  std::map<std::string, PlacementRule> placements;  // exact names ("btnSell")
};

inline constexpr int kFirstMissionWithForcedAds = 14;
inline constexpr double kLeadInSeconds = 1.0;

enum class Verdict {
  LeadIn,        // accepted: the screen is covered, the ad follows after the lead-in
  MissionGate,
  NotInTable,
  SwitchedOff,
  CoolingDown,
  NoAdReady,
  Busy,          // a lead-in or an ad is already under way
};
const char* VerdictName(Verdict v);

struct AdStatus {
  bool rewarded = false;
  std::string placement;
  bool shown = false;
};

class PlacementGate {
 public:
  explicit PlacementGate(AdRouter* router) : router_(router) {}

  void SetTable(PlacementTable table) { table_ = std::move(table); }
  const PlacementTable& table() const { return table_; }

  // `missionIndex` < 0: there is no mission chain (the gate does not apply). Times in seconds:
  // `gameTime` scaled (the cooldown), `realTime` unscaled (the lead-in).
  Verdict RequestForced(const std::string& placement, int missionIndex, double gameTime, double realTime);
  Verdict RequestRewarded(const std::string& placement, std::function<void()> onReward, double realTime);

  // Ends a lead-in that is due. `gameTime` is what the cooldown counts from.
  void Update(double gameTime, double realTime);

  bool covering() const { return leadIn_.active; }   // the blocker is up
  double lastForcedAt() const { return lastForced_; }

  std::function<void(const AdStatus&)> onStatus;  // the analytics report of each request
  std::function<void()> onNoAd;                   // the "no ad available" notice

 private:
  struct LeadIn {
    bool active = false;
    bool rewarded = false;
    std::string placement;
    std::function<void()> onReward;
    double endsAt = 0;
  };
  void Report(bool rewarded, const std::string& placement, bool shown);

  AdRouter* router_;
  PlacementTable table_;
  LeadIn leadIn_;
  double lastForced_ = 0;
};

}  // namespace services::ads
