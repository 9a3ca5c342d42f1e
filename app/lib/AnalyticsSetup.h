#pragma once
// The analytics service in the persistent scene, set up from assets/data/analytics.json (the
// project key, the bound, the batch size and the delays) and the program's options. Called
// before the first scene loads, so its links bind.
#include "app/lib/Options.h"
#include "engine/core/Runtime.h"
#include "services/analytics/Analytics.h"

#include <filesystem>
#include <string>

namespace services::config {
class RemoteConfigController;
}

namespace app {

// The collector: --analytics-url, else the remote configuration's "analytics_url", else the
// saved key "uc.analytics.url". The project key: --analytics-key, else the configuration's
// "analytics_key", else the data file's. While the configuration is fetching, a choice that
// waits on it is not ready.
services::analytics::CollectorAddress ChooseCollector(const Options& o, const services::config::RemoteConfigController* config,
                                                      const std::string& savedUrl, const std::string& fileKey);

services::analytics::Analytics& AddAnalytics(engine::Runtime& rt, const Options& o, const std::filesystem::path& dataDir);

}  // namespace app
