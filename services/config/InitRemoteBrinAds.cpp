#include "services/config/InitRemoteBrinAds.h"

#include "engine/core/LinkTarget.h"
#include "engine/core/Log.h"
#include "services/AdsControl.h"
#include "services/config/RemoteConfigController.h"

UC_LINK_TARGET(services::config::InitRemoteBrinAds)

namespace services::config {

void InitRemoteBrinAds::Start() {
  isInit = true;
  // An Init that came before the first frame has already moved these on.
  if (!running_ && !isLoadedDone) isInitRemote = isInitAds = false;
}

void InitRemoteBrinAds::Init() {
  // A loading screen may ask for the start-up the program already ran: it is done once.
  if (running_ || isLoadedDone) {
    engine::log::Info("start-up: already {}; the first one stands", running_ ? "running" : "done");
    return;
  }
  if (!remoteConfigController) {
    engine::log::Error("start-up: no remote configuration in the scene; going on with no ads");
    isLoadedDone = true;
    return;
  }
  running_ = true;
  StartRoutine(Run());
}

engine::Routine InitRemoteBrinAds::Run() {
  RemoteConfigController& remote = *remoteConfigController;
  remote.Init();
  // No time limit of its own: the fetch's timeout bounds it.
  if (!remote.CheckInit()) co_await engine::Until{[this] { return !remoteConfigController || remoteConfigController->CheckInit(); }};
  isInitRemote = true;
  engine::log::Debug("2");
  if (adsControl) adsControl->Init();
  if (adsManager && remoteConfigController) adsManager->InitDataStructAds(remoteConfigController->dataAdsConfig);
  isInitAds = true;
  if (IsShowFirstOA() == 1) {
    float waited = 0;
    while (adsControl && !adsControl->IsLoadOpenAdsDone() && waited < kOpenAdWaitSeconds) {
      co_await engine::NextFrame{};
      waited += time().unscaledDeltaTime;
    }
  }
  isLoadedDone = true;
  running_ = false;
}

int InitRemoteBrinAds::IsShowChooseMode() const {
  return remoteConfigController ? remoteConfigController->isShowChooseMode : 0;
}
int InitRemoteBrinAds::IsShowFirstOA() const { return remoteConfigController ? remoteConfigController->isShowFirstOA : 0; }
int InitRemoteBrinAds::FirstSessionOA() const {
  return remoteConfigController ? remoteConfigController->firstSessionOA : 0;
}

}  // namespace services::config
