#include "scenes/RemoteConfig.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefStore.h"
#include "scenes/SceneData.h"
#include "services/AdView.h"
#include "services/AdsManager.h"
#include "services/BannerView.h"
#include "services/NativeOverlay.h"
#include "services/config/InitRemoteBrinAds.h"
#include "services/config/RemoteConfigController.h"

namespace scenes {
namespace {

// A configuration value as the configuration hands it on: a string as it is, a model as its JSON.
std::string TextOf(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.is_null() ? std::string() : v.dump();
}

}  // namespace

services::AdsManager* AddAds(engine::Scene& scene) {
  auto* o = scene.CreateObject("AdsControl");
  o->AddComponent<services::AdView>();
  o->AddComponent<services::BannerView>();
  o->AddComponent<services::NativeOverlay>();
  auto* ads = o->AddComponent<services::AdsManager>();
  const nlohmann::json defaults = LoadData("remote_config.json");
  ads->catalogText = LoadData("house_ads.json").dump();
  ads->defaultMediation = TextOf(defaults.value("my_mediation", nlohmann::json()));
  ads->defaultPlacements = TextOf(defaults.value("dataAdsConfig", nlohmann::json()));
  return ads;
}

services::config::InitRemoteBrinAds* AddRemoteConfig(engine::Runtime& rt, const std::string& url) {
  using services::config::RemoteConfigController;
  engine::Scene& scene = rt.persistentScene();
  // The ad layer first, so the configuration's links find it as they are added.
  AddAds(scene);
  auto* remote = scene.CreateObject("RemoteConfigController")->AddComponent<RemoteConfigController>();
  remote->SetDefaults(LoadData("remote_config.json"));
  remote->url = url.empty() ? engine::Prefs().GetString(RemoteConfigController::kUrlKey) : url;
  return scene.CreateObject("InitRemoteBrinAds")->AddComponent<services::config::InitRemoteBrinAds>();
}

}  // namespace scenes
