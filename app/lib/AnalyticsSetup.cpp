/*
 * Sets up the analytics component once from the data file and the options, then gives it a
 * callback that works out the collector address afresh on each call. The callback goes through
 * ChooseCollector, which reads the remote configuration and the saved preference as they stand at
 * that moment, so a configuration that arrives later can change the answer.
 */
#include "app/lib/AnalyticsSetup.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "scenes/SceneData.h"
#include "services/config/RemoteConfigController.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace app {

services::analytics::CollectorAddress ChooseCollector(const Options& o, const services::config::RemoteConfigController* config,
                                                      const std::string& savedUrl, const std::string& fileKey) {
  services::analytics::CollectorAddress a;
  // With no controller this is false, so the choice falls through to the saved values without
  // waiting.
  const bool fetching = config && config->isFetching;
  if (!o.analyticsUrl.empty()) {
    a.url = o.analyticsUrl;
    a.from = "--analytics-url";
  } else if (fetching) {
    a.ready = false;
  } else if (config && !config->analytics_url.empty()) {
    a.url = config->analytics_url;
    a.from = "the remote configuration";
  } else {
    a.url = savedUrl;
    a.from = "the saved key uc.analytics.url";
  }
  // Chosen apart from the URL: with --analytics-url given but no --analytics-key, a running fetch
  // still leaves the result not ready.
  if (!o.analyticsKey.empty()) a.apiKey = o.analyticsKey;
  else if (fetching) a.ready = false;
  else if (config && !config->analytics_key.empty()) a.apiKey = config->analytics_key;
  else a.apiKey = fileKey;
  return a;
}

services::analytics::Analytics& AddAnalytics(engine::Runtime& rt, const Options& o, const std::filesystem::path& dataDir) {
  services::analytics::Settings s;
  const auto file = scenes::AssetDir() / "data" / "analytics.json";
  std::ifstream in(file);
  // Exceptions are off, so a missing or malformed file gives a discarded value, which the object
  // test below rejects.
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object()) {
    engine::log::Error("analytics: cannot read {}; built-in limits and no project key", file.string());
    doc = nlohmann::json::object();
  }
  // An out-of-range value is replaced by the default, not clamped: a batchSize of 6000 becomes
  // 500, with a warning. A missing or non-numeric one does so silently.
  auto number = [&](const char* key, double def, double lo, double hi) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_number()) return def;
    double v = it->get<double>();
    if (v >= lo && v <= hi) return v;
    engine::log::Warn("analytics: {} {} in {} is outside {}..{}; using {}", key, v, file.string(), lo, hi, def);
    return def;
  };
  s.apiKey = doc.value("apiKey", std::string());
  s.maxEvents = static_cast<std::size_t>(number("maxEvents", 10000, 1, 1e6));
  s.batchSize = static_cast<std::size_t>(number("batchSize", 500, 1, 5000));
  s.writeEverySeconds = number("writeEverySeconds", 1, 0.01, 10);
  s.firstRetrySeconds = number("firstRetrySeconds", 2, 0.01, 3600);
  s.maxRetrySeconds = number("maxRetrySeconds", 300, 0.01, 86400);
  s.timeoutSeconds = number("timeoutSeconds", 15, 0.1, 300);
  if (!o.analyticsKey.empty()) s.apiKey = o.analyticsKey;
  s.url = !o.analyticsUrl.empty() ? o.analyticsUrl : engine::Prefs().GetString("uc.analytics.url");
  s.outboxFile = dataDir / "analytics.db";
  s.logFile = o.analyticsLog;
  // Copied before s is moved into the component below.
  const std::string fileKey = s.apiKey;
  auto& a = *rt.persistentScene().CreateObject("Analytics")->AddComponent<services::analytics::Analytics>(std::move(s));
  // Captured by value, since the callback may run after this function's locals are gone.
  a.SetCollectorSource([o, fileKey] {
    return ChooseCollector(o, services::config::RemoteConfigController::instance,
                           engine::Prefs().GetString("uc.analytics.url"), fileKey);
  });
  return a;
}

}  // namespace app
