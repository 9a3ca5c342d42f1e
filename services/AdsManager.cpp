/*
 * Turns configuration texts into wired ad networks, and the game's requests into ads on screen
 * with their impressions counted. Configuration runs through ReInitAllData, Configure and Rewire,
 * which build the networks and hand the router one stock, or none. A forced or rewarded request
 * passes the gate and then the router, which comes back through Present; there the display's
 * events are wrapped, so an impression is counted before the event goes on. Update drives this by
 * polling, and the house exchange, made at first use, stands in for a network that has no address.
 */
#include "services/AdsManager.h"

#include "engine/core/LinkTarget.h"
#include "engine/core/Runtime.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/missions/MissionManager.h"
#include "services/AdView.h"
#include "services/BannerView.h"
#include "services/NativeOverlay.h"
#include "services/AdsSetup.h"
#include "services/ads/ImageDecoder.h"
#include "services/ads/NetworkRoute.h"
#include "services/ads/RtbNetwork.h"
#include "services/config/RemoteConfigController.h"
#include "ui/UIManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

UC_LINK_TARGET(services::AdView)
UC_LINK_TARGET(services::BannerView)
UC_LINK_TARGET(services::NativeOverlay)

namespace services {

AdsManager* AdsManager::instance = nullptr;

namespace {
const ads::rtb::AppInfo kApp{"com.undercell.game", "Undercell", "1"};
constexpr int kScreenW = 1280, kScreenH = 720;  // what full-screen bids are asked for
}  // namespace

// Later members are given raw pointers to earlier ones: the tally to the first network, both
// stocks to the tally and the second network. Members are destroyed in reverse order, so the
// stocks go before what they point to; keep the declarations in this order.
struct AdsManager::Networks {
  RtbChoice choice;
  std::unique_ptr<ads::RtbNetwork> firstRtb, secondRtb;
  std::unique_ptr<ads::TierTally> firstTally;  // the first network, its floors counted
  std::unique_ptr<ads::SideBySide> sideBySide;
  std::unique_ptr<ads::FloorThenSecond> floors;
};

AdsManager::AdsManager() : reachable(ads::HasNetworkRoute) {}
// Defined here because the unique_ptr members need Networks and ImageDecoder as complete types to
// delete them.
AdsManager::~AdsManager() = default;

void AdsManager::OnCreate() {
  instance = this;
  gate_.onStatus = [this](const ads::AdStatus& s) {
    engine::log::Info("ads: {} request at '{}': {}", s.rewarded ? "rewarded" : "forced", s.placement,
                      s.shown ? "shown" : "no ad");
    if (analytics) analytics->LogEventAds(s.rewarded ? "rw" : "fa", s.placement, s.shown);
  };
  gate_.onNoAd = [] {
    engine::log::Info("ads: no ad available");
    if (auto* ui = game::UIManager::instance) ui->ShowNotice(true, "No ad available");
    else engine::log::Warn("ads: no HUD to say \"No ad available\" on");
  };
}

// The house is made at the first use, not at creation: the scene gives the catalog after adding
// the component.
void AdsManager::MakeHouse() {
  // Once made, the exchange is never replaced, so the raw pointers handed to the views below stay
  // good for the manager's life.
  if (exchange_) return;
  ads::HouseCatalog catalog;
  if (catalogText.empty()) {
    engine::log::Error("ads: no house catalog was given; the built-in one (one creative) serves");
    catalog = ads::BuiltInHouseCatalog();
  } else {
    catalog = ads::ReadHouseCatalog(catalogText);
  }
  exchange_ = std::make_unique<ads::HouseExchange>(std::move(catalog), 1);
  house_ = std::make_unique<ads::HouseNetwork>(exchange_.get(), kApp);
  firstBanner_ = std::make_unique<ads::FirstBanner>(house_.get());
  nativeLoader_ = std::make_unique<ads::NativeLoader>(house_.get());
  if (view) view->exchange = exchange_.get();
  else engine::log::Error("ads: no ad view; ads load but none is shown");
  if (banner) banner->exchange = exchange_.get();
  else engine::log::Error("ads: no banner view; banners load but none is shown");
  if (nativeOverlay) {
    nativeOverlay->exchange = exchange_.get();
    nativeOverlay->loader = nativeLoader_.get();
    // Native impressions arrive through this callback and not through Present, so they are counted
    // here, without a placement.
    nativeOverlay->onImpression = [this](const ads::Ad& ad) {
      ++counts_.native;
      CountImpression(ad, "", "native");
    };
  } else {
    engine::log::Error("ads: no native overlay view; native overlays stay off");
  }
}

// Each network is the exchange over HTTP the model names, else the house, which then answers as
// both: the priced tiers as the first, the plain units as the second.
void AdsManager::Rewire() {
  MakeHouse();
  const RtbChoice choice = mediation ? RtbFrom(*mediation) : RtbChoice{};
  // An equal choice keeps the running networks and what they have loaded; Configure then only
  // gives their stocks new settings.
  if (net_ && net_->choice == choice) return;
  if (!choice.error.empty()) engine::log::Error("ads: {}; that network is the house exchange", choice.error);
  if (choice.any() && !http) engine::log::Error("ads: no HTTP client; the networks over HTTP cannot load");
  auto n = std::make_unique<Networks>();
  n->choice = choice;
  // Returns null for an empty address, which is what makes the code below pick the house. The
  // decoder is made with the first address and shared by both networks.
  auto rtb = [&](const char* name, const std::string& url) -> std::unique_ptr<ads::RtbNetwork> {
    if (url.empty()) return nullptr;
    if (!decoder_) decoder_ = std::make_unique<ads::ImageDecoder>();
    engine::log::Info("ads: the {} network is the exchange at {} (tmax {} ms)", name, url, choice.tmaxMs);
    ads::RtbEndpoint e;
    e.name = name;
    e.auctionUrl = url;
    e.tmaxMs = choice.tmaxMs;
    e.app = kApp;
    e.w = kScreenW;
    e.h = kScreenH;
    // The client is read through the link when the network asks for it, so a link filled later is
    // still picked up.
    return std::make_unique<ads::RtbNetwork>([this] { return http.get(); }, std::move(e), decoder_.get());
  };
  n->firstRtb = rtb("first", choice.firstUrl);
  n->secondRtb = rtb("second", choice.secondUrl);
  ads::IAdNetwork* second = n->secondRtb ? static_cast<ads::IAdNetwork*>(n->secondRtb.get()) : house_.get();
  // With no address at all, the first and second networks are the same house_ object, and the
  // tally stands only in front of the first. The counts go to tiers_, which the manager owns, so
  // they carry on across a rewiring.
  n->firstTally = std::make_unique<ads::TierTally>(
      n->firstRtb ? static_cast<ads::IAdNetwork*>(n->firstRtb.get()) : house_.get(), &tiers_);
  n->sideBySide = std::make_unique<ads::SideBySide>(n->firstTally.get(), second);
  n->floors = std::make_unique<ads::FloorThenSecond>(n->firstTally.get(), second);
  // The ad on screen belongs to the old stocks, which its end reports to: they go after it.
  if (net_ && router_.showing()) retired_.push_back(std::move(net_));
  // With no ad up, this destroys the old networks at once. The router was given a pointer to the
  // old stock, so Configure must hand it the new one before the router is used again.
  net_ = std::move(n);
}

// The start-up's calls may have come first; initialised_ and tableRead_ keep Start from repeating
// them and replacing their results.
void AdsManager::Start() {
  // A scene without the start-up (a test, a benchmark) still gets its ads from the built-in texts.
  if (!initialised_) Init();
  ReadTableOnce();
  CheckInternet();
}

void AdsManager::OnApplicationFocus(bool focused) {
  engine::log::Info("Pause");
  const double now = time().unscaledTime;
  if (!focused) {
    away_ = true;
    awaySince_ = now;
    // Taken on leaving, not on return: an ad that ended while the player was away still holds back
    // the app-open ad.
    awayWhileShowing_ = router_.showing() || gate_.covering();
    return;
  }
  // Gaining focus without having lost it first is ignored, and the exchange clears the flag so one
  // absence counts once.
  if (!std::exchange(away_, false)) return;
  if (awayWhileShowing_) return;  // the ad the player left is still there
  // Left at 100.0 s and back at 102.5 s is 2.5 s away and shows nothing; back at 103.0 s is
  // exactly 3 and asks for the ad.
  if (now - awaySince_ < kAppOpenAwaySeconds) return;
  ShowOpenAds();
}

bool AdsManager::IsConnectedToInternet() const { return reachable ? reachable() : true; }

void AdsManager::CheckInternet() {
  auto* remote = config::RemoteConfigController::instance;
  if (watching_ || !remote || remote->isCheckInternet != 1) return;
  watching_ = true;
  // Starting from "online" means the first reading gives a notice only if the device is offline.
  lastInternetStatus = true;
  StartRoutine(WatchInternet());
}

// Speaks only when the reading changes. The result reaches the loads through lastInternetStatus,
// which Update passes to the router; if the watcher never starts, the flag keeps its initial true.
engine::Routine AdsManager::WatchInternet() {
  for (;;) {
    const bool online = IsConnectedToInternet();
    if (online != lastInternetStatus) {
      lastInternetStatus = online;
      engine::log::Info("ads: the device is {}", online ? "online again; loading goes on" : "offline; loads over HTTP wait");
      if (auto* ui = game::UIManager::instance) ui->ShowNotice(!online, "No internet connection");
    }
    co_await engine::Seconds{kInternetCheckSeconds};
  }
}

// The game may ask for its first banner before this component started (its Start comes later
// in the scene's order): the table is read then.
void AdsManager::ReadTableOnce() {
  // InitDataStructAds sets the flag itself, so a table handed in by the start-up also counts as
  // read.
  if (tableRead_) return;
  auto* remote = config::RemoteConfigController::instance;
  InitDataStructAds(remote ? remote->dataAdsConfig : std::string());
}

void AdsManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void AdsManager::Init() {
  initialised_ = true;
  auto* remote = config::RemoteConfigController::instance;
  ReInitAllData(remote ? remote->my_mediation : std::string());
  std::string why;
  native = config::ResolveNative(remote ? remote->ads_config_native : std::string(), &why);
  if (!why.empty()) engine::log::Warn("ads: {}; native overlays stay off", why);
  std::optional<ads::NativeSettings> settings;
  if (native) settings = NativeOverlay::Checked({native->IsEnable, native->TimeDestroy, native->ListId});
  // The loader used next is created in MakeHouse. ReInitAllData has normally made it already
  // through Rewire, and then this returns at once.
  MakeHouse();
  nativeLoader_->Configure(std::move(settings));
}

// May be called again at any time: each call replaces the model, even with none, and configures
// everything anew. Setting initialised_ here too keeps a later Start from running Init over this
// text.
void AdsManager::ReInitAllData(const std::string& mediationText) {
  initialised_ = true;
  auto& prefs = engine::Prefs();
  std::optional<std::string> stored;
  if (prefs.HasKey(kDefaultMediationKey)) stored = prefs.GetString(kDefaultMediationKey);
  // The built-in text arrives as the configuration's own value when nothing was fetched: it is
  // not a remote answer, so it neither overrides the last good copy nor is kept as one.
  const std::string& remoteText = mediationText == defaultMediation ? std::string() : mediationText;
  // When mediationText equals the built-in text, remoteText is empty here, leaving the choice
  // between the stored copy and the built-in one.
  auto choice = config::ResolveMediation(remoteText, stored, defaultMediation);
  if (choice.store) prefs.SetString(kDefaultMediationKey, *choice.store);
  mediation = std::move(choice.model);
  if (!choice.error.empty()) engine::log::Error("ads: {}; no ads are served", choice.error);
  else if (!mediation) engine::log::Info("ads: no mediation configuration; no ads are served");
  else engine::log::Info("ads: mediation set {} ({} text)", mediation->TypeMediation, choice.from);
  Configure();
}

// Set 0 loads through the side-by-side stock, sets 1 and 2 through the floors stock, and the
// router is told the number. Any other value gives it no stock. NetworkSet returns -1 without a
// model, so in the first two branches mediation is present and may be dereferenced.
void AdsManager::Configure() {
  Rewire();
  const int set = NetworkSet(mediation);
  const double now = time().unscaledTime;
  if (set == 0) {
    net_->sideBySide->Configure(SideBySideFrom(*mediation), now);
    router_.Configure(0, net_->sideBySide.get(), nullptr);
  } else if (set == 1 || set == 2) {
    net_->floors->Configure(FloorSetFrom(*mediation), now);
    router_.Configure(set, nullptr, net_->floors.get());
  } else {
    if (mediation) engine::log::Warn("ads: network set {} is unknown; no ads are served", set);
    router_.Configure(-1, nullptr, nullptr);
  }
  ConfigureBanners(set, now);
}

// "banner_type" 0: the banner is the set's (the second network's unit). Non-zero: the first
// network's banner view serves, and with 1 it loads as soon as the first network starts (sets
// 0 and 1), collapsible when "banner_collab" is 0. With 2 nothing ever loads it.
void AdsManager::ConfigureBanners(int set, double now) {
  auto* remote = config::RemoteConfigController::instance;
  const int type = remote ? remote->banner_type : 0;
  router_.SetFirstBanner(type != 0 ? firstBanner_.get() : nullptr);
  // Both dereferences rest on the condition: set 0 or 1 needs a model, and type 1 can only have
  // come from the remote configuration.
  if (type == 1 && (set == 0 || set == 1)) firstBanner_->Start(mediation->IdBNAdmob, remote->banner_collab == 0, now);
}

// Configure also passes -1 for an unknown set, so the start-up does not wait for an ad that no
// stock will load.
bool AdsManager::IsLoadOpenAdsDone() const { return router_.networkSet() < 0 || router_.AppOpenReady(); }

void AdsManager::InitDataStructAds(const std::string& placementText) {
  tableRead_ = true;
  std::string why;
  // Only an empty text brings in the built-in table. After an error in a given text, whatever
  // ResolvePlacements returned still goes to the gate.
  const std::string& text = placementText.empty() ? defaultPlacements : placementText;
  structAds = config::ResolvePlacements(text, &why);
  if (!why.empty()) engine::log::Warn("ads: {}; no placement shows a forced ad", why);
  gate_.SetTable(PlacementsFrom(structAds));
}

int AdsManager::MissionIndex() const {
  auto* m = game::MissionManager::instance;
  return m ? m->indexMission : -1;
}

void AdsManager::Update() {
  // Rewire makes the house as well, so net_ and house_ are both non-null from here on.
  if (!net_) Rewire();
  // Replaced networks are kept until the router shows nothing, then freed here in the frame loop.
  if (!retired_.empty() && !router_.showing()) retired_.clear();
  const double real = time().unscaledTime;
  // The networks are polled before the router, so what they deliver in this frame is there when it
  // updates.
  house_->Poll();
  if (billboardHouse_) billboardHouse_->Poll();
  if (net_->firstRtb) net_->firstRtb->Poll();
  if (net_->secondRtb) net_->secondRtb->Poll();
  if (decoder_) decoder_->Poll();
  // Offline, the exchanges over HTTP get no new loads until the device is back; the house needs
  // no network.
  router_.Update(real, lastInternetStatus || !net_->choice.any());
  gate_.Update(time().time, real);
  if (view) view->SetLeadIn(gate_.covering());
  // Read after the router and the gate have updated, so an ad begun in this frame conceals the
  // banner and the native overlay in the same frame.
  const bool fullScreen = router_.showing() || gate_.covering();
  if (banner) banner->SetConcealed(fullScreen);
  if (nativeOverlay) nativeOverlay->SetConcealed(fullScreen);
  if (firstBannerWanted_ && router_.BannerReady()) {
    // Cleared before showing: one request puts up one banner, whatever ShowBanner returns.
    firstBannerWanted_ = false;
    router_.ShowBanner();
  }
}

// Only notes the wish; Update shows the banner once one is ready. With a banner already up there
// is nothing to wait for.
void AdsManager::ShowFirstBanner() {
  ReadTableOnce();
  if (!structAds.ConfigBanner.IsShow) return;
  if (router_.bannerShowing()) return;
  firstBannerWanted_ = true;
}

// A single attempt: if no banner is loaded, nothing is remembered for later, unlike in
// ShowFirstBanner.
void AdsManager::TryShowFirstBanner() {
  ReadTableOnce();
  if (!structAds.ConfigBanner.IsShow) return;
  if (!router_.ShowBanner()) engine::log::Info("ads: no banner loaded yet for the first banner");
}

void AdsManager::HideBanner() {
  firstBannerWanted_ = false;
  if (banner) banner->Hide();
}

void AdsManager::CountImpression(const ads::Ad& ad, const std::string& placement, const char* format) {
  // The bid's price is per thousand impressions: one impression earns a thousandth of it.
  const double revenue = ad.cpm / 1000.0;
  // A bid with a cpm of 4.0 adds 0.004 here and to its network's entry, which starts at 0 when
  // first touched.
  counts_.revenue += revenue;
  counts_.revenueByNetwork[ad.network] += revenue;
  if (analytics) analytics->LogAdImpression("openrtb", ad.unit, placement, format, revenue, ad.network);
}

void AdsManager::ShowOpenAds() {
  auto* remote = config::RemoteConfigController::instance;
  if (!remote || remote->isShowOA != 1) return;
  if (router_.showing() || gate_.covering()) return;
  // An app-open ad goes straight to the router, with no gate or lead-in. Both fields are set
  // before the call because Present reads them and may run inside it.
  requestRewarded_ = false;
  placement_ = "appOpen";
  if (!router_.ShowAppOpen()) engine::log::Debug("ads: no app-open ad ready");
}

void AdsManager::ShowForcedAds(const std::string& placement) {
  ++forcedRequests;
  const ads::Verdict v = gate_.RequestForced(placement, MissionIndex(), time().time, time().unscaledTime);
  engine::log::Debug("ads: forced ad at '{}': {}", placement, ads::VerdictName(v));
  // Only LeadIn means an ad is to follow. A refused request must leave placement_ and
  // requestRewarded_ alone, as they may describe another request whose lead-in is still running.
  if (v != ads::Verdict::LeadIn) return;
  placement_ = placement;
  requestRewarded_ = false;
}

void AdsManager::ShowRewaredAds(const std::string& placement, std::function<void()> onReward) {
  ++rewardedRequests;
  // The reward is owed to the scene that asked: a callback into a scene unloaded meanwhile would
  // reach objects that are gone.
  const std::uint64_t scene = runtime().sceneLoads();
  // Asked at sceneLoads 4 and earned at 5, the reward is dropped and not counted. Earned while it
  // is still 4, it is counted even if onReward is empty.
  auto counted = [this, scene, placement, onReward = std::move(onReward)] {
    if (runtime().sceneLoads() != scene) {
      engine::log::Warn("ads: the reward for '{}' is dropped: the scene that asked for it was unloaded during the ad",
                        placement);
      return;
    }
    ++counts_.rewards;
    if (onReward) onReward();
  };
  const ads::Verdict v = gate_.RequestRewarded(placement, std::move(counted), time().unscaledTime);
  engine::log::Debug("ads: rewarded ad at '{}': {}", placement, ads::VerdictName(v));
  if (v != ads::Verdict::LeadIn) return;
  placement_ = placement;
  requestRewarded_ = true;
}

// Each display event is passed on to the caller after counting. A missing view answers Failed at
// once, so the caller hears of the end of its request. The wrappers copy the ad, since they may
// run long after the reference is gone.
void AdsManager::Present(const ads::Ad& ad, std::function<void(ads::DisplayEvent)> events) {
  if (ad.format == ads::AdFormat::Banner) {
    if (!banner) {
      engine::log::Error("ads: no banner view; the banner is not shown");
      events(ads::DisplayEvent::Failed);
      return;
    }
    banner->Present(ad, [this, ad, events = std::move(events)](ads::DisplayEvent e) {
      if (e == ads::DisplayEvent::Impression) {
        ++counts_.banner;
        CountImpression(ad, "", "banner");
      }
      events(e);
    });
    return;
  }
  if (!view) {
    engine::log::Error("ads: no ad view; the {} ad is not shown", ads::FormatName(ad.format));
    events(ads::DisplayEvent::Failed);
    return;
  }
  const bool appOpen = ad.format == ads::AdFormat::AppOpen;
  const bool rewarded = !appOpen && requestRewarded_;
  // Copied now, because a later request may change placement_ before this ad's impression arrives.
  const std::string placement = placement_;
  // A rewarded request can be served by an interstitial. It then counts as rewarded in counts_,
  // but analytics gets a count of its own for it.
  const bool inPlace = rewarded && ad.format == ads::AdFormat::Interstitial;
  auto counting = [this, ad, rewarded, appOpen, inPlace, placement,
                   events = std::move(events)](ads::DisplayEvent e) {
    if (e == ads::DisplayEvent::Impression) {
      (appOpen ? counts_.appOpen : rewarded ? counts_.rewarded : counts_.interstitial) += 1;
      // Only forced ads enter the per-placement table; an interstitial standing in for a rewarded
      // ad does not.
      if (!appOpen && !rewarded) ++counts_.forcedShown[placement];
      // The bid's price is per thousand impressions: one impression earns a thousandth of it.
      const double revenue = ad.cpm / 1000.0;
      counts_.revenue += revenue;
      counts_.revenueByNetwork[ad.network] += revenue;
      if (analytics) {
        if (inPlace) analytics->LogRwFAAdsCount();
        else if (rewarded) analytics->LogRwAdsCount();
        else if (!appOpen) analytics->LogFAAdsCount();
        analytics->LogAdImpression("openrtb", ad.unit, placement, ads::FormatName(ad.format), revenue, ad.network);
      }
    }
    events(e);
  };
  view->Present(ad, std::move(counting));
}

void AdsManager::AddToSummary(nlohmann::json& out) const {
  out["forcedAt"] = counts_.forcedShown;
  out["revenueByNetwork"] = counts_.revenueByNetwork;
  nlohmann::json floors = nlohmann::json::array();
  std::vector<std::pair<std::string, ads::TierCount>> tiers(tiers_.begin(), tiers_.end());
  // Highest floor first; the stable sort leaves units with equal floors in the order tiers_ held
  // them. Floors 5, 12, 5 come out as 12, 5, 5.
  std::stable_sort(tiers.begin(), tiers.end(), [](const auto& a, const auto& b) { return a.second.floor > b.second.floor; });
  for (const auto& [unit, c] : tiers)
    floors.push_back({{"unit", unit}, {"floor", c.floor}, {"tried", c.tried}, {"filled", c.filled}});
  out["floors"] = std::move(floors);
  const RtbChoice none;
  // Before the first wiring there is no choice yet, and the empty one reports both networks as
  // "house".
  const RtbChoice& c = net_ ? net_->choice : none;
  out["networks"] = {{"first", c.firstUrl.empty() ? "house" : c.firstUrl}, {"second", c.secondUrl.empty() ? "house" : c.secondUrl}};
}

}  // namespace services
