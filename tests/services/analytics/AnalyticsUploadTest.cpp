// Uploads to a collector on 127.0.0.1: nothing leaves the outbox before a 2xx answer, a failed
// batch is kept and sent again, and every event reaches the collector exactly once.
#include "harness/LocalServer.h"
#include "harness/TempDir.h"
#include "services/analytics/AnalyticsRig.h"
#include "tools/analytics/Collector.h"

#include <gtest/gtest.h>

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
