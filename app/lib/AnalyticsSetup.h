#pragma once
// The analytics service in the persistent scene, set up from assets/data/analytics.json (the
// project key, the bound, the batch size and the delays) and the program's options: the
// collector from --analytics-url, else the saved key "uc.analytics.url"; the project key from
// --analytics-key, else the data file. Called before the first scene loads, so its links bind.
#include "app/lib/Options.h"
#include "engine/core/Runtime.h"
#include "services/analytics/Analytics.h"

#include <filesystem>

namespace app {

services::analytics::Analytics& AddAnalytics(engine::Runtime& rt, const Options& o, const std::filesystem::path& dataDir);

}  // namespace app
