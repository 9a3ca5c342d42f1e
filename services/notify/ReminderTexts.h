#pragma once
// The reminders' titles and texts, read from assets/data/notifications.json:
//   {"appName": "...", "icon": "...", "reminders": [{"title": "...", "text": "..."}, ...]}
// A pair that cannot be shown as it is written (empty, control characters, '$' or '%', which
// the user's service manager would read as its own) is left out with a warning; a file with no
// usable pair is an error line and one built-in pair takes its place.
#include "services/notify/ReminderPlan.h"

#include <filesystem>
#include <string>
#include <vector>

namespace services::notify {

struct ReminderSettings {
  std::string appName = "Undercell";
  std::string icon = "dialog-information";
  std::vector<ReminderText> texts;
};

ReminderSettings LoadReminderSettings(const std::filesystem::path& file);

}  // namespace services::notify
