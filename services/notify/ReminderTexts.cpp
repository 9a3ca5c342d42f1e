/*
 * Turns a JSON file into reminder settings that hold at least one text even when the file is
 * missing or malformed. Each string goes through Text and then Showable; a refused one leaves the
 * default name or icon, or drops its reminder.
 */
#include "services/notify/ReminderTexts.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace services::notify {
namespace {

// Counted in bytes, so a UTF-8 text with accented letters reaches it before 500 letters.
constexpr size_t kMaxChars = 500;

bool Showable(const std::string& s) {
  if (s.empty() || s.size() > kMaxChars) return false;
  return std::none_of(s.begin(), s.end(), [](char c) {
    // Without the cast, a signed char holding a UTF-8 byte such as 0xC3 is negative and would
    // count as a control character.
    return static_cast<unsigned char>(c) < ' ' || c == 0x7f || c == '$' || c == '%';
  });
}

std::string Text(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

ReminderSettings LoadReminderSettings(const std::filesystem::path& file) {
  ReminderSettings s;
  std::ifstream in(file);
  // Exceptions are off: a parse failure gives a discarded value, which is_object() refuses.
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object()) {
    engine::log::Error("notifications: cannot read {}; one built-in reminder text is used", file.string());
    doc = nlohmann::json::object();
  }
  if (std::string app = Text(doc, "appName"); Showable(app)) s.appName = app;
  if (std::string icon = Text(doc, "icon"); Showable(icon)) s.icon = icon;
  auto list = doc.find("reminders");
  if (list != doc.end() && list->is_array()) {
    for (size_t i = 0; i < list->size(); ++i) {
      const auto& e = (*list)[i];
      // An entry that is no object becomes two empty strings, which Showable refuses.
      ReminderText t{e.is_object() ? Text(e, "title") : "", e.is_object() ? Text(e, "text") : ""};
      if (Showable(t.title) && Showable(t.text))
        s.texts.push_back(std::move(t));
      else
        engine::log::Warn("notifications: reminder {} in {} needs a title and a text of 1 to {} plain characters "
                          "(no control characters, '$' or '%'); left out", i, file.string(), kMaxChars);
    }
  }
  if (s.texts.empty()) {
    engine::log::Error("notifications: {} has no usable reminder; one built-in text is used", file.string());
    s.texts.push_back({"Undercell", "The wall is still waiting for you."});
  }
  return s;
}

}  // namespace services::notify
