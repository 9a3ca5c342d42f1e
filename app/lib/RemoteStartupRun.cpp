/*
 * Runs frames in a blocking loop until the startup object reports it is done or the time limit
 * passes. Either way the caller just continues, as no result is returned.
 */
#include "app/lib/RemoteStartupRun.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace app {

void RunRemoteStartup(engine::Runtime& rt, game::IRemoteStartup& startup) {
  using Clock = std::chrono::steady_clock;
  // Past the request's timeout and the app-open wait together: only a fault gets here.
  constexpr double kGiveUpSeconds = 15;
  startup.Init();
  const auto begin = Clock::now();
  auto last = begin;
  while (!startup.IsLoadedDone()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto now = Clock::now();
    if (std::chrono::duration<double>(now - begin).count() > kGiveUpSeconds) {
      engine::log::Error("start-up: the remote configuration did not settle in {:.0f} s; going on", kGiveUpSeconds);
      return;
    }
    // The step is real time, capped: a 0.4 s stall reaches the frame as 0.1 s.
    rt.Frame(std::min(0.1f, std::chrono::duration<float>(now - last).count()));
    last = now;
  }
}

}  // namespace app
