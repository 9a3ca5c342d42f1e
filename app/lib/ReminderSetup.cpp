/*
 * Puts the reminder and rating components into the persistent scene and fills them from JSON files
 * in the asset directory. The printed plan reads the same reminder settings as the component, but
 * works on its own generator and adds nothing to a scene.
 */
#include "app/lib/ReminderSetup.h"

#include "engine/core/Log.h"
#include "scenes/SceneData.h"
#include "services/notify/NotificationControl.h"
#include "services/rate/RateControl.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <ostream>

namespace app {
namespace {

services::notify::ReminderSettings Settings() {
  return services::notify::LoadReminderSettings(scenes::AssetDir() / "data" / "notifications.json");
}

}  // namespace

void AddReminders(engine::Runtime& rt, bool windowed, uint64_t seed) {
  auto* c = rt.persistentScene().CreateObject("NotificationControl")->AddComponent<services::notify::NotificationControl>();
  c->settings = Settings();
  c->random.Seed(seed);
  // Headless is tested first, so such a run does not even ask for a user session. The spawner is
  // set only when both tests pass; otherwise whyNotScheduled holds the reason.
  if (!windowed) {
    c->whyNotScheduled = "a headless run schedules none";
  } else if (!services::notify::HasUserSession()) {
    c->whyNotScheduled = "no systemd user session";
  } else {
    c->spawner = services::notify::MakeProcessSpawner();
  }
}

void AddRateControl(engine::Runtime& rt) {
  auto* c = rt.persistentScene().CreateObject("RateControl")->AddComponent<services::RateControl>();
  const auto file = scenes::AssetDir() / "data" / "boot.json";
  std::ifstream in(file);
  // With exceptions off, a missing or malformed file yields a discarded value, for which is_object
  // is false. storeAddress is then left as it was, and the error below is logged if it is empty.
  auto doc = nlohmann::json::parse(in, nullptr, false);
  auto it = doc.is_object() ? doc.find("storeAddress") : doc.end();
  if (doc.is_object() && it != doc.end() && it->is_string()) c->storeAddress = it->get<std::string>();
  if (c->storeAddress.empty()) engine::log::Error("rating: {} has no storeAddress; a rating opens no store page", file.string());
}

void PrintReminderPlan(std::ostream& out, uint64_t seed) {
  engine::Random random(seed);
  const auto settings = Settings();
  for (const auto& r : services::notify::PlanReminders(services::notify::LocalNow(), settings.texts,
                                                       [&](int n) { return random.Range(0, n); }))
    out << services::notify::FormatLocal(r.at) << "  " << r.id << "  " << r.text.title << " - " << r.text.text << "\n";
}

}  // namespace app
