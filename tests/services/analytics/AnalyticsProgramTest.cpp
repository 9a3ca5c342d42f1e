// The game program's analytics, run as a player would: killed outright mid-play it loses no event
// the outbox had accepted, and with a collector it uploads what it logs and reports the counts.
//
// Accepted means committed to <data>/analytics.db; the writer commits at least once a second,
// so an event logged a second before the kill (plus a quarter second for the scheduler) must be
// there. --analytics-log writes each event at the moment it is logged: the reference here.
#include "harness/LocalServer.h"
#include "harness/TempDir.h"
#include "scenes/SceneData.h"
#include "services/analytics/AnalyticsRig.h"
#include "tools/analytics/Collector.h"
#include "tools/config_server/ConfigRoutes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;
using testing_support::ClosedPort;
using testing_support::LocalServer;
using testing_support::OutboxRecords;
using testing_support::TempDir;

std::string Bin() {
  const char* b = std::getenv("UNDERCELL_BIN");
  return b ? b : "undercell";
}

std::vector<nlohmann::json> JsonLines(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  // A line still being written has no newline yet: it is not counted.
  while (std::getline(in, line) && !in.eof()) out.push_back(nlohmann::json::parse(line));
  return out;
}

pid_t Spawn(std::vector<std::string> args, const char* out = "/dev/null") {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

TEST(AnalyticsProgramTest, AKillLosesNoEventTheOutboxHadAccepted) {
  TempDir dir;
  const fs::path data = dir.path() / "data", log = dir.path() / "events.jsonl";
  // Two kills of one installation: the first a dozen events into a new game, the second a few
  // seconds into the next start (which may log little: the bot goes on from the saved lesson).
  // What a run logged within its last second may be lost with it; what it logged before must
  // stay, also through the next run.
  std::vector<nlohmann::json> accepted;
  struct Round {
    std::size_t fresh;
    int seconds;
  };
  for (Round round : {Round{12, 60}, Round{1, 4}}) {
    SCOPED_TRACE(round.fresh);
    const std::size_t before = JsonLines(log).size(), wanted = before + round.fresh;
    pid_t pid = Spawn({Bin(), "--headless", "--autoplay", "--seconds", "100000", "--data-dir", data.string(),
                       "--analytics-log", log.string()});
    ASSERT_GT(pid, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(round.seconds);
    int status = 0;
    bool ended = false;
    while (JsonLines(log).size() < wanted && std::chrono::steady_clock::now() < end &&
           !(ended = waitpid(pid, &status, WNOHANG) == pid))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(ended) << "the game ended by itself (status " << status << "); UNDERCELL_BIN=" << Bin();
    auto logged = JsonLines(log);
    accepted.insert(accepted.end(), logged.begin() + static_cast<std::ptrdiff_t>(before), logged.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(1250));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before the kill";
    if (round.seconds == 60) {
      ASSERT_GE(logged.size(), wanted) << "too few events in a minute of play";
    }

    std::set<std::string> stored;
    for (auto& r : OutboxRecords(data / "analytics.db")) stored.insert(r["uuid"]);
    int missing = 0;
    for (auto& e : accepted)
      if (!stored.count(e["uuid"])) ++missing, ADD_FAILURE() << "lost: " << e.dump();
    EXPECT_EQ(missing, 0);
  }
}

TEST(AnalyticsProgramTest, TheProgramUploadsWhatItLogsAndSummarisesTheCounts) {
  TempDir dir;
  collector::Collector c;
  LocalServer server([&](httplib::Server& s, LocalServer&) { c.Install(s); });
  const fs::path data = dir.path() / "data", log = dir.path() / "events.jsonl";
  std::string cmd = Bin() + " --headless --autoplay --seconds 600 --summary --data-dir " + data.string() +
                    " --analytics-log " + log.string() + " --analytics-url " + server.Url("") +
                    " --analytics-key test-key 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string last;
  char buf[1 << 16];
  while (std::fgets(buf, sizeof buf, p)) last = buf;
  ASSERT_EQ(pclose(p), 0);
  auto summary = nlohmann::json::parse(last, nullptr, false);
  ASSERT_TRUE(summary.contains("analytics")) << last;
  const auto& a = summary["analytics"];
  const std::size_t logged = JsonLines(log).size(), sent = a["sent"], queued = a["queued"];
  EXPECT_GE(logged, 20u);
  EXPECT_EQ(a["dropped"], 0);
  EXPECT_GT(sent, 0u);
  EXPECT_EQ(sent + queued, logged);
  EXPECT_EQ(OutboxRecords(data / "analytics.db").size(), queued);
  // A batch in flight at the exit may have arrived without its answer: kept, sent again later.
  EXPECT_GE(c.report().events, sent);
  EXPECT_LE(c.report().events, logged);
  EXPECT_EQ(c.report().duplicates, 0u);
  for (auto& e : c.events()) EXPECT_EQ(e["api_key"], "test-key");
}

// A new game played by the bot, told by the remote configuration where its collector is (and
// with every forced placement switched on, so the ad layer reports too), while that collector
// is not there yet: the first tries are refused, then it comes up on the same port and the run
// sends it all it logged meanwhile (the retry delays are real time: the run is ended once that
// has arrived, by SIGTERM, which quits cleanly). What the run logged at its very end waits in
// the outbox, and the next start sends it. Every logged event arrives once, by uuid, under the
// configuration's key.
TEST(AnalyticsProgramTest, ANewGameDeliversEveryEventOnceThoughTheCollectorCameLate) {
  TempDir dir;
  const fs::path data = dir.path() / "data", log = dir.path() / "events.jsonl";
  std::optional<ClosedPort> absent(std::in_place);
  const int port = absent->port();
  ASSERT_GT(port, 0);

  std::ifstream defaults(scenes::AssetDir() / "data" / "remote_config.json");
  auto ads = nlohmann::json::parse(defaults)["dataAdsConfig"];
  for (auto& [name, rule] : ads["StructAds"].items()) rule["IsShow"] = true;
  tools::config_server::Document doc;
  doc.Set(nlohmann::json{{"analytics_url", "http://127.0.0.1:" + std::to_string(port)},
                         {"analytics_key", "config-key"},
                         {"dataAdsConfig", ads}}
              .dump());
  LocalServer config([&](httplib::Server& srv, LocalServer&) { tools::config_server::AddRoutes(srv, doc); });

  const fs::path out = dir.path() / "summary.json";
  pid_t pid = Spawn({Bin(), "--headless", "--autoplay", "--seconds", "100000", "--summary", "--data-dir", data.string(),
                     "--analytics-log", log.string(), "--config-url", config.Url("/config.json")},
                    out.c_str());
  ASSERT_GT(pid, 0);
  // The events of a new game's first half hour: each mission, the sale, the purchases, the
  // forced placements and the ads they showed, the first play's time marks, a loss and the
  // restart. The collector comes up once the run has logged one of each.
  const char* const kinds[] = {"Mission_complete", "Earn_vitual_currency", "Upgrade_Wall", "Ads_status", "show_FA_ads",
                               "ad_impression", "super_impression_ads", "ad_revenue", "Button_click", "Lose_Game",
                               "Start_game"};
  auto loggedEachKind = [&] {
    std::set<std::string> seen;
    bool lastMark = false;
    for (auto& e : JsonLines(log)) {
      seen.insert(e["event"].get<std::string>());
      lastMark = lastMark || e["properties"].value("first_timeplay", "") == "_600s";
    }
    return lastMark && std::all_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return seen.count(k) > 0; });
  };
  int status = 0;
  bool ended = false;  // by itself: it never should
  auto waitFor = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!done() && !ended && std::chrono::steady_clock::now() < end) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  };
  bool late = !waitFor(loggedEachKind);
  const std::size_t loggedWhileAbsent = JsonLines(log).size();
  absent.reset();
  collector::Collector c;
  LocalServer server([&](httplib::Server& srv, LocalServer&) { c.Install(srv); }, nullptr, 32, port);
  EXPECT_EQ(server.port(), port);
  if (!late) late = !waitFor([&] { return c.report().events >= loggedWhileAbsent; });
  if (!ended) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  ASSERT_FALSE(ended) << "the game ended by itself (status " << status << "); UNDERCELL_BIN=" << Bin();
  ASSERT_FALSE(late) << loggedWhileAbsent << " events logged while the collector was away, " << c.report().events
                     << " arrived";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream summaryFile(out);
  std::string last, line;
  while (std::getline(summaryFile, line)) last = line;
  auto summary = nlohmann::json::parse(last, nullptr, false);
  ASSERT_TRUE(summary.contains("analytics")) << last;
  EXPECT_EQ(summary["config"]["source"], "remote");
  EXPECT_GE(summary["analytics"]["sent"].get<std::size_t>(), loggedWhileAbsent);
  EXPECT_EQ(summary["analytics"]["refused"], 0);
  EXPECT_EQ(summary["analytics"]["dropped"], 0);
  std::ifstream gameLog(data / "undercell.log");
  const std::string said((std::istreambuf_iterator<char>(gameLog)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("analytics: batch of"), std::string::npos) << "no try was refused while the collector was away";
  EXPECT_EQ(said.find("config-key"), std::string::npos) << "the project key is in the log";

  // The next start: what was left in the outbox goes too.
  {
    testing_support::AnalyticsRig next(data, {.url = server.Url(""), .apiKey = "config-key", .writeEverySeconds = 0.02});
    ASSERT_TRUE(next.RunUntil([&] { return next.analytics->counts().queued == 0; }));
  }

  const auto logged = JsonLines(log);
  std::map<std::string, nlohmann::json> arrived;
  for (auto& e : c.events()) {
    EXPECT_EQ(e["api_key"], "config-key");
    arrived[e["uuid"]] = e;
  }
  EXPECT_EQ(c.report().duplicates, 0u);
  EXPECT_EQ(c.report().rejected, 0u);
  EXPECT_EQ(arrived.size(), logged.size());
  std::map<std::string, int> count;
  for (auto& e : logged) {
    auto it = arrived.find(e["uuid"]);
    if (it == arrived.end()) {
      ADD_FAILURE() << "never arrived: " << e.dump();
      continue;
    }
    it->second.erase("api_key");
    EXPECT_EQ(it->second, e);
    ++count[e["event"]];
  }
  EXPECT_EQ(count["Mission_complete"], summary["mission"]["index"].get<int>());
  EXPECT_EQ(count["Timeplay"], 10);
  // Every full-screen ad shown and every billboard impression carries its revenue record.
  EXPECT_EQ(count["show_FA_ads"] + count["show_rw_ads"] + summary["ads"]["billboards"].get<int>(), count["ad_revenue"]);
}

}  // namespace
