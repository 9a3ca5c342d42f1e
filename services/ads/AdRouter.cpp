/*
 * Picks the loader that serves a request, takes one ad from it, and follows that ad through the
 * display's events. Full-screen shows share showing_ and run one at a time; the banner has its own
 * flag and can be up beside them. A reward is not run when earned but queued in due_, and Update
 * hands it back. The display may send events while Present is still running, so state is set
 * before it is called.
 */
#include "services/ads/AdRouter.h"

#include "engine/core/Log.h"

#include <utility>

namespace services::ads {

Route RouteFor(int set, AdFormat f) {
  // App-open does not count as full-screen here, so set 2 gives AppOpen the FloorThenSecond route
  // and Rewarded none.
  const bool fullScreen = f == AdFormat::Interstitial || f == AdFormat::Rewarded;
  switch (set) {
    case 0: return Route::SideBySide;
    case 1: return Route::FloorThenSecond;
    case 2: return fullScreen ? Route::None : Route::FloorThenSecond;
    default: return Route::None;
  }
}

void AdRouter::Configure(int networkSet, IAdStock* sideBySide, IAdStock* floorThenSecond) {
  set_ = networkSet;
  sideBySide_ = sideBySide;
  floorThenSecond_ = floorThenSecond;
  if (set_ < 0 || set_ > 2) engine::log::Info("ads: network set {}: no ads are served", set_);
}

IAdStock* AdRouter::StockFor(AdFormat f) const {
  // The first network's view replaces only a stock the set would have used: with set -1 there is
  // no banner even when a view is set.
  if (f == AdFormat::Banner && firstBanner_ && RouteFor(set_, f) != Route::None) return firstBanner_;
  switch (RouteFor(set_, f)) {
    case Route::SideBySide: return sideBySide_;
    case Route::FloorThenSecond: return floorThenSecond_;
    case Route::None: break;
  }
  return nullptr;
}

bool AdRouter::Ready(AdFormat f) const {
  const IAdStock* s = StockFor(f);
  return s && s->Ready(f);
}

bool AdRouter::Present(AdFormat f, std::function<void(bool)> done) {
  IAdStock* stock = StockFor(f);
  std::optional<Pick> pick;
  // The refusals come before Take, so a request that cannot be shown does not use up an ad.
  if (!display_) engine::log::Error("ads: no display to show a {} ad on", FormatName(f));
  else if (showing_) engine::log::Info("ads: a {} ad was asked for while another is showing", FormatName(f));
  else if (stock) pick = stock->Take(f);
  if (!pick) {
    if (done) done(false);
    return false;
  }
  showing_ = true;
  const std::uint64_t show = ++show_;
  pick->ad.Notify(Notice::Win);
  auto state = std::make_shared<Pick>(std::move(*pick));
  display_->Present(state->ad, [this, show, state, done = std::move(done)](DisplayEvent e) mutable {
    // state is empty once this show has ended, and show_ has moved on once another has begun;
    // either one drops the event.
    if (show != show_ || !state) return;  // a late event of an ended show
    switch (e) {
      case DisplayEvent::Impression: state->ad.Notify(Notice::Billing); return;
      case DisplayEvent::Reward: EarnReward(); return;
      case DisplayEvent::Closed:
      case DisplayEvent::Failed: break;
    }
    const bool closed = e == DisplayEvent::Closed;
    // An interstitial standing in for a rewarded ad earns the reward by closing. This must come
    // before onReward_ is cleared below.
    if (closed && state->interstitialForReward) EarnReward();
    if (!closed) engine::log::Error("ads: the {} ad of {} failed to show", FormatName(state->ad.format), state->ad.network);
    // Closed before the reward: the request is over, its callback never runs.
    onReward_ = nullptr;
    showing_ = false;
    // Taken out before the state is released, and showing_ is already false, so ended and done may
    // start another show.
    auto ended = std::move(state->ended);
    state.reset();
    if (ended) ended();
    if (done) done(closed);
  });
  return true;
}

bool AdRouter::ShowInterstitial(std::function<void(bool)> done) {
  return Present(AdFormat::Interstitial, std::move(done));
}

bool AdRouter::ShowRewarded(std::function<void()> onReward) {
  // Checked before onReward_ is stored, or a refused request would overwrite the callback of the
  // show in progress.
  if (showing_) return Present(AdFormat::Rewarded, nullptr);  // refused, logged
  onReward_ = std::move(onReward);
  if (Present(AdFormat::Rewarded, nullptr)) return true;
  onReward_ = nullptr;
  return false;
}

bool AdRouter::ShowAppOpen() { return Present(AdFormat::AppOpen, nullptr); }

bool AdRouter::ShowBanner() {
  if (bannerShowing_) return true;
  IAdStock* stock = StockFor(AdFormat::Banner);
  std::optional<Pick> pick = stock && display_ ? stock->Take(AdFormat::Banner) : std::nullopt;
  if (!pick) return false;
  bannerShowing_ = true;
  pick->ad.Notify(Notice::Win);
  auto state = std::make_shared<Pick>(std::move(*pick));
  display_->Present(state->ad, [this, state](DisplayEvent e) {
    if (e == DisplayEvent::Impression) state->ad.Notify(Notice::Billing);
    if (e == DisplayEvent::Closed || e == DisplayEvent::Failed) {
      bannerShowing_ = false;
      // Emptied as it is called, so a second Closed or Failed does not run it again.
      if (state->ended) std::exchange(state->ended, nullptr)();
    }
  });
  return true;
}

void AdRouter::HideBanner() {
  if (!bannerShowing_ || !display_) return;
  display_->HideBanner();  // the display then reports the banner Closed
}

void AdRouter::Update(double now, bool loading) {
  if (sideBySide_ && loading) sideBySide_->Update(now);
  if (floorThenSecond_ && loading) floorThenSecond_->Update(now);
  if (firstBanner_) firstBanner_->Update(now);  // the house's: it needs no network
  // Callbacks may ask for the next ad: run a copy of the list.
  std::vector<std::function<void()>> due = std::move(due_);
  // A moved-from vector has no promised content, so it is emptied explicitly. A reward earned
  // during the loop lands in due_ and waits for the next Update.
  due_.clear();
  for (auto& reward : due) reward();
}

void AdRouter::EarnReward() {
  // Leaves onReward_ empty, so a Reward event sent twice queues the callback once.
  if (onReward_) due_.push_back(std::exchange(onReward_, nullptr));
}

}  // namespace services::ads
