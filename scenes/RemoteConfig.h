#pragma once
// The remote configuration, its start-up and the ad layer, added once to the persistent scene
// (they outlive every scene). The server address is `url` when given (the command line), else
// the saved "uc.config.url"; none leaves the built-in defaults of assets/data/remote_config.json.
#include "engine/core/Runtime.h"

#include <string>

namespace services::config {
class InitRemoteBrinAds;
}

namespace scenes {

services::config::InitRemoteBrinAds* AddRemoteConfig(engine::Runtime& rt, const std::string& url);

}  // namespace scenes
