// The outbox's bound: the oldest go first, counted, and a new start still holds the rest.
#include "engine/core/Log.h"
#include "harness/TempDir.h"
#include "services/analytics/AnalyticsRig.h"
#include "services/analytics/Outbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using namespace services::analytics;
using testing_support::AnalyticsRig;
using testing_support::OutboxRecords;
using testing_support::TempDir;

// Records numbered from `from` to `to`, both included. dump() writes no spaces, which is why the
// tests can compare the text as {"n":4}.
std::vector<std::string> Numbered(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(nlohmann::json{{"n", i}}.dump());
  return out;
}

// Follows one outbox with room for five through three writes and a reopening, checking after each
// step which numbers remain.
TEST(AnalyticsOutboxTest, BeyondTheBoundTheOldestAreDroppedInOneWrite) {
  TempDir dir;
  std::string err;
  auto box = Outbox::Open(dir.path() / "a.db", 5, &err);
  ASSERT_TRUE(box) << err;
  // Starts at a value no write here should report, so the 0 below proves that Append sets it.
  std::size_t dropped = 9;
  ASSERT_TRUE(box->Append(Numbered(1, 3), &dropped));
  EXPECT_EQ(dropped, 0u);
  ASSERT_TRUE(box->Append(Numbered(4, 8), &dropped));
  // 3 stored + 5 new = 8, three over the bound of 5: records 1, 2 and 3 go and 4 to 8 stay.
  EXPECT_EQ(dropped, 3u);
  auto rows = box->Oldest(10);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.front().record, R"({"n":4})");
  EXPECT_EQ(rows.back().record, R"({"n":8})");
  // Removing acknowledged rows in the same write as new ones.
  ASSERT_TRUE(box->Write(Numbered(9, 9), {rows[0].id, rows[1].id}, &dropped));
  // Removals count before the bound is applied: 5 - 2 + 1 = 4 fits. Adding record 9 first would
  // have made six and dropped one.
  EXPECT_EQ(dropped, 0u);
  // Lets go of the first outbox before the same file is opened again, so the rows read next come
  // from disk.
  box.reset();
  box = Outbox::Open(dir.path() / "a.db", 5, &err);
  ASSERT_TRUE(box) << err;
  rows = box->Oldest(10);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.front().record, R"({"n":6})");
  EXPECT_EQ(rows.back().record, R"({"n":9})");
}

TEST(AnalyticsOutboxTest, TheServiceCountsWhatTheBoundDropped) {
  TempDir dir;
  AnalyticsRig rig(dir.path(), {.maxEvents = 4});
  engine::log::EnableCapture(true);
  engine::log::TakeCaptured();
  for (int i = 0; i < 10; ++i) rig.analytics->LogButton("b" + std::to_string(i));
  ASSERT_TRUE(rig.analytics->Flush());
  auto c = rig.analytics->counts();
  // Ten events against a bound of 4: b0 to b5 are dropped, b6 to b9 stay queued.
  EXPECT_EQ(c.queued, 4u);
  EXPECT_EQ(c.dropped, 6u);
  EXPECT_EQ(c.sent, 0u);
  std::vector<std::string> kept;
  for (auto& r : OutboxRecords(dir.path() / "analytics.db")) kept.push_back(r["properties"]["button"]);
  EXPECT_EQ(kept, (std::vector<std::string>{"b6", "b7", "b8", "b9"}));

  // Four more push the four kept out of the outbox: one warning for the run, not one a drop.
  for (int i = 10; i < 14; ++i) rig.analytics->LogButton("b" + std::to_string(i));
  ASSERT_TRUE(rig.analytics->Flush());
  // The count runs on over the service's life: 6 from before plus the 4 pushed out now.
  EXPECT_EQ(rig.analytics->counts().dropped, 10u);
  const auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("the oldest are dropped") != std::string::npos; }),
            1);
}

TEST(AnalyticsOutboxTest, ADamagedOutboxIsSetAsideAndANewOneStarted) {
  TempDir dir;
  {
    // The inner scope closes the stream, so all the bytes are in the file before the outbox opens
    // it. They lack the header an SQLite database starts with.
    std::ofstream junk(dir.path() / "analytics.db");
    junk << std::string(8192, 'x');
  }
  std::string err;
  auto box = Outbox::Open(dir.path() / "analytics.db", 10, &err);
  ASSERT_TRUE(box) << err;
  EXPECT_TRUE(box->Append(Numbered(1, 1)));
  EXPECT_EQ(box->Count(), 1u);
  // The damaged file is renamed, not deleted, so its contents can still be examined.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "analytics.db.damaged"));
}

}  // namespace
