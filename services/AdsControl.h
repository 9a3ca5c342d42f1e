#pragma once
// What the start-up and the remote configuration ask of the ad layer: the controller that
// chooses and starts the networks from the mediation text, and the manager of the placement
// table. The ad layer implements them (AdsManager); both live in the
// persistent scene, since ads outlast every scene.
#include <string>

namespace services {

class IAdsControl {
 public:
  virtual ~IAdsControl() = default;
  // Parses the configuration's mediation text (falling back to the stored or built-in one) and
  // starts the networks it names.
  virtual void Init() = 0;
  // A later fetch brought a new mediation text: parse it and hand the ids and tiers on.
  virtual void ReInitAllData(const std::string& mediationText) = 0;
  // Back in the foreground after a good fetch: restart any network whose start failed.
  virtual void CheckOnPause() = 0;
  // The first app-open ad has loaded or failed (at once when there is no mediation model).
  virtual bool IsLoadOpenAdsDone() const = 0;
};

class IAdsManager {
 public:
  virtual ~IAdsManager() = default;
  virtual void InitDataStructAds(const std::string& placementText) = 0;
};

}  // namespace services
