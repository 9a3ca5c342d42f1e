#pragma once
// Turning the plan into the desktop's own reminders. Each reminder is a transient timer of the
// user's service manager (`systemd-run --user --on-calendar=...`) whose service runs
// `notify-send`, so it fires with the game closed; every unit we make is named with kUnitPrefix
// and cancelling stops exactly those. Commands are argument vectors handed to a Spawner, never
// a shell. Where no user session runs the manager, nothing can be scheduled.
#include "services/notify/ReminderPlan.h"
#include "services/notify/ReminderTexts.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace services::notify {

inline constexpr std::string_view kUnitPrefix = "undercell-reminder-";

using Argv = std::vector<std::string>;

// Runs commands in order, each after the one before has ended. The process one runs them off
// the main thread; tests record them.
class Spawner {
 public:
  virtual ~Spawner() = default;
  virtual void Run(std::vector<Argv> commands) = 0;
};

// Starts each command with posix_spawnp on one worker thread, in the order given across calls;
// a command that cannot start or ends in failure is one log line.
std::unique_ptr<Spawner> MakeProcessSpawner();

Argv CancelAllArgv();
Argv ScheduleArgv(const Reminder& r, const ReminderSettings& s);
// Whether a user service manager answers under `runtimeDir` (the session's XDG_RUNTIME_DIR).
bool UserSessionAt(const char* runtimeDir);
bool HasUserSession();

}  // namespace services::notify
