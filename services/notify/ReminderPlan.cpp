/*
 * Works out reminder times and texts from a given local time, with the clock and the random draw
 * passed in by the caller. PlanReminders picks the slots that fit the hour, adds each offset to
 * today's 08:00 and draws a text for it. The counter step, the text form of a time and the clock
 * reading are separate helpers that share no state.
 */
#include "services/notify/ReminderPlan.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>

namespace services::notify {
namespace {

using std::chrono::milliseconds;

// An id and its distance in days from 08:00 today: 0.5 is twelve hours, so 20:00 the same day, and
// 1.5 is 20:00 tomorrow.
struct Slot {
  const char* id;
  double days;
};

// The fractions of a day are kept in single precision on purpose: 0.167 days lands at
// 12:00:28.8, not 12:00:28.08, and players' reminders have always come at that second.
constexpr float kNoonish = 0.167f;
constexpr float kNoonishNextDay = 1.167f;

// Ids must stay distinct, within this table and from "d0" and "d0-1", because each one names a
// systemd unit.
const Slot kAlways[] = {
    {"d1", 1},         {"d1-1", kNoonishNextDay}, {"d1-2", 1.5},     {"d2", 2},         {"d3", 3},
    {"d5", 5},         {"d7", 7},                 {"d7-1", 7.167},   {"d7-2", 7.5},     {"d14", 14},
    {"d14-1", 14.167}, {"d14-2", 14.5},           {"d21", 21},       {"d21-1", 21.167}, {"d21-2", 21.5},
    {"d30", 30},       {"d30-1", 30.167},         {"d30-2", 30.5},   {"d40", 40},       {"d40-1", 40.167},
    {"d40-2", 40.5},   {"d50", 50},               {"d50-1", 50.167}, {"d50-2", 50.5},   {"d60", 60},
    {"d60-1", 60.167}, {"d60-2", 60.5},
};

// Offsets are rounded to the millisecond, the finest step a scheduled time keeps.
LocalTime Add(LocalTime base, double days) {
  return base + milliseconds(std::llround(days * 86'400'000.0));
}

}  // namespace

std::vector<Reminder> PlanReminders(LocalTime now, const std::vector<ReminderText>& texts,
                                    const std::function<int(int n)>& pick) {
  std::vector<Reminder> plan;
  if (texts.empty()) return plan;
  const auto today = std::chrono::floor<std::chrono::days>(now);
  const LocalTime base = today + std::chrono::hours(8);
  const long hour = std::chrono::duration_cast<std::chrono::hours>(now - today).count();

  std::vector<Slot> slots;
  // The hour is cut, not rounded, so 08:59 still counts as 8 and gets noon and 20:00. From 09:00
  // to 14:59 only 20:00 is left, under the id "d0", and from 15:00 today gets none. Each reminder
  // therefore lies after now.
  if (hour <= 8) {
    slots.push_back({"d0", kNoonish});
    slots.push_back({"d0-1", 0.5});
  } else if (hour <= 14) {
    slots.push_back({"d0", 0.5});
  }
  slots.insert(slots.end(), std::begin(kAlways), std::end(kAlways));

  const int n = static_cast<int>(texts.size());
  for (const Slot& s : slots) {
    int i = pick(n);
    if (i < 0 || i >= n) i = 0;  // a draw out of range takes the first pair rather than crash
    plan.push_back({s.id, Add(base, s.days), texts[static_cast<size_t>(i)]});
  }
  return plan;
}

PermissionStep NextPermission(int stored) {
  if (stored < 0) {
    engine::log::Warn("notifications: permission counter {} is below 0; counted as 0", stored);
    stored = 0;
  }
  // A stored 9 becomes 10; 10 or more returns to 0 without asking, and the start after that asks.
  return {stored == 0, stored > 9 ? 0 : stored + 1};
}

std::string FormatLocal(LocalTime t) {
  const auto day = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day ymd{day};
  // Milliseconds are dropped, not rounded: 12:00:28.8 prints as 12:00:28.
  const std::chrono::hh_mm_ss hms{std::chrono::floor<std::chrono::seconds>(t - day)};
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hms.hours().count(),
                     hms.minutes().count(), hms.seconds().count());
}

LocalTime LocalNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&secs, &tm);
  // tm counts years from 1900 and months from 0, hence the two corrections.
  const auto day = std::chrono::local_days{std::chrono::year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday};
  const auto ms = std::chrono::duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
  return day + std::chrono::hours(tm.tm_hour) + std::chrono::minutes(tm.tm_min) + std::chrono::seconds(tm.tm_sec) + ms;
}

}  // namespace services::notify
