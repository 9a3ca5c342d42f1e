#pragma once
// Runs the reminder plan once per program start, from the persistent scene: it moves the
// permission counter (the desktop asks no permission, so asking is a log line), cancels every
// reminder an earlier start made, and two seconds later schedules the plan afresh from now.
// Without a scheduler (a headless run, no user session) the plan is still made and kept in
// `plan`, and one line says it cannot be scheduled.
//
// Its draws come from a generator of its own, seeded by the run's seed: the game's generator
// must give the game the same draws whether or not the reminders are planned.
#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "services/notify/ReminderPlan.h"
#include "services/notify/ReminderScheduler.h"
#include "services/notify/ReminderTexts.h"

#include <functional>
#include <memory>
#include <vector>

namespace services::notify {

class NotificationControl : public engine::Component {
 public:
  static constexpr const char* count_permission_noti = "count_permission_noti";
  static constexpr float kPlanDelaySeconds = 2;

  ReminderSettings settings;
  std::unique_ptr<Spawner> spawner;              // null: the plan cannot be scheduled here
  const char* whyNotScheduled = "no scheduler";  // the reason the log gives when `spawner` is null
  std::function<LocalTime()> now = LocalNow;
  engine::Random random;
  std::vector<Reminder> plan;                    // the last plan made

  void Start() override;
  void RequestAuthorization();
  void CancelAll();
  void PushNotification();
};

}  // namespace services::notify
