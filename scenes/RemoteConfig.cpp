#include "scenes/RemoteConfig.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefStore.h"
#include "scenes/SceneData.h"
#include "services/NoAds.h"
#include "services/config/InitRemoteBrinAds.h"
#include "services/config/RemoteConfigController.h"

namespace scenes {

services::config::InitRemoteBrinAds* AddRemoteConfig(engine::Runtime& rt, const std::string& url) {
  using services::config::RemoteConfigController;
  engine::Scene& scene = rt.persistentScene();
  // The ad layer first, so the configuration's links find it as they are added.
  scene.CreateObject("AdsControl")->AddComponent<services::NoAds>();
  auto* remote = scene.CreateObject("RemoteConfigController")->AddComponent<RemoteConfigController>();
  remote->SetDefaults(LoadData("remote_config.json"));
  remote->url = url.empty() ? engine::Prefs().GetString(RemoteConfigController::kUrlKey) : url;
  return scene.CreateObject("InitRemoteBrinAds")->AddComponent<services::config::InitRemoteBrinAds>();
}

}  // namespace scenes
