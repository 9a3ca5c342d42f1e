#pragma once
// The store review after a rating, kept across scene changes (it sits in the persistent scene).
// The desktop has no in-app review, so every review ends at the store page: `storeAddress`
// (boot.json) opened once in the desktop's handler, then the pop-up's completion. An empty
// address is an error line and nothing opens; the completion runs in every case.
#include "engine/core/Component.h"
#include "game/Links.h"

#include <functional>
#include <string>
#include <string_view>

namespace services {

class RateControl : public engine::Component, public game::IStoreReview {
 public:
  static RateControl* Instance;

  std::string storeAddress;                                  // data: boot.json's storeAddress
  std::function<bool(std::string_view)> open;                // empty: engine::platform::OpenURL

  void OnCreate() override;
  void OnDestroy() override;
  // Prepares a review request; there is none to prepare here, so a forced one opens the store.
  void InitReview(bool force);
  void RateAndReview(std::function<void()> action) override;
  void DirectlyOpen();
};

}  // namespace services
