#pragma once
// What pieces of the game ask of pieces built above or beside them: the guard, the flower, the
// hinged doors, the lunch routines, the effects player, the HUD, the ad layer and the
// analytics. Each is a small interface the real component implements, so a lower layer never
// includes a higher one. A component holds them as engine::Link members, which the scene binds
// when it activates; one that nothing provides is an error line at scene load (see Link.h).
#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Transform;
}
namespace game {

// The guard as the game flow drives him: summoned by the clock, the lunch routines and the
// knock, released after a bust, and handed the sale.
class IGuard {
 public:
  virtual ~IGuard() = default;
  virtual void CallGoBackCheck() = 0;
  virtual void CallGoLunch() = 0;
  virtual void CallAfterLunch() = 0;
  virtual void MoveBack(bool isCallBack, bool isClose) = 0;
  virtual void OnContinue() = 0;
  virtual void OnSell() = 0;
  virtual int State() const = 0;  // a GuardState value
  virtual engine::Transform* CollectPoint() const = 0;  // where sold ores fly: his hands
  virtual void ClaimGiving(engine::Transform* to) = 0;  // hand the takings over
};

// A prisoner as the lunch routines see him: present in the scene or not, seated or sent back.
class ILunchGoer {
 public:
  virtual ~ILunchGoer() = default;
  virtual bool IsPresent() const = 0;
  virtual void GoToLunch() = 0;
  virtual void GoBackRoom() = 0;
};

class IFlower {
 public:
  virtual ~IFlower() = default;
  virtual void OnUpdateTime() = 0;
  virtual void OnShow() = 0;
  virtual void OnHide() = 0;
};

class IDoor {
 public:
  virtual ~IDoor() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
};

class ISoundFx {
 public:
  virtual ~ISoundFx() = default;
  virtual void PlayAlert() = 0;
  virtual void PlayButton() = 0;
  virtual void PlayInteract() = 0;
  // One of the `count` footstep sounds the body carries (index chosen by the caller).
  virtual void PlayFootstep(int index) = 0;
  virtual void PlayCallGuard() = 0;
  virtual void PlayToilet() = 0;
  virtual void PlayDig() = 0;
  virtual void PlayBuy() = 0;
  virtual void PlayDoor() = 0;
  virtual void PlayWarning() = 0;
  virtual void PlayDie() = 0;
  virtual void PLayDrink() = 0;
  virtual void PlaySodaSpawn() = 0;
  // The cups game: a right guess, a wrong one, and each swap of the shuffle.
  virtual void PLayWinGuest() = 0;
  virtual void PlayLoseGuest() = 0;
  virtual void PlaySwitchGuess() = 0;
  virtual void PlayThrow() = 0;  // a ball leaves the hand
  virtual void PlayDunk() = 0;   // a basket
};

// What the world shows when a strike lands: dust and rubble at the hit point, thrown off the
// surface along its normal (the wall's chips for the pen on a wall, clods for the ground).
enum class StrikeSurface { wall, ground };
class IStrikeFx {
 public:
  virtual ~IStrikeFx() = default;
  virtual void OnStrike(glm::vec3 at, glm::vec3 normal, StrikeSurface surface) = 0;
};

// Where the settings screen sends the two volumes (0..1); the game's AudioManager implements it.
class IVolumeSink {
 public:
  virtual ~IVolumeSink() = default;
  virtual void SetMusicVolume(float v) = 0;
  virtual void SetSFXVolume(float v) = 0;
};

// Something the player uses through the interaction ray, as the lessons switch it and point at it.
class IUsable {
 public:
  virtual ~IUsable() = default;
  virtual void SetUsable(bool on) = 0;  // in or out of targeting
  virtual bool usable() const = 0;
  virtual void ShowForLesson() = 0;     // brought out and outlined
};

// The hand that holds the digging tool and can put it under the bed.
class IToolHolder {
 public:
  virtual ~IToolHolder() = default;
  virtual void HideTool(engine::Transform* posHide) = 0;
  virtual void UnHideTool() = 0;
  // The tool the bed hides or gives back, as the use control names it.
  virtual const char* ToolName() const { return "tool"; }
};

// The HUD's crosshair and native-ad views, hidden while a dialog is open.
class IHudAds {
 public:
  virtual ~IHudAds() = default;
  virtual void HideAds() = 0;
  virtual void UnHideAds() = 0;
};

// Rewarded ads: `onReward` runs only when the ad was watched to the end.
class IRewardedAds {
 public:
  virtual ~IRewardedAds() = default;
  virtual void ShowRewaredAds(const std::string& placement, std::function<void()> onReward) = 0;
};

class IAds {
 public:
  virtual ~IAds() = default;
  virtual void ShowFirstBanner() = 0;
  virtual void ShowForcedAds(const std::string& placement) = 0;
  // The end of loading: the app-open ad (when one is ready) and the first banner.
  virtual void ShowOpenAds() = 0;
  virtual void TryShowFirstBanner() = 0;
};

// The start-up of the remote configuration and the ad layer, as the loading screen runs it:
// Init once, then poll IsLoadedDone each frame; the three values are the configuration's
// (remote, the last good copy, or the built-in defaults) once it is done.
class IRemoteStartup {
 public:
  virtual ~IRemoteStartup() = default;
  virtual void Init() = 0;
  virtual bool IsLoadedDone() const = 0;
  virtual int IsShowChooseMode() const = 0;
  virtual int IsShowFirstOA() const = 0;
  virtual int FirstSessionOA() const = 0;
};

// The outside store review that follows a rating; `done` runs when it ends, whatever the outcome.
class IStoreReview {
 public:
  virtual ~IStoreReview() = default;
  virtual void RateAndReview(std::function<void()> done) = 0;
};

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  virtual void LogTimePlay() = 0;
  virtual void LogEarnCurrency(const std::string& position) = 0;
  virtual void LogSpendCurrency(const std::string& position) = 0;
  virtual void LogReasonDie(const std::string& reason) = 0;
  virtual void LogLoseGame() = 0;   // raises the counter "Die"
  virtual void LogStartGame() = 0;  // raises the counter "Restart"
  virtual void LogUpgrade(const std::string& track, int level) = 0;
  virtual void LogButton(const std::string& name) = 0;
  virtual void LogMission(const std::string& type) = 0;  // a lesson of the chain completed
  // An event named by a FireBaseEventName member ("Sell", "SkipAuction").
  virtual void LogEventName(const std::string& name) = 0;
  // What the ad layer reports: a placement's request ("rw" or "fa", the placement's member
  // name, whether an ad was there), the show counters, and every paid impression.
  virtual void LogEventAds(const std::string& adType, const std::string& placement, bool stat) = 0;
  virtual void LogFAAdsCount() = 0;    // an interstitial shown
  virtual void LogRwAdsCount() = 0;    // a rewarded ad shown
  virtual void LogRwFAAdsCount() = 0;  // an interstitial shown in place of a rewarded ad
  virtual void LogAdImpression(const std::string& platform, const std::string& adUnitName, const std::string& placement,
                               const std::string& adFormat, double revenue, const std::string& adNetwork) = 0;
};

// The bag as the lessons see it: how many more ores it takes.
class IBagRoom {
 public:
  virtual ~IBagRoom() = default;
  virtual int Room() const = 0;
};

// One kind of ore on the selling table, as the guard's offer lists it.
struct SaleLine {
  std::string name;  // as the player reads it ("Lighter", not the save key "zippo")
  int count = 0;
  int unitPrice = 0;
};

// What lies on the selling table: each kind with at least one ore, in the ores' order.
class ISaleOffer {
 public:
  virtual ~ISaleOffer() = default;
  virtual std::vector<SaleLine> Offer() const = 0;
};

// An item the player can buy from the interaction ray (the buy panel's button).
class IBuyable {
 public:
  virtual ~IBuyable() = default;
  virtual void Buy() = 0;
};

// Spends the second currency; refuses (and tells the player) when the balance is short.
class IDollarWallet {
 public:
  virtual ~IDollarWallet() = default;
  virtual bool TrySpendDollar(int amount) = 0;
};

}  // namespace game
