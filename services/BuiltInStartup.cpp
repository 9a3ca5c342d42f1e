/*
 * Finishes the start-up at once: Init logs the three scene values and sets the flag that
 * IsLoadedDone returns.
 */
#include "services/BuiltInStartup.h"

#include "engine/core/Log.h"

namespace services {

void BuiltInStartup::Init() {
  engine::log::Info(
      "start-up: no remote configuration in this build; built-in values (choose mode {}, first app-open ad {}, "
      "first session {})",
      isShowChooseMode, isShowFirstOA, firstSessionOA);
  done_ = true;
}

}  // namespace services
