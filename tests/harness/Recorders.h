#pragma once
// The recording doubles the tests share: each stands where the game expects one of its links
// (game/Links.h) and keeps what reached it, so a test asserts on what the code under test asked
// for instead of scripting answers. The audio backend's recorder is in harness/RecordingAudio.h.
#include "game/Links.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The analytics calls, as "Name" or "Name:argument" lines in order; buttons also on their own.
struct RecordingAnalytics : game::IAnalytics {
  std::vector<std::string> calls, buttons;
  void LogTimePlay() override { calls.push_back("TimePlay"); }
  void LogEarnCurrency(const std::string& p) override { calls.push_back("EarnCurrency:" + p); }
  void LogSpendCurrency(const std::string& p) override { calls.push_back("SpendCurrency:" + p); }
  void LogReasonDie(const std::string& r) override { calls.push_back("ReasonDie:" + r); }
  void LogLoseGame() override { calls.push_back("LoseGame"); }
  void LogStartGame() override { calls.push_back("StartGame"); }
  void LogUpgrade(const std::string& t, int level) override { calls.push_back("Upgrade:" + t + std::to_string(level)); }
  void LogButton(const std::string& b) override {
    calls.push_back("Button:" + b);
    buttons.push_back(b);
  }
  void LogMission(const std::string& m) override { calls.push_back("Mission:" + m); }
  void LogEventName(const std::string& n) override { calls.push_back("EventName:" + n); }
  void LogEventAds(const std::string& t, const std::string& p, bool stat) override {
    calls.push_back("Ads:" + t + "," + p + "," + (stat ? "True" : "False"));
  }
  void LogFAAdsCount() override { calls.push_back("FAAdsCount"); }
  void LogRwAdsCount() override { calls.push_back("RwAdsCount"); }
  void LogRwFAAdsCount() override { calls.push_back("RwFAAdsCount"); }
  // Each impression's "platform unit placement format network", and its format alone, in order.
  std::vector<std::string> impressions;
  std::vector<std::string> impressionFormats;
  void LogAdImpression(const std::string& platform, const std::string& unit, const std::string& placement,
                       const std::string& format, double, const std::string& network) override {
    calls.push_back("AdImpression:" + platform);
    impressions.push_back(platform + " " + unit + " " + placement + " " + format + " " + network);
    impressionFormats.push_back(format);
  }
};

// Every sound the game layer asked for, counted by kind; footsteps keep their index.
struct RecordingSoundFx : game::ISoundFx {
  int alerts = 0, buttons = 0, interacts = 0, callGuards = 0, toilets = 0, digs = 0;
  int buys = 0, doors = 0, warnings = 0, dies = 0, drinks = 0, sodaSpawns = 0;
  int cupWins = 0, cupLosses = 0, cupSwaps = 0;
  int throws = 0, dunks = 0;
  std::vector<int> footsteps;
  void PlayAlert() override { ++alerts; }
  void PlayButton() override { ++buttons; }
  void PlayInteract() override { ++interacts; }
  void PlayFootstep(int index) override { footsteps.push_back(index); }
  void PlayCallGuard() override { ++callGuards; }
  void PlayToilet() override { ++toilets; }
  void PlayDig() override { ++digs; }
  void PlayBuy() override { ++buys; }
  void PlayDoor() override { ++doors; }
  void PlayWarning() override { ++warnings; }
  void PlayDie() override { ++dies; }
  void PLayDrink() override { ++drinks; }
  void PlaySodaSpawn() override { ++sodaSpawns; }
  void PLayWinGuest() override { ++cupWins; }
  void PlayLoseGuest() override { ++cupLosses; }
  void PlaySwitchGuess() override { ++cupSwaps; }
  void PlayThrow() override { ++throws; }
  void PlayDunk() override { ++dunks; }
};

// An ad layer that records every request. What a rewarded ad does is the test's choice: end
// without a reward (the way no ad being available does), reward at once (watched to the end), or
// wait in `pending` until the test calls it (an ad still playing).
struct RecordingAds : game::IAds, game::IRewardedAds, game::IHudAds {
  enum class Reward { kNever, kAtOnce, kHeld };
  Reward reward = Reward::kNever;
  std::vector<std::string> forced, rewarded;  // placements, in order
  std::function<void()> pending;              // the held reward (kHeld)
  int firstBanners = 0, openAds = 0, firstBannerTries = 0;
  bool hudHidden = false;

  void ShowFirstBanner() override { ++firstBanners; }
  void ShowOpenAds() override { ++openAds; }
  void TryShowFirstBanner() override { ++firstBannerTries; }
  void ShowForcedAds(const std::string& placement) override { forced.push_back(placement); }
  void ShowRewaredAds(const std::string& placement, std::function<void()> onReward) override {
    rewarded.push_back(placement);
    if (reward == Reward::kAtOnce && onReward) onReward();
    if (reward == Reward::kHeld) pending = std::move(onReward);
  }
  void HideAds() override { hudHidden = true; }
  void UnHideAds() override { hudHidden = false; }
};

}  // namespace testing_support
