#pragma once
// The remote configuration, its start-up and the ad layer, added once to the persistent scene
// (they outlive every scene). The server address is `url` when given (the command line), else
// the saved "uc.config.url"; none leaves the built-in defaults of assets/data/remote_config.json.
#include "engine/core/Runtime.h"

#include <string>

namespace services {
class AdsManager;
namespace config {
class InitRemoteBrinAds;
}
}  // namespace services

namespace scenes {

services::config::InitRemoteBrinAds* AddRemoteConfig(engine::Runtime& rt, const std::string& url);
// The ad layer (the facade, its full-screen view, the banner and the native overlay) as object "AdsControl" of `scene`, given
// the house catalog and the built-in mediation and placement texts from the game's data.
services::AdsManager* AddAds(engine::Scene& scene);

}  // namespace scenes
