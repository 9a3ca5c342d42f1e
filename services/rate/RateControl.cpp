/*
 * Ends each review request at the store page: RateAndReview forces InitReview, which calls
 * DirectlyOpen, and the completion follows.
 */
#include "services/rate/RateControl.h"

#include "engine/core/LinkTarget.h"
#include "engine/core/Log.h"
#include "engine/platform/OpenUrl.h"

UC_LINK_TARGET(services::RateControl)

namespace services {

RateControl* RateControl::Instance = nullptr;

void RateControl::OnCreate() { Instance = this; }

void RateControl::OnDestroy() {
  // If a newer component has taken Instance in its OnCreate, destroying the older one leaves it in
  // place.
  if (Instance == this) Instance = nullptr;
}

void RateControl::InitReview(bool force) {
  if (force) DirectlyOpen();
}

void RateControl::RateAndReview(std::function<void()> action) {
  engine::log::Info("rating: no in-app review on the desktop; the store page opens");
  InitReview(true);
  // Calling an empty std::function would throw.
  if (action) action();
}

void RateControl::DirectlyOpen() {
  if (storeAddress.empty()) {
    engine::log::Error("rating: no store address (storeAddress in boot.json); nothing opened");
    return;
  }
  if (open)
    open(storeAddress);
  else
    engine::platform::OpenURL(storeAddress);
}

}  // namespace services
