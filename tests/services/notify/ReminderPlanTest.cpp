/*
 * Checks the reminder plan and the permission counter as plain calculations. The time, the texts
 * and the draw are all passed in, so each case has one exact answer and no clock is read. The plan
 * is today's part, which depends on the hour, followed by a fixed part; the counter is fed back
 * into itself from start to start.
 */
#include "services/notify/ReminderPlan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace services::notify {
namespace {

using namespace std::chrono;

// Local time without a zone, so adding hours to a day gives the clock time directly and no
// daylight saving shift comes in.
LocalTime At(year_month_day d, int h, int m, int s = 0) {
  return local_days{d} + hours(h) + minutes(m) + seconds(s);
}

// The draw always gives 1, so every reminder carries the second pair.
std::vector<Reminder> Plan(LocalTime now) {
  return PlanReminders(now, {{"t0", "x0"}, {"t1", "x1"}}, [](int) { return 1; });
}

// The hour of the start decides today's reminders; everything after is the same fixed plan.
TEST(ReminderPlan, TodayDependsOnTheHourOfTheStart) {
  const year_month_day day = 2026y / December / 30;
  struct Case {
    int h, m;
    std::vector<std::pair<std::string, std::string>> today;  // id, local time
  } cases[] = {
      {0, 0, {{"d0", "2026-12-30 12:00:28"}, {"d0-1", "2026-12-30 20:00:00"}}},
      {7, 30, {{"d0", "2026-12-30 12:00:28"}, {"d0-1", "2026-12-30 20:00:00"}}},
      {8, 59, {{"d0", "2026-12-30 12:00:28"}, {"d0-1", "2026-12-30 20:00:00"}}},
      {9, 0, {{"d0", "2026-12-30 20:00:00"}}},
      {14, 59, {{"d0", "2026-12-30 20:00:00"}}},
      {15, 0, {}},
      {23, 59, {}},
  };
  // The rows sit on both sides of the limits at 9:00 and 15:00. Today gets two, one or no
  // reminders, and the 27 fixed ones make that 29, 28 or 27.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.m);
    auto plan = Plan(At(day, c.h, c.m));
    ASSERT_EQ(plan.size(), 27 + c.today.size());
    for (size_t i = 0; i < c.today.size(); ++i) {
      EXPECT_EQ(plan[i].id, c.today[i].first);
      EXPECT_EQ(FormatLocal(plan[i].at), c.today[i].second);
    }
    EXPECT_EQ(plan[c.today.size()].id, "d1") << "then tomorrow at 08:00";
    EXPECT_EQ(FormatLocal(plan[c.today.size()].at), "2026-12-31 08:00:00");
    EXPECT_EQ(plan.back().id, "d60-2");
  }
}

TEST(ReminderPlan, FixedOffsetsCrossMonthsAndYearsAtTheirClockTimes) {
  auto plan = Plan(At(2026y / December / 30, 15, 0));
  // The offsets count from 08:00 on the day of the start. 1.167 days are 28 h 0 min 28.8 s, so
  // d1-1 falls on 31 December at 12:00:28.8, and single precision adds the last 5 ms.
  std::vector<std::pair<std::string, LocalTime>> want = {
      {"d1-1", At(2026y / December / 31, 12, 0, 28) + milliseconds(805)},  // 1.167 days in single precision
      {"d1-2", At(2026y / December / 31, 20, 0)},
      {"d2", At(2027y / January / 1, 8, 0)},
      {"d7-1", At(2027y / January / 6, 12, 0, 28) + milliseconds(800)},
      {"d30-2", At(2027y / January / 29, 20, 0)},
      {"d60-2", At(2027y / February / 28, 20, 0)},
  };
  for (auto& [id, at] : want) {
    auto it = std::find_if(plan.begin(), plan.end(), [&](const Reminder& r) { return r.id == id; });
    ASSERT_NE(it, plan.end()) << id;
    EXPECT_EQ(it->at, at) << id << " at " << FormatLocal(it->at);
  }
  // Each reminder draws its own pair, and the pair's title and text stay together.
  int draws = 0;
  // The draws run 0, 1, 2, 0 and so on, so the second reminder has to get pair "b" with "2".
  auto drawn = PlanReminders(At(2026y / June / 1, 10, 0), {{"a", "1"}, {"b", "2"}, {"c", "3"}},
                             [&](int n) { EXPECT_EQ(n, 3); return draws++ % 3; });
  EXPECT_EQ(draws, static_cast<int>(drawn.size()));
  EXPECT_EQ(drawn[1].text.title, "b");
  EXPECT_EQ(drawn[1].text.text, "2");
  // Without texts there is nothing to draw from, and the plan is empty.
  EXPECT_TRUE(PlanReminders(At(2026y / June / 1, 10, 0), {}, [](int) { return 0; }).empty());
}

TEST(ReminderPlan, PermissionIsAskedOnTheFirstStartAndEveryEleventhAfter) {
  struct Case {
    int stored;
    bool ask;
    int next;
  } cases[] = {{0, true, 1}, {1, false, 2}, {9, false, 10}, {10, false, 0}, {57, false, 0}, {-4, true, 1}};
  // Only 0 or less asks, and -4 counts on as 0 does, to 1. From 10 upward the counter returns to 0
  // without asking, so a stray 57 recovers after one start.
  for (const Case& c : cases) {
    PermissionStep s = NextPermission(c.stored);
    EXPECT_EQ(s.ask, c.ask) << c.stored;
    EXPECT_EQ(s.next, c.next) << c.stored;
  }
  std::vector<int> asked;
  for (int start = 1, counter = 0; start <= 23; ++start) {
    PermissionStep s = NextPermission(counter);
    if (s.ask) asked.push_back(start);
    counter = s.next;
  }
  EXPECT_EQ(asked, (std::vector<int>{1, 12, 23})) << "the eleventh start passes 10 to 0; the twelfth asks";
}

}  // namespace
}  // namespace services::notify
