// Uploads to a collector on 127.0.0.1: nothing leaves the outbox before a 2xx answer, a failed
// batch is kept and sent again, and every event reaches the collector exactly once.
#include "harness/LocalServer.h"
#include "harness/TempDir.h"
#include "services/analytics/AnalyticsRig.h"
#include "tools/analytics/Collector.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

using namespace services::analytics;
using testing_support::AnalyticsRig;
using testing_support::ClosedPort;
using testing_support::LocalServer;
using testing_support::OutboxRecords;
using testing_support::TempDir;

Settings Quick(std::string url) {
  return {.url = std::move(url), .apiKey = "test-key", .batchSize = 7, .writeEverySeconds = 0.02,
          .firstRetrySeconds = 0.05, .maxRetrySeconds = 0.2, .timeoutSeconds = 0.4};
}

void LogSome(Analytics& a, int n) {
  for (int i = 0; i < n; ++i) a.LogButton("b" + std::to_string(i));
}

// Every button 0..n-1 once, in order, as the collector kept them.
void ExpectEachOnce(const collector::Collector& c, int n, const std::string& distinctId) {
  auto events = c.events();
  ASSERT_EQ(events.size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(events[i]["event"], "Button_click");
    EXPECT_EQ(events[i]["properties"]["button"], "b" + std::to_string(i));
    EXPECT_EQ(events[i]["distinct_id"], distinctId);
    EXPECT_EQ(events[i]["api_key"], "test-key");
  }
  EXPECT_EQ(c.report().duplicates, 0u);
  EXPECT_EQ(c.report().rejected, 0u);
}

TEST(AnalyticsUploadTest, OfflineTheEventsWaitAndTheNextStartSendsThemOnce) {
  TempDir dir;
  std::string id;
  {
    ClosedPort closed;
    AnalyticsRig rig(dir.path(), Quick("http://127.0.0.1:" + std::to_string(closed.port())));
    id = rig.analytics->distinctId();
    LogSome(*rig.analytics, 20);
    // Several refused tries go by; nothing is lost.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    rig.RunUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(rig.analytics->counts().sent, 0u);
    EXPECT_EQ(rig.analytics->counts().queued, 20u);
  }
  EXPECT_EQ(OutboxRecords(dir.path() / "analytics.db").size(), 20u);

  collector::Collector c;
  LocalServer server([&](httplib::Server& s, LocalServer&) { c.Install(s); });
  AnalyticsRig rig(dir.path(), Quick(server.Url("")));
  rig.prefs->SetString("uc.analytics.installId", id);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.analytics->counts().queued == 0; }));
  rig.analytics->Flush();
  EXPECT_EQ(rig.analytics->counts().sent, 20u);
  EXPECT_EQ(c.report().batches, 3u);  // 7 + 7 + 6
  EXPECT_EQ(c.report().gzipBatches, 3u);
  ExpectEachOnce(c, 20, id);
  EXPECT_TRUE(OutboxRecords(dir.path() / "analytics.db").empty());
}

// A failing answer keeps the batch; once the collector answers properly it arrives once.
TEST(AnalyticsUploadTest, AFailedAnswerKeepsTheEventsUntilOneIsAccepted) {
  for (auto mode : {collector::Mode::fail, collector::Mode::stall, collector::Mode::garbage}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TempDir dir;
    LocalServer* self = nullptr;
    collector::Collector c({}, [&] { self->Hold(std::chrono::seconds(2)); });
    LocalServer server([&](httplib::Server& s, LocalServer& me) {
      self = &me;
      c.Install(s);
    });
    c.mode = mode;
    AnalyticsRig rig(dir.path(), Quick(server.Url("")));
    LogSome(*rig.analytics, 5);
    // Past the first answer (or its timeout) and a retry or two.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(mode == collector::Mode::stall ? 900 : 300);
    rig.RunUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(rig.analytics->counts().sent, 0u);
    rig.analytics->Flush();
    EXPECT_EQ(OutboxRecords(dir.path() / "analytics.db").size(), 5u);
    EXPECT_EQ(c.report().events, 0u);

    c.mode = collector::Mode::ok;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.analytics->counts().sent == 5; }));
    rig.analytics->Flush();
    ExpectEachOnce(c, 5, rig.analytics->distinctId());
    EXPECT_TRUE(OutboxRecords(dir.path() / "analytics.db").empty());
  }
}

// A 4xx is the collector saying it will never take this batch: dropped, counted, said. Except a
// timeout (408), a "later" (429) and a refused project key (401, 403): kept and sent again.
TEST(AnalyticsUploadTest, A4xxDropsTheBatchUnlessItMeansTryAgainLater) {
  struct Case {
    int status;
    bool dropped;
  };
  engine::log::EnableCapture(true);
  for (Case k : {Case{400, true}, Case{404, true}, Case{413, true}, Case{422, true}, Case{401, false},
                 Case{403, false}, Case{408, false}, Case{429, false}}) {
    SCOPED_TRACE(k.status);
    TempDir dir;
    collector::Collector c;
    c.mode = collector::Mode::fail;
    c.failStatus = k.status;
    LocalServer server([&](httplib::Server& s, LocalServer&) { c.Install(s); });
    AnalyticsRig rig(dir.path(), Quick(server.Url("")));
    engine::log::TakeCaptured();
    LogSome(*rig.analytics, 5);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    rig.RunUntil([&] { return std::chrono::steady_clock::now() > until; });
    rig.analytics->Flush();
    const auto counts = rig.analytics->counts();
    EXPECT_EQ(counts.refused, k.dropped ? 5u : 0u);
    EXPECT_EQ(counts.queued, k.dropped ? 0u : 5u);
    EXPECT_EQ(OutboxRecords(dir.path() / "analytics.db").size(), k.dropped ? 0u : 5u);
    const auto lines = engine::log::TakeCaptured();
    const auto said = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find("refused a batch of 5 events for good (HTTP " + std::to_string(k.status)) != std::string::npos;
    });
    EXPECT_EQ(said, k.dropped ? 1 : 0);

    c.mode = collector::Mode::ok;
    if (k.dropped) {
      LogSome(*rig.analytics, 2);  // what comes after a refusal still goes
      ASSERT_TRUE(rig.RunUntil([&] { return rig.analytics->counts().sent == 2; }));
      EXPECT_EQ(c.report().events, 2u);
    } else {
      ASSERT_TRUE(rig.RunUntil([&] { return rig.analytics->counts().sent == 5; }));
      ExpectEachOnce(c, 5, rig.analytics->distinctId());
    }
  }
  engine::log::EnableCapture(false);
}

// The address and the key as the program chooses them, followed while it runs: nothing goes
// while the choice waits on a fetch, then everything goes to the address chosen, under the key
// chosen; a new key cuts the waiting batch again, and the key is never written to the log.
TEST(AnalyticsUploadTest, TheCollectorChosenLaterIsFollowedWithItsKey) {
  engine::log::EnableCapture(true);
  engine::log::TakeCaptured();
  TempDir dir;
  collector::Collector c;
  LocalServer server([&](httplib::Server& s, LocalServer&) { c.Install(s); });
  std::mutex m;
  CollectorAddress chosen{.ready = false};
  Settings s = Quick("");
  s.apiKey = "file-key";
  AnalyticsRig rig(dir.path(), s);
  rig.analytics->SetCollectorSource([&] {
    std::lock_guard lock(m);
    return chosen;
  });
  LogSome(*rig.analytics, 3);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  rig.RunUntil([&] { return std::chrono::steady_clock::now() > until; });
  EXPECT_EQ(c.report().batches, 0u);

  {
    std::lock_guard lock(m);
    chosen = {.url = server.Url(""), .apiKey = "config-key-1", .from = "the remote configuration"};
  }
  ASSERT_TRUE(rig.RunUntil([&] { return rig.analytics->counts().sent == 3; }));
  {
    std::lock_guard lock(m);
    chosen.apiKey = "config-key-2";
  }
  // The next read (at most half a second on) brings the new key before these are sent.
  c.mode = collector::Mode::fail;
  LogSome(*rig.analytics, 2);
  until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
  rig.RunUntil([&] { return std::chrono::steady_clock::now() > until; });
  c.mode = collector::Mode::ok;
  ASSERT_TRUE(rig.RunUntil([&] { return rig.analytics->counts().sent == 5; }));
  auto events = c.events();
  ASSERT_EQ(events.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(events[i]["api_key"], i < 3 ? "config-key-1" : "config-key-2") << i;
  EXPECT_EQ(c.report().duplicates, 0u);
  const auto lines = engine::log::TakeCaptured();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("collector at 127.0.0.1:") != std::string::npos && l.find("(the remote configuration)") != std::string::npos;
  }));
  for (const auto& l : lines) EXPECT_EQ(l.find("config-key"), std::string::npos) << l;
  engine::log::EnableCapture(false);
}

// A batch whose answer was lost after the collector kept it comes again with the same uuids:
// the collector counts it as duplicates, never as new events.
TEST(AnalyticsUploadTest, ABatchSentAgainCarriesTheSameIds) {
  TempDir dir;
  collector::Collector c;
  int answers = 0;
  LocalServer server([&](httplib::Server& s, LocalServer&) {
    c.Install(s);
    // The first answer is lost on the way back: the batch is kept, then a 500 replaces it.
    s.set_post_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
      if (req.path == "/batch/" && answers++ == 0) res.status = 500;
    });
  });
  AnalyticsRig rig(dir.path(), Quick(server.Url("")));
  LogSome(*rig.analytics, 4);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.analytics->counts().sent == 4; }));
  EXPECT_EQ(c.report().batches, 2u);
  EXPECT_EQ(c.report().events, 4u);
  EXPECT_EQ(c.report().duplicates, 4u);
}

}  // namespace
