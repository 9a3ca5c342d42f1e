#pragma once
#include "engine/core/Runtime.h"

#include <nlohmann/json_fwd.hpp>

namespace app {

// The one-line state report of --summary and of {"summary":true}. Member names are stable:
// scripts and tests read them.
nlohmann::json BuildSummary(const engine::Runtime& rt, double seconds);

}  // namespace app
