// The remote configuration against a configuration server in this process on 127.0.0.1: the
// start-up as the game runs it (the persistent scene's HTTP client, the ad facade, the built-in
// defaults of assets/data/remote_config.json), each way a fetch can fail, the last good copy,
// the per-key rules and the fetch again when the game comes back to the foreground.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/PrefStore.h"
#include "harness/LocalServer.h"
#include "scenes/RemoteConfig.h"
#include "services/AdsManager.h"
#include "services/config/InitRemoteBrinAds.h"
#include "services/config/RemoteConfigController.h"
#include "tools/config_server/ConfigRoutes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace services::config {
namespace {

using namespace std::chrono_literals;
using testing_support::ClosedPort;
using testing_support::LocalServer;
namespace server = tools::config_server;

// The numbers come in mixed forms on purpose: as text ("0", "2.9"), as a plain number (3) and as a
// fraction (-1.7). value_super_impression_ads is left out, so a test can see an absent key keep
// its default. The last three members are JSON inside a string, hence the escaped quotes.
const char* kGood = R"({"isShowOA": "0", "isShowFirstOA": 0, "isShowChooseMode": "2.9", "banner_type": -1.7,
  "value_impress_ads": 3, "isCheckInternet": "", "firstSessionOA": 1,
  "my_mediation": "{\"typemediation\": 1, \"MaxSDKKey\": \"k\"}",
  "dataAdsConfig": "{\"StructAds\": {\"btnSell\": {\"IsShow\": true, \"TimeShow\": 30}}}",
  "ads_config_native": "{\"IsEnable\": true, \"ListId\": [\"n\"]}"})";

// Matches any part of a line and minds the case: "Fetch failed" is also found in "ReFetch failed",
// so a check for the first fetch alone has to look at lines taken before a second one.
bool Said(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// One run of the game's start-up, over the shared store.
struct Boot {
  // The runtime is a member, so the three pointers below, which are borrowed, stay good as long as
  // the Boot does.
  engine::Runtime rt;
  InitRemoteBrinAds* startup = nullptr;
  RemoteConfigController* remote = nullptr;
  AdsManager* ads = nullptr;
  double seconds = 0;  // wall time until the start-up was done
  std::vector<std::string> lines;

  // Runs the whole start-up inside the constructor, so a test gets a finished start to look at.
  // The HTTP client is added before the remote configuration, and the timeout is set before Init,
  // because Init is what begins the fetch.
  Boot(const std::string& url, double timeout = 0.3) {
    rt.persistentScene().CreateObject("HttpClient")->AddComponent<engine::net::HttpClient>();
    // The result is dropped: the call only empties the log, so that `lines` holds nothing from an
    // earlier start.
    engine::log::TakeCaptured();
    const auto begin = std::chrono::steady_clock::now();
    startup = scenes::AddRemoteConfig(rt, url);
    remote = RemoteConfigController::instance;
    ads = rt.persistentScene().Find("AdsControl")->GetComponent<AdsManager>();
    remote->timeoutSeconds = timeout;
    startup->Init();
    // The result is not looked at here. A start that hangs runs into the 3 s limit and shows up in
    // the tests as a false IsLoadedDone or a large `seconds`.
    RunUntil([&] { return startup->IsLoadedDone(); });
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    Take();
  }
  // Frames of real time until `done` holds, for at most `limit`.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
    // The limit is wall time, while each turn below sleeps about 1 ms and advances the game by
    // 1/60 s. Game time therefore runs ahead: 3 s of waiting can cover close to 3000 frames, or 50
    // s of game time.
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the first frame, so a start that settles inside Init runs no
    // frame at all. The check on frameCount in the test without a server rests on this order.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
      rt.Frame(1 / 60.f);
    }
    return true;
  }
  // Adds the new lines to the old ones and returns them all, so a match after a second fetch may
  // come from the first one unless the text tells them apart, as "ReFetch" does.
  const std::vector<std::string>& Take() {
    auto more = engine::log::TakeCaptured();
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  }
};

class RemoteConfig : public ::testing::Test {
 protected:
  // The routes hold a reference to this document, so it is declared before the server: members go
  // in reverse order, and the server is gone before the document is.
  server::Document doc;
  LocalServer local{[this](httplib::Server& s, LocalServer& self) {
    server::AddRoutes(s, doc, [&self](std::chrono::milliseconds ms) { self.Hold(ms); });
  }};
  std::unique_ptr<engine::PrefStore> store = engine::PrefStore::InMemory();
  std::string url = local.Url("/config.json");

  void SetUp() override {
    // The preferences are set as a raw pointer while the fixture keeps ownership. A test's Boot
    // objects are locals of its body and are destroyed before TearDown takes the pointer away.
    engine::SetPrefs(store.get());
    engine::log::EnableCapture(true);
  }
  void TearDown() override {
    engine::log::EnableCapture(false);
    engine::SetPrefs(nullptr);
  }
};

TEST_F(RemoteConfig, AGoodDocumentIsAppliedKeptAndHandedToTheAdLayer) {
  // An older copy with another value is stored first, so the later check on the cache key shows a
  // replacement and not just a first write.
  store->SetString(RemoteConfigController::kCacheKey, R"({"isShowOA": 1})");
  doc.Set(kGood);
  Boot b(url);
  const RemoteConfigController& c = *b.remote;
  EXPECT_TRUE(Said(b.lines, "Init RemoteConfig"));
  EXPECT_TRUE(Said(b.lines, "Fetch completed"));
  EXPECT_TRUE(c.CheckInit());
  EXPECT_TRUE(c.IsFetch);
  EXPECT_FALSE(c.isFetching);
  EXPECT_EQ(c.source, "remote");
  EXPECT_EQ(c.isShowOA, 0);
  EXPECT_EQ(c.isShowChooseMode, 2);  // truncated toward zero
  EXPECT_EQ(c.banner_type, -1);
  EXPECT_EQ(c.value_impress_ads, 3);
  EXPECT_EQ(c.value_super_impression_ads, 1);  // absent: kept
  EXPECT_EQ(c.firstSessionOA, 1);
  // The raw value stays readable beside the field: the text is still "2.9" although
  // isShowChooseMode became 2.
  EXPECT_EQ(c.GetValue("isShowChooseMode").text, "2.9");
  EXPECT_EQ(c.GetValue("value_impress_ads").number, 3.0);
  EXPECT_FALSE(c.GetValue("nothing").present);
  // The copy is compared with the whole served text, so it has to be stored as received, not
  // written anew from the parsed fields.
  EXPECT_EQ(store->GetString(RemoteConfigController::kCacheKey), kGood);  // the last good copy replaced
  EXPECT_TRUE(b.startup->IsInitRemote());
  EXPECT_TRUE(b.startup->IsInitAds());
  ASSERT_TRUE(b.ads->mediation);
  EXPECT_EQ(b.ads->mediation->TypeMediation, 1);
  EXPECT_EQ(store->GetString(AdsManager::kDefaultMediationKey), c.my_mediation);
  EXPECT_TRUE(b.ads->structAds.StructAds.at("btnSell").IsShow);
  ASSERT_TRUE(b.ads->native);
  EXPECT_TRUE(b.ads->native->IsEnable);
  b.startup->Init();  // a loading screen asking again after the program ran it: no second fetch
  // The condition never holds, so this simply runs frames for 50 ms, time in which an unwanted
  // second request would reach the server and raise the hit count above 1.
  b.RunUntil([] { return false; }, 50ms);
  EXPECT_EQ(doc.hits(), 1);
  EXPECT_TRUE(b.startup->IsLoadedDone());
}

TEST_F(RemoteConfig, EveryFailedFetchFallsBackToTheLastGoodCopyOrTheDefaultsInTime) {
  // Lives for the whole test, so the "down" address refers to the same closed port in every round.
  ClosedPort closed;
  const std::string down = "http://127.0.0.1:" + std::to_string(closed.port()) + "/config.json";
  struct {
    const char* name;
    server::Mode mode;
    bool down;
    const char* reason;
  } cases[] = {
      {"down", {}, true, "refused"},
      {"slow", {.slowMs = 1500}, false, "timeout"},
      {"500", {.fail500 = true}, false, "HTTP 500"},
      {"garbage", {.garbage = true}, false, "not JSON"},
      {"huge", {.hugeMb = 50}, false, "too large"},
  };
  for (auto& c : cases) {
    // Five faults, each without and with a stored copy, make ten starts.
    for (bool cached : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (cached ? " with a last good copy" : " without"));
      // All ten starts share one store, so whatever the round before left in it has to go first.
      store->DeleteAll();
      if (cached) store->SetString(RemoteConfigController::kCacheKey, R"({"isShowChooseMode": 1, "banner_type": 4})");
      doc.Set(kGood, c.mode);
      Boot b(c.down ? down : url);
      EXPECT_TRUE(Said(b.lines, "Fetch failed"));
      EXPECT_TRUE(Said(b.lines, c.reason));
      EXPECT_TRUE(b.remote->CheckInit());
      EXPECT_FALSE(b.remote->IsFetch);
      EXPECT_FALSE(b.remote->isFetching);
      EXPECT_TRUE(b.startup->IsLoadedDone());
      // The timeout is 0.3 s and the slow server answers after 1.5 s, so a start that waited for
      // the answer would fail this bound.
      EXPECT_LT(b.seconds, 1.5);  // the request's timeout bounds the start, whatever the server does
      EXPECT_EQ(b.remote->source, cached ? "cache" : "defaults");
      // The stored copy holds 1 and 4 where the defaults are 0, which tells the two sources apart.
      // isShowOA is in neither the copy nor the served answer that counts: kGood would make it 0,
      // so a 1 shows that nothing of the failed fetch got in.
      EXPECT_EQ(b.remote->isShowChooseMode, cached ? 1 : 0);
      EXPECT_EQ(b.remote->banner_type, cached ? 4 : 0);
      EXPECT_EQ(b.remote->isShowOA, 1);  // the built-in default
      // A failed fetch neither writes a copy nor removes the one that is there.
      EXPECT_EQ(store->HasKey(RemoteConfigController::kCacheKey), cached);
    }
  }
}

TEST_F(RemoteConfig, NoServerIsRemoteLoadFailedAtOnceWithTheDefaults) {
  // An empty address, a scheme other than http and an address without a host are all treated as no
  // server.
  for (const char* u : {"", "ftp://127.0.0.1/config.json", "http://"}) {
    SCOPED_TRACE(u);
    // The copy would set isShowOA to 0, yet the test expects 1 and the source "defaults": without
    // a usable address the last good copy is not used, unlike after a failed fetch.
    store->SetString(RemoteConfigController::kCacheKey, R"({"isShowOA": 0})");
    Boot b(u);
    EXPECT_TRUE(Said(b.lines, "Remote load failed"));
    EXPECT_FALSE(Said(b.lines, "Fetch"));
    EXPECT_TRUE(b.remote->CheckInit());
    EXPECT_EQ(b.rt.time.frameCount, 0u);  // settled inside Init, no frame waited
    EXPECT_EQ(b.remote->source, "defaults");
    EXPECT_EQ(b.remote->isShowOA, 1);
    ASSERT_TRUE(b.ads->mediation) << "the built-in text routes to the house exchange";
    EXPECT_EQ(b.ads->mediation->TypeMediation, 1);
    EXPECT_FALSE(store->HasKey(AdsManager::kDefaultMediationKey)) << "the built-in text is no remote answer to keep";
  }
  // Counted over all three starts.
  EXPECT_EQ(doc.hits(), 0);
}

TEST_F(RemoteConfig, TheLastGoodCopyServesAfterAFailureAndASuccessReplacesIt) {
  // Three starts over one store: the first fills the copy, the second fails and lives on it, the
  // third replaces it. Only the store carries anything from one to the next.
  doc.Set(R"({"isShowChooseMode": 1})");
  { Boot first(url); }
  doc.SetMode({.fail500 = true});
  {
    Boot second(url);
    EXPECT_EQ(second.remote->source, "cache");
    EXPECT_EQ(second.remote->isShowChooseMode, 1);
    EXPECT_EQ(second.remote->GetValue("isShowChooseMode").number, 1.0);
  }
  // Setting a document without a mode also ends the HTTP 500 mode, or the third start could not
  // report "remote".
  doc.Set(R"({"isShowChooseMode": 0, "banner_type": 2})");
  Boot third(url);
  EXPECT_EQ(third.remote->source, "remote");
  // The new document replaces the old copy as a whole; the two are not merged.
  EXPECT_EQ(store->GetString(RemoteConfigController::kCacheKey), R"({"isShowChooseMode": 0, "banner_type": 2})");
}

TEST_F(RemoteConfig, AValueThatIsNoNumberKeepsItsFieldAndTheOthersAreApplied) {
  // The refused values cover a word, a list, an object and a number too large: "1e12" is far above
  // 2147483647. Each of these fields keeps its default (1, 0, 0 and 1), while "7" and 1 in the
  // same document are still applied.
  doc.Set(R"({"isShowOA": "abc", "isCheckInternet": [1], "banner_type": {"x": 1}, "value_impress_ads": "7",
              "isShowImmersive": 1, "value_super_impression_ads": "1e12", "dataAdsConfig": 5})");
  Boot b(url);
  const RemoteConfigController& c = *b.remote;
  EXPECT_EQ(c.source, "remote");
  EXPECT_EQ(c.isShowOA, 1);
  EXPECT_EQ(c.isCheckInternet, 0);
  EXPECT_EQ(c.banner_type, 0);
  EXPECT_EQ(c.value_super_impression_ads, 1);  // beyond an int
  EXPECT_EQ(c.value_impress_ads, 7);
  EXPECT_EQ(c.isShowImmersive, 1);
  EXPECT_EQ(c.dataAdsConfig, "5");  // a text field takes the text it is given
  for (const char* key : {"isShowOA", "isCheckInternet", "banner_type", "value_super_impression_ads"})
    EXPECT_TRUE(Said(b.lines, std::string(key) + " is not a whole number")) << key;

  // The server's own wrong-types mode: every number sent as a list.
  doc.Set(kGood, {.wrongTypes = true});
  Boot w(url);
  // The document of the run before had 7 here. The field shows the default 1, so a refused value
  // is not filled in from an earlier document.
  EXPECT_EQ(w.remote->value_impress_ads, 1);
  EXPECT_EQ(w.remote->isShowFirstOA, 0);
  EXPECT_EQ(w.remote->isShowOA, 0);  // sent as the text "0", not a number
  EXPECT_TRUE(Said(w.lines, "value_impress_ads is not a whole number"));
}

// Our own members for the analytics collector: taken like the guarded texts, except that an
// address other than http(s) keeps the one before, and the project key never reaches the log.
TEST_F(RemoteConfig, TheAnalyticsCollectorComesFromTheConfigurationAndOnlyAsHttp) {
  doc.Set(R"({"analytics_url": "https://collector.example/ingest", "analytics_key": "phc_secret_42"})");
  Boot b(url);
  EXPECT_EQ(b.remote->analytics_url, "https://collector.example/ingest");
  EXPECT_EQ(b.remote->analytics_key, "phc_secret_42");
  std::vector<std::string> said = b.lines;
  // Returns only the lines of this one fetch, so each address is judged by its own log line, and
  // adds them to `said` for the final search. RunUntil tests its condition first, so Reinit has to
  // raise isFetching before it returns.
  auto fetchAgain = [&] {
    b.remote->Reinit();
    EXPECT_TRUE(b.RunUntil([&] { return !b.remote->isFetching; }));
    auto fresh = engine::log::TakeCaptured();
    said.insert(said.end(), fresh.begin(), fresh.end());
    return fresh;
  };
  // Another scheme, no scheme, no host and a script address: each has to be refused while the
  // address from the start stays.
  for (const char* bad : {"ftp://collector.example", "collector.example", "http://", "javascript:alert(1)"}) {
    SCOPED_TRACE(bad);
    doc.Set(nlohmann::json{{"analytics_url", bad}, {"analytics_key", "phc_secret_42"}}.dump());
    EXPECT_TRUE(Said(fetchAgain(), "analytics_url '"));
    EXPECT_EQ(b.remote->analytics_url, "https://collector.example/ingest");
  }
  doc.Set(R"({"analytics_url": "", "analytics_key": ""})");  // empty: kept, as any guarded key
  fetchAgain();
  EXPECT_EQ(b.remote->analytics_url, "https://collector.example/ingest");
  EXPECT_EQ(b.remote->analytics_key, "phc_secret_42");
  // Goes through the lines of the start and of every later fetch, since the key was part of nearly
  // all those documents.
  for (const auto& line : said) EXPECT_EQ(line.find("phc_secret_42"), std::string::npos) << line;
}

TEST_F(RemoteConfig, AMediationTextOfNullUsesTheStoredOneAndAMalformedOneServesNoAds) {
  // Type 2 differs from the 1 of the built-in text, so the result shows which text was used.
  const std::string stored = R"({"TypeMediation": 2})";
  struct {
    const char* mediation;
    int type;  // -1: no model
  } cases[] = {{"null", 2}, {"{bad", -1}, {"", 2}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.mediation);
    store->SetString(AdsManager::kDefaultMediationKey, stored);
    doc.Set(nlohmann::json{{"my_mediation", c.mediation}}.dump());
    Boot b(url);
    // "null" and the empty text both end at the stored 2. "{bad" gives no model at all and does
    // not fall back to the stored text, so it reads as -1.
    EXPECT_EQ(b.ads->mediation ? b.ads->mediation->TypeMediation : -1, c.type);
    EXPECT_EQ(store->GetString(AdsManager::kDefaultMediationKey), stored);  // not overwritten
  }
}

TEST_F(RemoteConfig, FocusAfterAFailedStartFetchesAgainAndNothingElseDoes) {
  doc.Set(kGood, {.fail500 = true});
  Boot b(url);
  // The focus handling depends on this state: the start is over, its one request has failed and
  // IsFetch is still false.
  ASSERT_FALSE(b.remote->IsFetch);
  ASSERT_EQ(doc.hits(), 1);
  ASSERT_TRUE(b.remote->isStart);

  // 100 ms is well inside the 0.3 s timeout, so the fetch succeeds, yet long enough for the second
  // focus below to arrive while it is still under way.
  doc.SetMode({.slowMs = 100});
  b.rt.SendFocus(false);  // losing focus does nothing
  EXPECT_EQ(b.remote->isFetching, false);
  b.rt.SendFocus(true);
  // Read without running a frame, so the flag has to go up inside SendFocus itself. That is also
  // what lets the next focus see the running fetch.
  EXPECT_TRUE(b.remote->isFetching);
  b.rt.SendFocus(true);  // a fetch is under way: nothing more
  ASSERT_TRUE(b.RunUntil([&] { return !b.remote->isFetching; }));
  b.Take();
  EXPECT_TRUE(Said(b.lines, "Reinit RemoteConfig"));
  EXPECT_TRUE(Said(b.lines, "Remote Reload true"));
  EXPECT_TRUE(Said(b.lines, "ReFetch completed"));
  // One request from the failed start and one from the three focus events.
  EXPECT_EQ(doc.hits(), 2);
  EXPECT_TRUE(b.remote->IsFetch);
  EXPECT_EQ(b.remote->source, "remote");
  EXPECT_EQ(b.remote->isShowChooseMode, 2);
  ASSERT_TRUE(b.ads->mediation);  // the new text went to the ad controller
  EXPECT_EQ(b.ads->mediation->TypeMediation, 1);

  b.rt.SendFocus(true);  // fetched: no new cycle
  EXPECT_FALSE(b.remote->isFetching);
  EXPECT_EQ(doc.hits(), 2);

  // A later fetch that fails keeps the values it had.
  b.remote->IsFetch = false;
  doc.SetMode({.garbage = true});
  // A successful fetch closes this path, so the test cleared IsFetch by hand to get another cycle.
  b.rt.SendFocus(true);
  ASSERT_TRUE(b.RunUntil([&] { return !b.remote->isFetching; }));
  EXPECT_TRUE(Said(b.Take(), "ReFetch failed"));
  EXPECT_EQ(b.remote->isShowChooseMode, 2);
}

// An ad layer whose first app-open ad never loads.
struct NeverLoads : IAdsControl {
  void Init() override {}
  void ReInitAllData(const std::string&) override {}
  void CheckOnPause() override {}
  // The answer never changes, so only the time limit can end the wait for the ad.
  bool IsLoadOpenAdsDone() const override { return false; }
};

TEST_F(RemoteConfig, TheFirstAppOpenAdIsWaitedForTenSecondsOfRealTimeAtMost) {
  doc.Set(R"({"isShowFirstOA": 1})");
  // Boot cannot be used here: its constructor calls Init and waits for the end, while this test
  // has to put in its own ad layer before Init and watch the wait from outside.
  engine::Runtime rt;
  rt.persistentScene().CreateObject("HttpClient")->AddComponent<engine::net::HttpClient>();
  auto* startup = scenes::AddRemoteConfig(rt, url);
  NeverLoads never;
  startup->adsControl = &never;
  startup->Init();
  const auto end = std::chrono::steady_clock::now() + 3s;
  while (!startup->IsInitAds() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1ms);
    rt.Frame(1 / 60.f);
  }
  ASSERT_TRUE(startup->IsInitAds());
  EXPECT_EQ(startup->IsShowFirstOA(), 1);
  rt.time.timeScale = 0;  // the wait counts real time, not the game's
  // 19 frames of 0.5 s make 9.5 s, still under ten; the two after them reach 10.5 s. The wait adds
  // up the frame times passed to Frame, so the test itself does not take ten seconds.
  for (int i = 0; i < 19; ++i) rt.Frame(0.5f);
  EXPECT_FALSE(startup->IsLoadedDone());
  rt.Frame(0.5f);
  rt.Frame(0.5f);
  EXPECT_TRUE(startup->IsLoadedDone());
}

}  // namespace
}  // namespace services::config
