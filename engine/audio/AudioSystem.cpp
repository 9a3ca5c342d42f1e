/*
 * Chooses the sound backend, makes this system the current one that sources look up, and gives
 * them the run's unscaled time. The constructor remembers the system that was current and the
 * destructor puts it back, so nested systems should end in reverse order of creation.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/SdlBackend.h"
#include "engine/core/Log.h"

#include <utility>

namespace engine::audio {

AudioSystem::AudioSystem(bool headless) : previous_(current_) {
  if (!headless) {
    std::string error;
    backend_ = SdlBackend::Open(&error);
    if (!backend_) log::Warn("audio: no sound device ({}); continuing without sound", error);
  }
  // Covers both a headless run and a failed open, so backend_ is set from here on.
  if (!backend_) {
    auto n = std::make_unique<NullBackend>();
    null_ = n.get();
    backend_ = std::move(n);
  }
  current_ = this;
}

AudioSystem::~AudioSystem() {
  // A run that lets its sound go before its Runtime must not leave the frame a dead system.
  if (Runtime* rt = Runtime::current()) rt->RemoveSystem(this);
  // A system that is no longer current leaves current_ alone.
  if (current_ == this) current_ = previous_;
}

std::unique_ptr<AudioBackend> AudioSystem::SwapBackend(std::unique_ptr<AudioBackend> next) {
  if (!next) {
    log::Error("audio: SwapBackend without a backend; the current one stays");
    return nullptr;
  }
  // Ownership of the old backend passes to the caller.
  return std::exchange(backend_, std::move(next));
}

double AudioSystem::now() const {
  Runtime* rt = Runtime::current();
  return rt ? rt->time.unscaledTime : 0.0;
}

void AudioSystem::OnPhase(FramePhase p, Runtime& rt) {
  if (p == FramePhase::Late) backend_->Update(rt.time.unscaledTime);
}

}  // namespace engine::audio
