#pragma once
// Both networks loading side by side: the second network loads first and prices its ad; the
// first network then loads from the cheapest tier whose floor beats that price by a margin, so
// it only fills when it pays more. At show time the better-paying ready ad wins. All prices are
// CPM on both sides, so they compare as they are.
#include "services/ads/AdStock.h"
#include "services/ads/SecondNetwork.h"

#include <vector>

namespace services::ads {

// The tier for a target price: the cheapest usable entry whose floor is at least `target`, else
// the highest one; null for a list with no usable entry. `tiers` need not be sorted.
const TierId* ChooseTier(const std::vector<TierId>& tiers, double target);
// The benchmark when it is usable and its floor is at least `target`, else ChooseTier.
const TierId* ChooseTierWithBenchmark(const std::vector<TierId>& tiers, const TierId& benchmark, double target);

enum class Source { None, SecondInterstitial, FirstInterstitial, SecondRewarded, FirstRewarded };

// One network's ready ad of one kind; cpm < 0 when none is ready.
struct Offer {
  double cpm = -1;
  bool ready() const { return cpm >= 0; }
};

// The better of two interstitials: the second network's only when it pays strictly more.
Source ChooseInterstitial(Offer second, Offer first);

// Below this share of the interstitial's price a rewarded ad is dropped and loaded again.
inline constexpr double kRewardedKeepShare = 0.9;
// Drops in a row, with no rewarded ad shown between them, after which no more are made.
inline constexpr int kMaxRewardedDrops = 4;

struct RewardedChoice {
  Source show = Source::None;
  bool interstitialForReward = false;  // an interstitial serves the rewarded request
  bool dropFirstRewarded = false;      // the rewarded ads pay too little: drop and reload
};

// A rewarded request: the best rewarded ad R against the best interstitial I. R is shown when it
// pays strictly more; otherwise I is shown in its place, and when R pays below 0.9 of I (and
// fewer than four drops were made in a row) the first network's rewarded ad is dropped.
RewardedChoice ChooseRewarded(Offer secondRw, Offer firstRw, Offer secondFa, Offer firstFa, int dropsInARow);

struct SideBySideConfig {
  SecondNetworkUnits second;
  std::vector<TierId> interstitialTiers, rewardedTiers;
  double valueAdd = 0;                 // CPM margin the first network must beat the second by
  TierId benchmarkInterstitial, benchmarkRewarded;
  bool appOpenFromFirst = false;       // else from the second network
  std::string firstAppOpenUnit;
};

class SideBySide : public IAdStock {
 public:
  SideBySide(IAdNetwork* first, IAdNetwork* second);

  void Configure(SideBySideConfig config, double now);

  bool Ready(AdFormat f) const override;
  std::optional<Pick> Take(AdFormat f) override;
  void Update(double now) override;

  SecondNetwork& second() { return second_; }
  const Ad* firstReady(AdFormat f) const;
  double firstTierValue(AdFormat f) const;  // the floor of the tier the first network's ad was loaded from
  int dropsInARow() const { return drops_; }

 private:
  struct FirstSlot {
    explicit FirstSlot(IAdNetwork* n, AdFormat f) : slot(n, f) {}
    LoadSlot slot;
    double tierValue = 0;
  };
  FirstSlot& first(AdFormat f) { return f == AdFormat::Rewarded ? firstRw_ : firstFa_; }
  const FirstSlot& first(AdFormat f) const { return f == AdFormat::Rewarded ? firstRw_ : firstFa_; }
  const std::vector<TierId>& tiers(AdFormat f) const;
  void LoadFirst(AdFormat f, double target, bool withBenchmark);
  Offer OfferOf(Source s) const;
  Pick PickFrom(Source s, bool forReward);
  void LoadFirstAppOpen();

  SecondNetwork second_;
  FirstSlot firstFa_, firstRw_;
  LoadSlot firstOpen_;
  int openFailures_ = 0;
  double openRetryAt_ = -1;
  SideBySideConfig config_;
  int drops_ = 0;
  double now_ = 0;
};

}  // namespace services::ads
