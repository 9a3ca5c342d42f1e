#pragma once
// The start-up of the remote configuration and the ad layer, as the loading screen runs it:
// fetch (or give up on) the configuration, start the ad layer with its values, then wait up to
// ten seconds of real time for the first app-open ad when the configuration asks for one.
#include "engine/core/Component.h"
#include "engine/core/Link.h"
#include "engine/core/Routine.h"
#include "game/Links.h"

namespace services {
class IAdsControl;
class IAdsManager;
}

namespace services::config {

class RemoteConfigController;

class InitRemoteBrinAds : public engine::Component, public game::IRemoteStartup {
 public:
  static constexpr float kOpenAdWaitSeconds = 10;

  engine::Link<RemoteConfigController> remoteConfigController{this, "remoteConfigController"};
  engine::Link<IAdsControl> adsControl{this, "adsControl"};
  engine::Link<IAdsManager> adsManager{this, "adsManager"};
  bool isWaitLoadOpenAds = false;  // not used
  bool isInitRemote = false;
  bool isInitAds = false;
  bool isLoadedDone = false;
  bool isInit = false;

  bool IsInitRemote() const { return isInitRemote; }
  bool IsInitAds() const { return isInitAds; }

  void Start() override;
  void Init() override;
  bool IsLoadedDone() const override { return isLoadedDone; }
  int IsShowChooseMode() const override;
  int IsShowFirstOA() const override;
  int FirstSessionOA() const override;

 private:
  engine::Routine Run();
  bool running_ = false;
};

}  // namespace services::config
