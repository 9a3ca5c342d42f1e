/*
 * Walks a list of ad units by index_, one request at a time, until one brings an ad. Step makes
 * the request, OnLoaded resets the index on success or moves it on and sets wakeAt_, and Update
 * calls Step when that time comes. Configure, Start and ShowEnded enter the same cycle.
 */
#include "services/ads/FloorLadder.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace services::ads {

void FloorLadder::Configure(FloorTiers tiers, double delayLoad, double delayReload) {
  // Stable, so tiers with equal floors keep the configuration's order. Floors 5, -1, 8 become 8, 5
  // and an empty id, with idHi and idMe after them at floor 0.
  std::stable_sort(tiers.list.begin(), tiers.list.end(),
                   [](const TierId& a, const TierId& b) { return a.value > b.value; });
  units_.clear();
  for (const TierId& t : tiers.list) units_.push_back({t.usable() ? t.id : std::string(), t.value});
  units_.push_back({tiers.idHi, 0});
  units_.push_back({tiers.idMe, 0});
  // With no id at all the list is emptied, so Step returns early instead of setting the reload
  // timer again and again.
  if (std::none_of(units_.begin(), units_.end(), [](const Unit& u) { return !u.id.empty(); })) units_.clear();
  delayLoad_ = std::max(0.0, delayLoad);
  delayReload_ = std::max(0.0, delayReload);
  index_ = 0;
  if (started_ && !slot_.loading() && !slot_.ad()) {
    wakeAt_ = -1;
    Step();
  }
}

void FloorLadder::Start(double now) {
  now_ = now;
  if (started_) return;
  started_ = true;
  Step();
}

void FloorLadder::Update(double now) {
  now_ = now;
  if (wakeAt_ >= 0 && now >= wakeAt_) {
    wakeAt_ = -1;
    Step();
  }
}

void FloorLadder::ShowEnded() {
  index_ = 0;
  // A pending timer is left to run; its Step then starts from the index reset above.
  if (!slot_.loading() && wakeAt_ < 0) Step();
}

void FloorLadder::Step() {
  if (!started_ || units_.empty() || slot_.loading() || slot_.ad()) return;
  // Units without an id are skipped at once, as though they had failed without a request.
  while (index_ < static_cast<int>(units_.size()) && units_[index_].id.empty()) ++index_;
  if (index_ >= static_cast<int>(units_.size())) {
    index_ = 0;
    wakeAt_ = now_ + delayReload_;
    return;
  }
  const Unit& u = units_[index_];
  slot_.Load(u.id, u.floor, [this](const LoadOutcome& o) { OnLoaded(o); });
}

void FloorLadder::OnLoaded(const LoadOutcome& outcome) {
  const bool rw = slot_.format() == AdFormat::Rewarded;
  if (outcome.ad) {
    engine::log::Info("{} ad loaded with response : {} {} cpm {}", rw ? "Rewarded" : "Interstitial", outcome.ad->network, outcome.ad->unit,
                      outcome.ad->cpm);
    index_ = 0;
    return;
  }
  const char* kind = rw ? "Rewarded" : "interstitial";
  engine::log::Write(LoadFailureLevel(outcome.reason), "{} ad failed to load an ad with error : {}",
                     fmt::make_format_args(kind, outcome.reason));
  ++index_;
  wakeAt_ = now_ + delayLoad_;
}

}  // namespace services::ads
