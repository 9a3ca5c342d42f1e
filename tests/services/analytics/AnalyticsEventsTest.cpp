// Every event the game and the ad layer report, by name and parameters exactly as the
// dashboards read them, and the record around them.
#include "engine/core/Log.h"
#include "harness/TempDir.h"
#include "services/analytics/AnalyticsRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace {

using services::analytics::Analytics;
using testing_support::AnalyticsRig;
using testing_support::OutboxRecords;
using testing_support::TempDir;

// One row of the table below: the call to make and the event name and properties its stored record
// must carry. The call takes the service as an argument because the table is built before the rig
// exists. Properties are JSON text, parsed before the comparison, so key order and spacing do not
// matter.
struct Case {
  const char* what;
  std::function<void(Analytics&)> call;
  const char* event;
  const char* properties;  // JSON
};

// Makes every call on one service, flushes once and compares stored row i with case i. The table's
// order is therefore part of the test: the lose number counts up from call to call, so the first
// loss expects 1 and the second 2.
TEST(AnalyticsEventsTest, EachCallSendsItsNameAndParameters) {
  const Case cases[] = {
      {"earn", [](Analytics& a) { a.LogEarnCurrency("more_water"); }, "Earn_vitual_currency", R"({"position_currency":"more_water"})"},
      {"spend", [](Analytics& a) { a.LogSpendCurrency("buy_energy"); }, "Spend_vitual_currency", R"({"position_currency":"buy_energy"})"},
      {"reason", [](Analytics& a) { a.LogReasonDie("tool"); }, "Lose_reason", R"({"reason":"tool"})"},
      {"button", [](Analytics& a) { a.LogButton("run_done"); }, "Button_click", R"({"button":"run_done"})"},
      {"mission", [](Analytics& a) { a.LogMission("break_wall"); }, "Mission_complete", R"({"mission_step":"break_wall"})"},
      {"upgrade bag to 3", [](Analytics& a) { a.LogUpgrade("Bag", 3); }, "Upgrade_Bag", R"({"Bag":3})"},
      {"named", [](Analytics& a) { a.LogEventName("Sell"); }, "Sell", R"({"Sell":"Sell"})"},
      {"first start", [](Analytics& a) { a.LogStartGame(); }, "Start_game", R"({"start_number":1})"},
      {"first loss", [](Analytics& a) { a.LogLoseGame(); }, "Lose_Game", R"({"lose_number":1})"},
      {"second loss", [](Analytics& a) { a.LogLoseGame(); }, "Lose_Game", R"({"lose_number":2})"},
      {"rewarded, no ad", [](Analytics& a) { a.LogEventAds("rw", "revive", false); }, "Ads_status",
       R"({"ads_pos":"revive","ads_stat":"False","ads_type":"rw","internets":"false"})"},
      {"interstitial shown", [](Analytics& a) { a.LogEventAds("fa", "closeDie", true); }, "Ads_status",
       R"({"ads_pos":"closeDie","ads_stat":"True","ads_type":"fa","internets":"false"})"},
      {"fa count", [](Analytics& a) { a.LogFAAdsCount(); }, "show_FA_ads", "{}"},
      {"rw count", [](Analytics& a) { a.LogRwAdsCount(); }, "show_rw_ads", "{}"},
      {"rwfa count", [](Analytics& a) { a.LogRwFAAdsCount(); }, "show_rwfa_ads", "{}"},
  };
  // Declared before the rig so that it is destroyed after it: the directory must still be there
  // while the service shuts down with its outbox inside.
  TempDir dir;
  AnalyticsRig rig(dir.path());
  // Fixes the answer that the Ads_status rows carry as "internets":"false", so the result does not
  // depend on the machine's connection.
  rig.analytics->SetReachability([] { return false; });
  engine::log::EnableCapture(true);
  // Throws away what was captured before the calls, so the count of "LogSell" below covers the
  // table alone.
  engine::log::TakeCaptured();
  for (const Case& c : cases) c.call(*rig.analytics);
  const auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  // A named event also says "Log" and its name, at the level the player's log keeps.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LogSell"), 1) << ::testing::PrintToString(lines);
  // The rows are read through a separate database connection, which sees only committed writes, so
  // the flush has to come first.
  ASSERT_TRUE(rig.analytics->Flush());

  auto rows = OutboxRecords(dir.path() / "analytics.db");
  // Stops the test on a mismatch, since the loop uses one index for both the rows and the cases.
  ASSERT_EQ(rows.size(), std::size(cases));
  // The random form of a UUID: the third group starts with the version digit 4, the fourth with 8,
  // 9, a or b.
  const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  std::set<std::string> uuids;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(rows[i]["event"], cases[i].event);
    EXPECT_EQ(rows[i]["properties"], nlohmann::json::parse(cases[i].properties));
    EXPECT_EQ(rows[i]["distinct_id"], rig.analytics->distinctId());
    EXPECT_TRUE(std::regex_match(rows[i]["uuid"].get<std::string>(), uuid4)) << rows[i]["uuid"];
    EXPECT_TRUE(std::regex_match(rows[i]["timestamp"].get<std::string>(), iso)) << rows[i]["timestamp"];
    uuids.insert(rows[i]["uuid"]);
  }
  // A set keeps one copy of equal values, so equal sizes mean no two events share a uuid.
  EXPECT_EQ(uuids.size(), rows.size());
  // The numbers sent come from counters kept in the preferences: two losses leave 2 here, one
  // start leaves 1 below.
  EXPECT_EQ(rig.prefs->GetInt("Die"), 2);
  EXPECT_EQ(rig.prefs->GetInt("Restart"), 1);
  EXPECT_TRUE(std::regex_match(rig.analytics->distinctId(), uuid4));
  // The installation id is kept: the next start reports as the same installation.
  EXPECT_EQ(rig.prefs->GetString("uc.analytics.installId"), rig.analytics->distinctId());
}

// One call gives three rows in a fixed order. The first two differ only in name and value; the
// third has its own, shorter set of properties. The placement "closeDie" appears in none of them.
TEST(AnalyticsEventsTest, AnImpressionSendsTwoMultipliedEventsAndTheRevenueAsReported) {
  TempDir dir;
  AnalyticsRig rig(dir.path());
  // Different factors show which event uses which: 0.002 * 2 = 0.004 for ad_impression, 0.002 * 1
  // = 0.002 for super_impression_ads. ad_revenue stays at 0.002 whatever the factors.
  rig.analytics->SetRevenueMultipliers(2, 1);
  rig.analytics->LogAdImpression("admob_sdk", "", "closeDie", "", 0.002, "admob_sdk");
  ASSERT_TRUE(rig.analytics->Flush());
  auto rows = OutboxRecords(dir.path() / "analytics.db");
  ASSERT_EQ(rows.size(), 3u);
  auto params = [](double value) {
    return nlohmann::json{{"ad_platform", "admob_sdk"}, {"ad_unit_name", ""}, {"ad_format", ""},
                          {"value", value},            {"currency", "USD"},  {"ad_source", "admob_sdk"}};
  };
  EXPECT_EQ(rows[0]["event"], "ad_impression");
  // JSON numbers are compared exactly. Doubling a double adds no rounding error, so 0.004 matches;
  // a factor such as 3 might need a tolerance.
  EXPECT_EQ(rows[0]["properties"], params(0.004));
  EXPECT_EQ(rows[1]["event"], "super_impression_ads");
  EXPECT_EQ(rows[1]["properties"], params(0.002));
  EXPECT_EQ(rows[2]["event"], "ad_revenue");
  EXPECT_EQ(rows[2]["properties"], (nlohmann::json{{"source", "admob_sdk"}, {"revenue", 0.002}, {"currency", "USD"}}));
}

// What the fetch guard drops and what it lets through.
TEST(AnalyticsEventsTest, WhileTheConfigurationIsFetchingGuardedEventsAreDropped) {
  TempDir dir;
  AnalyticsRig rig(dir.path());
  rig.analytics->SetFetching([] { return true; });
  rig.analytics->LogEventAds("rw", "revive", false);
  rig.analytics->LogAdImpression("gadsme", "", "", "billboard", 0.5, "");
  rig.analytics->LogTimePlay();
  rig.analytics->LogEventName("SkipAuction");
  ASSERT_TRUE(rig.analytics->Flush());
  auto rows = OutboxRecords(dir.path() / "analytics.db");
  // Four calls, one row: only the plain named event passes the guard.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["event"], "SkipAuction");
  // No report in this play, and none marked as started: the next play has it.
  EXPECT_FALSE(rig.prefs->HasKey("FIRST_PLAY"));
}

// The play-time report in real time: ten marks, once per installation, a mark that falls in a
// fetch missing alone. Game time stopped (time scale 0) does not hold it back.
TEST(AnalyticsEventsTest, ThePlayTimeReportSendsItsMarksOnceAndSkipsOneDuringAFetch) {
  TempDir dir;
  AnalyticsRig rig(dir.path());
  bool fetching = false;
  // Captured by reference, so the service sees each change the frame loop makes to the flag.
  rig.analytics->SetFetching([&] { return fetching; });
  rig.rt.time.timeScale = 0;
  rig.analytics->LogTimePlay();
  EXPECT_EQ(rig.prefs->GetInt("FIRST_PLAY"), 1);
  rig.analytics->LogTimePlay();  // a second call (a restart of the scene) starts nothing more
  // 6010 frames of 0.1 s make about 601 s, just past the last mark at 600 s.
  for (int frame = 0; frame < 601 * 10; ++frame) {
    // Unscaled time is the clock to read here, as scaled time stands still at time scale 0. It is
    // read before the frame, so the flag is set when the service runs.
    double t = rig.rt.time.unscaledTime;
    // The window is two seconds wide, about twenty frames, so small rounding in the summed frame
    // times cannot move the mark out of it.
    fetching = t > 44 && t < 46;
    rig.rt.Frame(0.1f);
  }
  ASSERT_TRUE(rig.analytics->Flush());
  std::vector<std::string> marks;
  for (auto& r : OutboxRecords(dir.path() / "analytics.db")) {
    EXPECT_EQ(r["event"], "Timeplay");
    marks.push_back(r["properties"]["first_timeplay"]);
  }
  // The mark due inside the window is missing between _30s and _60s, and is not sent late; those
  // after it arrive as usual.
  EXPECT_EQ(marks, (std::vector<std::string>{"_10s", "_20s", "_30s", "_60s", "_90s", "_120s", "_180s", "_300s", "_600s"}));
}

}  // namespace
