/*
 * Exercises the auction: lots count down while the panel is open, pay once they have run out, and
 * lose the wall-clock time that passed since their stamp. The fixture replaces the auction's clock
 * with `now`, which Play advances together with the frames and which tests move by hand to stand
 * for time with the game closed. Restart then brings the lots back from the saved "dataAuction"
 * record. The last two tests check the record's text and the tick arithmetic without a scene.
 */
#include "game/trade/AuctionClock.h"
#include "game/trade/AuctionData.h"
#include "game/trade/AuctionItem.h"
#include "game/trade/AuctionManager.h"
#include "game/state/CurrencyManager.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using game::AuctionItemData;
using game::AuctionManager;
using game::ObjectType;
using testing_support::SceneHarness;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// The auction's "now", moved by the test alone.
class AuctionTest : public testing::Test {
 protected:
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(24 * 365 * 56);  // in 2026
  void SetUp() override {
    // The function keeps a pointer to this fixture and reads `now` at each call, so moving `now`
    // takes effect at once. TearDown has to replace it before the fixture is destroyed, or the
    // auction would be left with a dangling pointer.
    game::SetAuctionNow([this] { return now; });
  }
  void TearDown() override { game::SetAuctionNow({}); }
  // Game time and the wall clock run on together, as they do for a player.
  void Play(SceneHarness& h, double seconds) {
    auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(h.frameTime));
    // The small margin absorbs rounding in the running sum, which could otherwise fall just short
    // of `seconds` and add a frame.
    for (double t = 0; t < seconds - 1e-9; t += h.frameTime) {
      now += frame;
      h.Step();
    }
  }
  // A document of lots stamped now: {key, ore, count, price, total, seconds left}.
  std::string Doc(std::initializer_list<std::tuple<int, ObjectType, int, int, int, float>> lots) const {
    game::AuctionData d;
    for (auto [key, ore, count, price, total, secs] : lots) {
      d.items[key] = AuctionItemData(ore, count, price, total, secs);
      // Stamped with the present `now`, so no time has passed when the scene loads the record and
      // each lot still has the seconds it was given.
      d.items[key].startTime = game::PackLocalTicks(now);
    }
    return game::WriteAuction(d);
  }
};

// Looks the manager up on each call, so it can be used after Restart without holding a pointer
// into the earlier scene.
AuctionManager& Auction(SceneHarness& h) { return *h.scene().FindObjectOfType<AuctionManager>(); }
int Money() { return game::CurrencyManager::Instance->currentMoney; }

TEST_F(AuctionTest, ALotThatRanOutWhileTheGameWasClosedPaysOnceWhenThePanelOpens) {
  SceneHarness h;
  h.Step();
  Auction(h).OpenAndAdd({AuctionItemData(ObjectType::bear, 3, 8, 24, 30)});
  Play(h, 2);
  h.Tap("closeAuction");
  h.Restart();
  // About 28 of the 30 seconds were left when the panel closed, so ten minutes away are far more
  // than the lot needs to run out.
  now += 10min;
  h.Step();
  int before = Money();
  EXPECT_EQ(Auction(h).itemsData.items.size(), 1u) << "nothing pays while the panel is closed";
  h.Tap("auctionButton");
  h.Step();
  EXPECT_EQ(Money(), before + 24);
  EXPECT_EQ(h.Text("AuctionPopText"), "Auction completed. bearx3 for 24$.");
  EXPECT_FALSE(h.prefs().HasKey("dataAuction")) << "the key goes with the last lot";
  // Closing and opening the panel again gives the same lot a second chance to pay; the money must
  // not move.
  Play(h, 3);
  h.Tap("closeAuction");
  h.Tap("auctionButton");
  h.Step();
  EXPECT_EQ(Money(), before + 24) << "paid once";
  EXPECT_EQ(Auction(h).paidThisRun, 24);
}

TEST_F(AuctionTest, CountdownShowsHoursWithinTheDay) {
  const std::pair<float, const char*> cases[] = {
      {25 * 3600.f, "01:00:00"}, {3599.5f, "00:59:59"}, {61, "00:01:01"}, {0, "00:00:00"}, {-5, "00:00:00"},
      {23 * 3600.f + 59 * 60 + 59, "23:59:59"}};
  // Whole days are dropped, so 25 hours read as 01:00:00. Fractions of a second are cut, not
  // rounded (3599.5 gives 00:59:59), and anything below zero shows as zero.
  for (auto [secs, shown] : cases) EXPECT_EQ(game::AuctionItem::Countdown(secs), shown) << secs;

  SceneHarness h([&](engine::PrefStore& p) { p.SetString("dataAuction", Doc({{0, ObjectType::ring, 1, 9, 9, 25 * 3600.f}})); });
  h.Step();
  Auction(h).Open();
  h.Step();
  EXPECT_EQ(h.Text("auctionRowTime"), "01:00:00");
  EXPECT_EQ(h.Text("auctionRowName"), "ring x1");
}

TEST_F(AuctionTest, TheTotalCountsOnlyLotsEndingWithinTheHour) {
  SceneHarness h([&](engine::PrefStore& p) {
    p.SetString("dataAuction", Doc({{0, ObjectType::can, 1, 10, 10, 3600},
                                    {1, ObjectType::coin, 5, 20, 100, 3601},
                                    {2, ObjectType::duck, 1, 1, 1, 5}}));
  });
  h.Step();
  Auction(h).Open();
  h.Step();
  // The label adds the lots of 3600 s and 5 s, 10 + 1 = 11. The lot of 3601 s is over the hour, so
  // its 100 is missing here but counted by Pending, which gives 111.
  EXPECT_EQ(h.Text("AuctionTotal"), "Total 11$");
  EXPECT_EQ(Auction(h).Pending(), 111);
}

// Ticks move the stamp with the time they store: a lot ticked while open and then reloaded is
// aged by the time since its last tick only, not again by the time it was open.
TEST_F(AuctionTest, ALotTickedWhileOpenIsNotAgedTwice) {
  SceneHarness h;
  h.Step();
  Auction(h).OpenAndAdd({AuctionItemData(ObjectType::soap, 2, 7, 14, 100)});
  Play(h, 10);
  float left = Auction(h).itemsData.items.at(0).time;
  // About 90 s should be left. The check makes sure the ticks really reached the stored time; if
  // it still stood at 100, the comparison after the restart would prove nothing.
  ASSERT_LT(left, 92);
  h.Tap("closeAuction");
  h.Restart();
  h.Step();
  // `now` stands still between closing the panel and this load, so nothing may be taken off.
  // Counting the ten open seconds again would give about 80.
  EXPECT_NEAR(Auction(h).itemsData.items.at(0).time, left, 0.01f);
  now += 20s;  // closed for 20 s more: taken off once
  h.Restart();
  h.Step();
  EXPECT_NEAR(Auction(h).SecondsLeft(0), left - 20, 0.01f);
}

// Ticks find their lot by key: with keys 1 and 2 (key 0 ended) the lot under 2 keeps its time.
TEST_F(AuctionTest, TicksOfEveryKeyAreStored) {
  SceneHarness h([&](engine::PrefStore& p) {
    p.SetString("dataAuction", Doc({{1, ObjectType::cup, 1, 9, 9, 50}, {2, ObjectType::boot, 2, 6, 12, 60}}));
  });
  h.Step();
  Auction(h).Open();
  Play(h, 5);
  h.Tap("closeAuction");
  h.Restart();
  h.Step();
  auto& items = Auction(h).itemsData.items;
  ASSERT_EQ(items.size(), 2u);
  // After 5 s the lots should have about 45 and 55 s left. They began 10 s apart, and the gap
  // holds only if both were ticked and stored under their own keys.
  EXPECT_LT(items.at(1).time, 47);
  EXPECT_NEAR(items.at(2).time, items.at(1).time + 10, 0.01f);
}

TEST_F(AuctionTest, AMalformedRecordIsKeptAsideAndNoSaveOverwritesIt) {
  struct Case {
    const char* text;
    size_t lotsRead;
  };
  const Case cases[] = {
      {"{not json", 0},
      {"[1,2]", 0},
      {R"({"items":5})", 0},
      {R"({"items":{"x":{"ore":1,"count":1,"price":1,"total":1,"time":5,"startTime":0}}})", 0},
      // One good lot beside a lot of no known ore: the good one runs on.
      {R"({"items":{"0":{"ore":42,"count":1,"price":1,"total":1,"time":5,"startTime":0},)"
       R"("3":{"ore":1,"count":2,"price":6,"total":12,"time":500,"startTime":-8584320000000000000}}})",
       1},
  };
  for (const Case& c : cases) {
    SceneHarness h([&](engine::PrefStore& p) { p.SetString("dataAuction", c.text); });
    h.Step();
    EXPECT_EQ(h.prefs().GetString(AuctionManager::kUnreadableKey), c.text);
    EXPECT_EQ(Auction(h).itemsData.items.size(), c.lotsRead) << c.text;
    // Compares addresses to pick the last row, which works because `c` is a reference into the
    // array; a copy would never match.
    if (&c != &cases[std::size(cases) - 1]) continue;
    // The lots go on being saved; the kept copy stays as it was.
    Auction(h).OpenAndAdd({AuctionItemData(ObjectType::can, 1, 6, 6, 100)});
    h.Tap("closeAuction");
    h.Restart();
    h.Step();
    EXPECT_EQ(h.prefs().GetString(AuctionManager::kUnreadableKey), c.text) << "the kept copy outlives saves";
    // The good lot from the damaged record and the one just added make two, so saving continued
    // with the lots that could be read.
    EXPECT_EQ(Auction(h).itemsData.items.size(), c.lotsRead + 1) << c.text;
  }
  for (const char* empty : {"", "null", "{}", R"({"items":null})"}) {
    SceneHarness h([&](engine::PrefStore& p) { p.SetString("dataAuction", empty); });
    h.Step();
    EXPECT_FALSE(h.prefs().HasKey(AuctionManager::kUnreadableKey)) << "'" << empty << "' is an empty auction";
    EXPECT_TRUE(Auction(h).itemsData.items.empty());
  }
}

TEST(AuctionRecord, WritesMembersInOrderAndKeysByNumber) {
  game::AuctionData d;
  // Key 10 is inserted before key 2, and the text must still list 2 first. Sorting the keys as
  // strings would put "10" ahead of "2".
  d.items[10] = AuctionItemData(ObjectType::bear, 3, 8, 24, 30);
  // Negative because the local kind sets the top bit of the 64-bit stamp, and the record writes
  // the stamp as a signed number.
  d.items[10].startTime = -8584320000000000000;
  d.items[2] = AuctionItemData(ObjectType::duck, 1, 5, 5, 0.5f);
  d.items[2].startTime = 7;
  EXPECT_EQ(game::WriteAuction(d),
            R"({"items":{"2":{"ore":0,"count":1,"price":5,"total":5,"time":0.5,"startTime":7},)"
            R"("10":{"ore":4,"count":3,"price":8,"total":24,"time":30.0,"startTime":-8584320000000000000}}})");
  auto back = game::ReadAuction(game::WriteAuction(d));
  EXPECT_FALSE(back.malformed);
  ASSERT_EQ(back.data.items.size(), 2u);
  EXPECT_EQ(back.data.items.at(10).startTime, -8584320000000000000);
}

TEST(AuctionRecord, StampsAreTicksSinceYearOneWithTheLocalKind) {
  // A tick is 100 ns, so a day has 864000000000 of them; the 719162 days from year 1 to 1970 give
  // this number.
  const int64_t epoch = 621355968000000000;  // 1970-01-01 in ticks
  int64_t packed = game::PackLocalTicks(Clock::time_point{});
  // The top two bits hold the kind, 2 for local and 1 for UTC, and the lower 62 hold the ticks.
  // The shift is done unsigned so that the sign bit is not smeared over the result.
  EXPECT_EQ(static_cast<uint64_t>(packed) >> 62, 2u) << "local kind";
  EXPECT_EQ(game::UtcTicks(packed), epoch);
  EXPECT_EQ(game::UtcTicks(static_cast<int64_t>((1ull << 62) | static_cast<uint64_t>(epoch))), epoch) << "UTC kind";
  game::SetAuctionNow([] { return Clock::time_point{} + 90s; });
  EXPECT_DOUBLE_EQ(game::SecondsSince(packed), 90);
  // The stamp lies 3510 s ahead of the clock set above (3600 - 90), and the negative age is held
  // at 0.
  EXPECT_EQ(game::SecondsSince(game::PackLocalTicks(Clock::time_point{} + 1h)), 0) << "a stamp ahead ages nothing";
  // This test has no fixture to restore the clock, so it does so itself. The checks above are
  // EXPECTs, which let a failing test still get here.
  game::SetAuctionNow({});
}

}  // namespace
