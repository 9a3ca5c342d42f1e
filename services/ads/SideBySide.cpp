/*
 * Runs the auction between two networks. A loaded interstitial or rewarded ad of the second
 * network fires onLoaded, which makes LoadFirst pick a first-network tier from that price. Take
 * then compares the ready offers, hands out the winner and attaches an ended callback that asks
 * for the next load. The free functions hold the pricing rules, while SideBySide holds the slots,
 * the count of drops and the clock value that Update must keep current for app-open retries.
 */
#include "services/ads/SideBySide.h"

#include "engine/core/Log.h"

namespace services::ads {

// One pass keeps both candidates, whatever the list's order. With floors 5, 2 and 3, a target of
// 2.5 gives 3, and a target of 6 falls back to 5. Of equal floors the first listed wins. The
// result points into `tiers`, so it is good only while that list is unchanged.
const TierId* ChooseTier(const std::vector<TierId>& tiers, double target) {
  const TierId* best = nullptr;     // cheapest at or above the target
  const TierId* highest = nullptr;
  for (const TierId& t : tiers) {
    if (!t.usable()) continue;
    if (!highest || t.value > highest->value) highest = &t;
    if (t.value >= target && (!best || t.value < best->value)) best = &t;
  }
  return best ? best : highest;
}

const TierId* ChooseTierWithBenchmark(const std::vector<TierId>& tiers, const TierId& benchmark, double target) {
  // The benchmark wins even over a cheaper tier that fits: with a benchmark of 4 and a target of
  // 3, a tier of 3.5 is passed over.
  if (benchmark.usable() && target <= benchmark.value) return &benchmark;
  return ChooseTier(tiers, target);
}

Source ChooseInterstitial(Offer second, Offer first) {
  if (second.ready() && first.ready()) return second.cpm > first.cpm ? Source::SecondInterstitial : Source::FirstInterstitial;
  if (second.ready()) return Source::SecondInterstitial;
  if (first.ready()) return Source::FirstInterstitial;
  return Source::None;
}

RewardedChoice ChooseRewarded(Offer secondRw, Offer firstRw, Offer secondFa, Offer firstFa, int dropsInARow) {
  Source r = Source::None;
  double rv = -1;
  if (secondRw.ready() && firstRw.ready()) {
    r = secondRw.cpm > firstRw.cpm ? Source::SecondRewarded : Source::FirstRewarded;
    rv = std::max(secondRw.cpm, firstRw.cpm);
  } else if (secondRw.ready()) {
    r = Source::SecondRewarded, rv = secondRw.cpm;
  } else if (firstRw.ready()) {
    r = Source::FirstRewarded, rv = firstRw.cpm;
  }
  const Source i = ChooseInterstitial(secondFa, firstFa);
  const double iv = i == Source::SecondInterstitial ? secondFa.cpm : i == Source::FirstInterstitial ? firstFa.cpm : -1;

  RewardedChoice c;
  if (r == Source::None && i == Source::None) return c;
  if (i == Source::None || (r != Source::None && rv > iv)) {
    c.show = r;
    return c;
  }
  c.show = i;
  c.interstitialForReward = true;
  // A rewarded price of 1.7 against an interstitial at 2 gives 0.85 and is dropped; 1.9 gives 0.95
  // and stays. The iv > 0 test keeps a zero price out of the division.
  c.dropFirstRewarded = r != Source::None && iv > 0 && rv / iv < kRewardedKeepShare && dropsInARow < kMaxRewardedDrops;
  return c;
}

SideBySide::SideBySide(IAdNetwork* first, IAdNetwork* second)
    : second_(second), firstFa_(first, AdFormat::Interstitial), firstRw_(first, AdFormat::Rewarded),
      firstOpen_(first, AdFormat::AppOpen) {
  // Set before Configure can start a load, so no price is missed. It captures this, so the object
  // must stay at one address.
  second_.onLoaded = [this](AdFormat f, const Ad& ad) {
    if (f == AdFormat::Interstitial || f == AdFormat::Rewarded) LoadFirst(f, ad.cpm + config_.valueAdd, false);
  };
}

void SideBySide::Configure(SideBySideConfig config, double now) {
  now_ = now;
  // Stored before Start, because a load that completes reads the margin and the tiers from
  // config_.
  config_ = std::move(config);
  SecondNetworkUnits units = config_.second;
  // The app-open ad comes from one network only.
  if (config_.appOpenFromFirst) units.appOpen.clear();
  second_.Start(units, now);
  LoadFirstAppOpen();
}

void SideBySide::LoadFirstAppOpen() {
  if (!config_.appOpenFromFirst || config_.firstAppOpenUnit.empty() || firstOpen_.ad() || openRetryAt_ >= 0) return;
  firstOpen_.Load(config_.firstAppOpenUnit, 0, [this](const LoadOutcome& o) {
    if (o.ad) {
      openFailures_ = 0;
      return;
    }
    engine::log::Write(LoadFailureLevel(o.reason), "app open ad failed to load an ad with error : {}", fmt::make_format_args(o.reason));
    openRetryAt_ = now_ + RetryDelaySeconds(++openFailures_);
  });
}

const std::vector<TierId>& SideBySide::tiers(AdFormat f) const {
  return f == AdFormat::Rewarded ? config_.rewardedTiers : config_.interstitialTiers;
}

const Ad* SideBySide::firstReady(AdFormat f) const { return first(f).slot.ad(); }
double SideBySide::firstTierValue(AdFormat f) const { return first(f).tierValue; }

// Does nothing while an ad is loading or held, so tierValue keeps describing that ad. A failure is
// only logged: the next try comes with the second network's next loaded ad of this format or the
// end of a first-network show.
void SideBySide::LoadFirst(AdFormat f, double target, bool withBenchmark) {
  FirstSlot& s = first(f);
  if (s.slot.loading() || s.slot.ad()) return;
  const TierId& bench = f == AdFormat::Rewarded ? config_.benchmarkRewarded : config_.benchmarkInterstitial;
  const TierId* tier = withBenchmark ? ChooseTierWithBenchmark(tiers(f), bench, target) : ChooseTier(tiers(f), target);
  if (!tier) return;
  s.tierValue = tier->value;
  if (f == AdFormat::Rewarded) engine::log::Info("Loading the rewarded ad.");
  s.slot.Load(tier->id, tier->value, [f](const LoadOutcome& o) {
    const bool rw = f == AdFormat::Rewarded;
    if (o.ad) engine::log::Info("{} ad loaded with response : {} {}", rw ? "Rewarded" : "Interstitial", o.ad->network, o.ad->unit);
    else {
      const char* kind = rw ? "Rewarded" : "interstitial";
      engine::log::Write(LoadFailureLevel(o.reason), "{} ad failed to load an ad with error : {}", fmt::make_format_args(kind, o.reason));
    }
  });
}

Offer SideBySide::OfferOf(Source s) const {
  switch (s) {
    case Source::SecondInterstitial: return {second_.Price(AdFormat::Interstitial)};
    case Source::SecondRewarded: return {second_.Price(AdFormat::Rewarded)};
    // A missing ad becomes -1, which Offer reads as not ready; a price of 0 still counts as ready.
    case Source::FirstInterstitial: return {firstFa_.slot.ad() ? firstFa_.slot.ad()->cpm : -1};
    case Source::FirstRewarded: return {firstRw_.slot.ad() ? firstRw_.slot.ad()->cpm : -1};
    case Source::None: break;
  }
  return {};
}

bool SideBySide::Ready(AdFormat f) const {
  switch (f) {
    case AdFormat::Interstitial:
      return OfferOf(Source::SecondInterstitial).ready() || OfferOf(Source::FirstInterstitial).ready();
    case AdFormat::Rewarded:
      return OfferOf(Source::SecondRewarded).ready() || OfferOf(Source::FirstRewarded).ready() || Ready(AdFormat::Interstitial);
    case AdFormat::AppOpen: return config_.appOpenFromFirst ? firstOpen_.ad() != nullptr : second_.ready(AdFormat::AppOpen) != nullptr;
    case AdFormat::Banner: return second_.ready(AdFormat::Banner) != nullptr;
  }
  return false;
}

// The caller must pass a source whose offer is ready, since the slot's result is dereferenced
// directly.
Pick SideBySide::PickFrom(Source s, bool forReward) {
  Pick p;
  p.interstitialForReward = forReward;
  switch (s) {
    case Source::SecondInterstitial:
    case Source::SecondRewarded: {
      const AdFormat f = s == Source::SecondRewarded ? AdFormat::Rewarded : AdFormat::Interstitial;
      p.ad = *second_.Take(f);
      p.ended = [this, f] { second_.ShowEnded(f); };
      break;
    }
    case Source::FirstInterstitial:
    case Source::FirstRewarded: {
      const AdFormat f = s == Source::FirstRewarded ? AdFormat::Rewarded : AdFormat::Interstitial;
      p.ad = *first(f).slot.Take();
      // The next first-network ad is priced from the tier just shown, the benchmark first.
      p.ended = [this, f] { LoadFirst(f, first(f).tierValue + config_.valueAdd, true); };
      break;
    }
    case Source::None: break;
  }
  return p;
}

std::optional<Pick> SideBySide::Take(AdFormat f) {
  if (f == AdFormat::Interstitial) {
    const Source s = ChooseInterstitial(OfferOf(Source::SecondInterstitial), OfferOf(Source::FirstInterstitial));
    if (s == Source::None) return std::nullopt;
    // The loser stays loaded for the next request; it has not lost an auction yet.
    return PickFrom(s, false);
  }
  if (f == AdFormat::Rewarded) {
    const RewardedChoice c = ChooseRewarded(OfferOf(Source::SecondRewarded), OfferOf(Source::FirstRewarded),
                                            OfferOf(Source::SecondInterstitial), OfferOf(Source::FirstInterstitial), drops_);
    if (c.show == Source::None) return std::nullopt;
    if (c.dropFirstRewarded) {
      ++drops_;
      // Dropped before the reload: LoadFirst ignores a slot that holds an ad, so the new price
      // could not choose a tier for it.
      firstRw_.slot.Drop(kLossOutbid);
      // A fresh second-network price; its load starts the first network's new tier choice.
      second_.Reload(AdFormat::Rewarded);
    }
    // Only a shown rewarded ad clears the count, so after four drops in a row a low-paying one is
    // kept until a rewarded ad is shown.
    if (!c.interstitialForReward) drops_ = 0;
    return PickFrom(c.show, c.interstitialForReward);
  }
  if (f == AdFormat::AppOpen) {
    if (config_.appOpenFromFirst) {
      std::optional<Ad> ad = firstOpen_.Take();
      if (!ad) return std::nullopt;
      return Pick{std::move(*ad), false, [this] { LoadFirstAppOpen(); }};
    }
    std::optional<Ad> ad = second_.Take(AdFormat::AppOpen);
    if (!ad) return std::nullopt;
    return Pick{std::move(*ad), false, [this] { second_.ShowEnded(AdFormat::AppOpen); }};
  }
  // What remains is the banner, which the first network does not supply.
  std::optional<Ad> ad = second_.Take(AdFormat::Banner);
  if (!ad) return std::nullopt;
  return Pick{std::move(*ad), false, [this] { second_.ShowEnded(AdFormat::Banner); }};
}

void SideBySide::Update(double now) {
  now_ = now;
  second_.Update(now);
  if (openRetryAt_ >= 0 && now >= openRetryAt_) {
    // Cleared first, or LoadFirstAppOpen would return at its own retry test.
    openRetryAt_ = -1;
    LoadFirstAppOpen();
  }
}

}  // namespace services::ads
