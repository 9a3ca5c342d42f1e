#pragma once
// The reminders and the store review in the persistent scene, from assets/data/notifications.json
// and boot.json's storeAddress. Reminders are scheduled only in a windowed run with a user session:
// a headless run (the tests, CI, the bot) plans them and says so, and never touches the user's timers.
#include "engine/core/Runtime.h"

#include <cstdint>
#include <iosfwd>

namespace app {

void AddReminders(engine::Runtime& rt, bool windowed, uint64_t seed);
void AddRateControl(engine::Runtime& rt);
// --list-notifications: the plan a start now would make, one line each in local time.
void PrintReminderPlan(std::ostream& out, uint64_t seed);

}  // namespace app
