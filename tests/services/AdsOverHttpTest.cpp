// The ad facade with its networks over HTTP: the house exchange behind tools/ad_exchange on
// 127.0.0.1, named by the mediation model. Frames advance simulated time (so the ladders' pauses
// cost nothing) while the exchange answers in wall time; every wait is bounded.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/PixelImages.h"
#include "scenes/RemoteConfig.h"
#include "services/AdView.h"
#include "services/AdsManager.h"
#include "services/config/InitRemoteBrinAds.h"
#include "services/config/RemoteConfigController.h"
#include "tools/ad_exchange/ExchangeServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

namespace services {
namespace {

using ads::AdFormat;
using tools::ExchangeFault;
using Json = nlohmann::json;

// Tags priced so that each network's ad is told apart by its price.
ads::HouseCatalog Catalog() {
  ads::HouseCatalog c;
  c.defaults = {0, 0};  // a tag the test does not name gets no bid
  c.tags = {{"s_fa", {10, 1}}, {"s_rw", {2, 1}}, {"s_open", {1.5, 1}}, {"f_fa", {4, 1}}, {"f_rw", {3, 1}}};
  c.creatives.push_back({"dig", "Dig deeper", {40, 28, 20}, {230, 170, 60}, {255, 255, 255}});
  return c;
}

struct HttpAds {
  std::unique_ptr<engine::PrefStore> store = engine::PrefStore::InMemory();
  tools::ExchangeServer server{Catalog(), 1};
  engine::Runtime rt;
  AdsManager* ads = nullptr;
  AdView* view = nullptr;
  float dt = 0.1f;  // simulated seconds a frame

  HttpAds() {
    engine::SetPrefs(store.get());
    server.Start(0);
    rt.persistentScene().CreateObject("HttpClient")->AddComponent<engine::net::HttpClient>();
    auto* startup = scenes::AddRemoteConfig(rt, "");  // no server: the built-in values (isShowOA 1)
    ads = rt.persistentScene().Find("AdsControl")->GetComponent<AdsManager>();
    view = rt.persistentScene().Find("AdsControl")->GetComponent<AdView>();
    view->autoClose = true;
    startup->Init();
    Until([&] { return startup->IsLoadedDone(); });
  }
  // The runtime goes first (members in reverse), closing the client's kept-alive connections,
  // so the server's stop does not wait them out.
  ~HttpAds() { engine::SetPrefs(nullptr); }
  // The mediation model of `set` with both networks at the exchange (or the house where a url is "").
  void Configure(int set, const std::string& firstUrl, const std::string& secondUrl, Json extra = Json::object()) {
    Json m = {{"TypeMediation", set},
              {"IdFA", "s_fa"},
              {"IdRW", "s_rw"},
              {"IdOpenAds", "s_open"},
              {"TimeDelayLoad", 0.2},
              {"TimeDelayReload", 0.5},
              {"DataAdmobAutoFloorFA", {{"ListManualID", {{{"Id", "f_fa"}, {"Value", 4}}}}}},
              {"DataAdmobAutoFloorRW", {{"ListManualID", {{{"Id", "f_rw"}, {"Value", 3}}}}}},
              {"ListIDAddValueFA", {{{"Id", "f_fa"}, {"Value", 4}}}},
              {"ListIDAddValueRW", {{{"Id", "f_rw"}, {"Value", 3}}}},
              {"rtbFirstUrl", firstUrl},
              {"rtbSecondUrl", secondUrl},
              {"rtbTmaxMs", 250}};
    m.update(extra);
    ads->ReInitAllData(m.dump());
  }
  std::string Url() const { return server.AuctionUrl(); }
  // Frames until `done` holds; at most 5 s of wall time.
  bool Until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      rt.Frame(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::vector<tools::ExchangeRecord> Records(const std::string& kind) const {
    std::vector<tools::ExchangeRecord> out;
    for (auto& r : server.Records())
      if (r.kind == kind) out.push_back(r);
    return out;
  }
  std::vector<std::string> AuctionTags() const {
    std::vector<std::string> tags;
    for (auto& r : Records("auction")) tags.push_back(Json::parse(r.body)["imp"][0]["tagid"]);
    return tags;
  }
  bool Asked(const std::string& tag) const {
    const auto t = AuctionTags();
    return std::find(t.begin(), t.end(), tag) != t.end();
  }
};

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(AdsOverHttp, EachNetworkSetLoadsFromTheExchangeItNamesAndShowsTheDecodedPicture) {
  struct Case {
    int set;
    bool firstOverHttp;
    std::vector<std::string> asked;  // tags the exchange must have seen
    AdFormat shown;
    const char* network;             // who serves the ad shown
    double cpm;
  };
  const Case cases[] = {
      {0, true, {"s_fa", "f_fa", "s_rw", "f_rw"}, AdFormat::Interstitial, "second", 10},  // the better price wins
      {1, true, {"f_fa", "f_rw", "s_fa", "s_open"}, AdFormat::Interstitial, "first", 4},  // the floor ladder first
      {1, false, {"s_fa", "s_open"}, AdFormat::Interstitial, "second", 10},  // the first network is the house
      {2, true, {"s_open"}, AdFormat::AppOpen, "second", 1.5},  // no full-screen ads, app-open from the second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("set " + std::to_string(c.set) + (c.firstOverHttp ? "" : ", first in process"));
    HttpAds f;
    f.Configure(c.set, c.firstOverHttp ? f.Url() : "", f.Url());
    const bool fullScreen = c.shown != AdFormat::AppOpen;
    const bool fromFirst = std::string(c.network) == "first";
    ASSERT_TRUE(f.Until([&] {
      for (const std::string& tag : c.asked)
        if (!f.Asked(tag)) return false;
      if (fromFirst && !(f.ads->tiers().count("f_fa") && f.ads->tiers().at("f_fa").filled)) return false;
      return fullScreen ? f.ads->router().InterstitialReady() && f.ads->router().RewardedReady()
                        : f.ads->router().AppOpenReady();
    })) << "asked so far: " << Json(f.AuctionTags()).dump();
    EXPECT_EQ(f.ads->router().RewardedReady(), c.set != 2);
    if (!c.firstOverHttp) {
      EXPECT_FALSE(f.Asked("f_fa")) << "the house answers the first network's tiers";
    }

    ASSERT_TRUE(fullScreen ? f.ads->router().ShowInterstitial(nullptr) : f.ads->router().ShowAppOpen());
    ASSERT_TRUE(f.view->showing());
    const engine::ui::PixelImage* pic = engine::ui::FindPixels("ad:shown");
    ASSERT_NE(pic, nullptr) << "the picture fetched from the exchange is on screen";
    EXPECT_EQ(pic->width, 640);
    EXPECT_EQ(pic->height, 360);
    EXPECT_EQ(f.ads->counts().revenueByNetwork.at(c.network), c.cpm / 1000);
    ASSERT_TRUE(f.Until([&] { return !f.view->showing(); }));
    EXPECT_EQ(engine::ui::FindPixels("ad:shown"), nullptr) << "the picture goes with the ad";
    ASSERT_TRUE(f.Until([&] { return f.Records("billing").size() == 1; }));
    EXPECT_EQ(f.Records("win").size(), 1u);
  }
}

TEST(AdsOverHttp, AFaultyExchangeOrPictureFailsTheLoadWhichIsRetriedAndWarnedAboutOnce) {
  struct Case {
    ExchangeFault fault;
    const char* warning;  // what the one warning line says
    bool lossNotice;      // a bid came and was refused for its picture
  } cases[] = {
      {ExchangeFault::Http500, "http 500", false},
      {ExchangeFault::Garbage, "malformed response: not JSON", false},
      {ExchangeFault::Timeout, "timeout", false},
      {ExchangeFault::Huge, "too large", false},
      {ExchangeFault::WrongTypes, "malformed response", false},
      {ExchangeFault::BadImage, "creative: broken PNG", true},
      {ExchangeFault::HugeImage, "creative: too large: 20000x20000", true},
  };
  engine::log::EnableCapture(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(tools::FaultName(c.fault));
    HttpAds f;
    f.server.SetFault(c.fault);
    engine::log::TakeCaptured();
    // Only the floor ladder over HTTP: the second network is the house, with no interstitial unit.
    f.Configure(1, f.Url(), "", {{"IdFA", ""}, {"IdRW", ""}, {"IdOpenAds", ""}});
    ASSERT_TRUE(f.Until([&] { return f.Records("auction").size() >= 3; })) << "the ladder tries again";
    EXPECT_FALSE(f.ads->router().InterstitialReady());
    std::vector<std::string> warned;
    for (const std::string& l : engine::log::TakeCaptured())
      if (l.find("network 'first' failed a load") != std::string::npos) warned.push_back(l);
    ASSERT_EQ(warned.size(), 1u) << "one line for the kind, however many retries";
    EXPECT_NE(warned[0].find(c.warning), std::string::npos) << warned[0];
    if (c.lossNotice) {
      ASSERT_TRUE(f.Until([&] { return !f.Records("loss").empty(); }));
      EXPECT_NE(f.Records("loss")[0].body.find("reason=200"), std::string::npos) << f.Records("loss")[0].body;
    }
    f.server.SetFault(ExchangeFault::None);
    EXPECT_TRUE(f.Until([&] { return f.ads->router().InterstitialReady(); })) << "the exchange mended, an ad loads";
  }
  engine::log::EnableCapture(false);
}

TEST(AdsOverHttp, TheExchangeRecordsTheWinAndBillingOfTheAdShownAndTheLossOfTheAdDropped) {
  HttpAds f;
  f.Configure(0, f.Url(), f.Url());
  // Both rewarded ads (2 and 3) pay under 0.9 of the best interstitial (10): the interstitial
  // serves the rewarded request and the first network's rewarded ad is dropped.
  ASSERT_TRUE(f.Until([&] {
    const auto t = f.AuctionTags();
    return Has(t, "f_rw") && Has(t, "f_fa") && f.ads->router().InterstitialReady() &&
           f.ads->router().RewardedReady() && f.server.Records().size() >= 4 && f.ads->router().InterstitialReady();
  }));
  ASSERT_TRUE(f.Until([&] { return f.ads->tiers().count("f_rw") && f.ads->tiers().at("f_rw").filled == 1; }));
  bool rewarded = false;
  ASSERT_TRUE(f.ads->router().ShowRewarded([&] { rewarded = true; }));
  ASSERT_TRUE(f.Until([&] { return !f.view->showing() && rewarded; })) << "its close earns the reward";
  ASSERT_TRUE(f.Until([&] { return !f.Records("loss").empty() && !f.Records("billing").empty(); }));
  const auto win = f.Records("win"), billing = f.Records("billing"), loss = f.Records("loss");
  ASSERT_EQ(win.size(), 1u);
  EXPECT_NE(win[0].body.find("tag=s_fa"), std::string::npos) << win[0].body;
  EXPECT_NE(win[0].body.find("price=10"), std::string::npos) << win[0].body;
  ASSERT_EQ(billing.size(), 1u);
  EXPECT_NE(billing[0].body.find("tag=s_fa"), std::string::npos);
  // The dropped ad lost to a higher bid; the second network's rewarded ad, thrown away for a fresh
  // price, expired.
  auto lost = [&](const char* tag, const char* reason) {
    return std::any_of(loss.begin(), loss.end(), [&](const tools::ExchangeRecord& l) {
      return l.body.find(std::string("tag=") + tag) != std::string::npos &&
             l.body.find(std::string("reason=") + reason + "&") != std::string::npos;
    });
  };
  ASSERT_EQ(loss.size(), 2u);
  EXPECT_TRUE(lost("f_rw", "102")) << loss[0].body << " " << loss[1].body;
  EXPECT_TRUE(lost("s_rw", "2")) << loss[0].body << " " << loss[1].body;
}

TEST(AdsOverHttp, OfflineTheLoadsWaitAndComingBackTheyGoOn) {
  HttpAds f;
  bool online = false;
  f.ads->reachable = [&] { return online; };
  config::RemoteConfigController::instance->isCheckInternet = 1;
  f.ads->CheckInternet();
  f.rt.Frame(f.dt);
  EXPECT_FALSE(f.ads->online());
  f.Configure(1, f.Url(), "", {{"IdFA", ""}, {"IdRW", ""}, {"IdOpenAds", ""}});
  f.server.SetFault(ExchangeFault::Http500);
  ASSERT_TRUE(f.Until([&] { return f.Records("auction").size() >= 2; })) << "the first step of each ladder";
  const std::size_t sent = f.Records("auction").size();
  for (int i = 0; i < 30; ++i) f.rt.Frame(f.dt);  // 3 s, many retries' worth
  EXPECT_EQ(f.Records("auction").size(), sent) << "offline, no retry is sent";
  online = true;
  f.server.SetFault(ExchangeFault::None);
  ASSERT_TRUE(f.Until([&] { return f.ads->online(); })) << "the watcher looks every 5 s";
  EXPECT_TRUE(f.Until([&] { return f.ads->router().InterstitialReady(); }));
}

TEST(AdsOverHttp, ComingBackToTheWindowAfterAWhileShowsAnAppOpenAd) {
  struct Case {
    const char* name;
    double away;           // simulated seconds out of the window
    bool adUpWhenLeaving;  // an interstitial was on screen
    bool appOpen;
  } cases[] = {{"a glance away", 1, false, false}, {"away a while", 10, false, true},
               {"left during an ad", 10, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpAds f;
    f.Configure(1, "", "", {{"IdFA", "house_interstitial"}, {"IdOpenAds", "house_app_open"}});
    ASSERT_TRUE(f.Until([&] { return f.ads->router().AppOpenReady() && f.ads->router().InterstitialReady(); }));
    if (c.adUpWhenLeaving) {
      ASSERT_TRUE(f.ads->router().ShowInterstitial(nullptr));
    }
    f.rt.SendFocus(false);
    if (c.adUpWhenLeaving) {
      ASSERT_TRUE(f.Until([&] { return !f.view->showing(); }));
    }
    for (double t = 0; t < c.away; t += f.dt) f.rt.Frame(f.dt);
    ASSERT_FALSE(f.view->showing());
    f.rt.SendFocus(true);
    EXPECT_EQ(f.view->showing(), c.appOpen);
    EXPECT_EQ(f.ads->counts().appOpen, c.appOpen ? 1 : 0);
  }
}

}  // namespace
}  // namespace services
