#pragma once
// The reminder plan as pure logic: what a start schedules, when, and how the permission
// counter moves. Times are local civil times (the wall clock's date and time where the player
// is), so "+1 day" keeps the clock time across a daylight-saving change, as the player reads it.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace services::notify {

using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

struct ReminderText {
  std::string title;
  std::string text;
};

struct Reminder {
  std::string id;     // "d0", "d1-2", ...: also the data the notification carries back
  LocalTime at;
  ReminderText text;
};

// The plan for a start at `now`: today's reminders by the hour of `now`, then the fixed ones up
// to 60 days ahead, all counted from today at 08:00. `pick(n)` draws an index below n for each
// reminder (n is never 0: with no texts the plan is empty).
std::vector<Reminder> PlanReminders(LocalTime now, const std::vector<ReminderText>& texts,
                                    const std::function<int(int n)>& pick);

// One start's step of the permission counter: ask when it stands at 0; it then counts 1..10
// and wraps to 0, so the request comes on the first start and every eleventh after.
struct PermissionStep {
  bool ask = false;
  int next = 0;
};
PermissionStep NextPermission(int stored);

// "YYYY-MM-DD HH:MM:SS", the form systemd's calendar takes and the listing shows.
std::string FormatLocal(LocalTime t);
// The wall clock's present moment as local civil time.
LocalTime LocalNow();

}  // namespace services::notify
