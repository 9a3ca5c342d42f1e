/*
 * Start moves the permission counter, clears old timers and sets a delayed call that builds the
 * plan and hands it to the spawner as command lines. The cancel has to be queued before the new
 * schedule, or it would stop the timers just made.
 */
#include "services/notify/NotificationControl.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace services::notify {

void NotificationControl::Start() {
  RequestAuthorization();
  CancelAll();
  Invoke([this] { PushNotification(); }, kPlanDelaySeconds, /*unscaled=*/true);
}

void NotificationControl::RequestAuthorization() {
  engine::PrefStore& prefs = engine::Prefs();
  const PermissionStep step = NextPermission(prefs.GetInt(count_permission_noti, 0));
  if (step.ask) engine::log::Info("notifications: permission asked (the desktop shows them without one)");
  prefs.SetInt(count_permission_noti, step.next);
}

void NotificationControl::CancelAll() {
  // Without a spawner this does nothing and logs nothing; PushNotification gives the reason later.
  if (spawner) spawner->Run({CancelAllArgv()});
}

void NotificationControl::PushNotification() {
  // Replaces the previous plan before the spawner is checked, so plan is current even when nothing
  // can be scheduled.
  plan = PlanReminders(now(), settings.texts, [this](int n) { return random.Range(0, n); });
  if (plan.empty()) return;
  if (!spawner) {
    engine::log::Info("notifications: {} reminders cannot be scheduled ({}); the plan is kept, the first at {}",
                      plan.size(), whyNotScheduled, FormatLocal(plan.front().at));
    return;
  }
  std::vector<Argv> commands;
  for (const Reminder& r : plan) commands.push_back(ScheduleArgv(r, settings));
  spawner->Run(std::move(commands));
  engine::log::Info("notifications: {} reminders scheduled, the first at {} ({})", plan.size(),
                    FormatLocal(plan.front().at), plan.front().id);
}

}  // namespace services::notify
