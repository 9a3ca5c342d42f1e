#pragma once
// The analytics service alone in a runtime's persistent scene, beside an HTTP client, with an
// in-memory store, stepped by hand. The outbox lives in `dir`, which outlives the rig, so a
// second rig on it is the next start of the program.
#include "engine/core/Runtime.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/PrefStore.h"
#include "services/analytics/Analytics.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace testing_support {

class AnalyticsRig {
 public:
  using Settings = services::analytics::Settings;
  AnalyticsRig(const std::filesystem::path& dir, Settings s = {}) {
    engine::SetPrefs(prefs.get());
    if (s.outboxFile.empty()) s.outboxFile = dir / "analytics.db";
    http = rt.persistentScene().CreateObject("HttpClient")->AddComponent<engine::net::HttpClient>();
    analytics = rt.persistentScene().CreateObject("Analytics")->AddComponent<services::analytics::Analytics>(std::move(s));
    rt.RegisterScene("empty", [](engine::Scene&) {});
    rt.LoadScene("empty");
  }
  ~AnalyticsRig() {
    rt.Shutdown();
    engine::SetPrefs(nullptr);
  }

  // Frames of real time (1 ms apart) until `done` holds, five seconds at most.
  bool RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      rt.Frame(0.001f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::InMemory();
  engine::Runtime rt;
  engine::net::HttpClient* http = nullptr;
  services::analytics::Analytics* analytics = nullptr;
};

// The outbox's rows as JSON objects, oldest first, read with a connection of our own.
inline std::vector<nlohmann::json> OutboxRecords(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT record FROM events ORDER BY id", -1, &q, nullptr) == SQLITE_OK)
      while (sqlite3_step(q) == SQLITE_ROW)
        out.push_back(nlohmann::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))));
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return out;
}

}  // namespace testing_support
