#pragma once
// AudioSystem: the sound of a run. It owns the backend (SDL2_mixer, or the silent null backend
// when headless or when no device opens) and the ClipBank of the run's clips. While it exists,
// AudioSystem::current() reaches it; AudioSources find it there, so it must be created before
// the scenes play anything and outlive them (create it next to the Runtime, add it with
// Runtime::AddSystem). Without an AudioSystem, sources stay silent and report nothing playing.
//
// A device that cannot be opened is never fatal: one warning line
// "audio: no sound device (<reason>); continuing without sound" and the null backend takes over.
// SDL's audio is initialised only when not headless. Main thread only.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/NullBackend.h"
#include "engine/core/Runtime.h"

#include <memory>

namespace engine::audio {

class AudioSystem final : public FrameSystem {
 public:
  explicit AudioSystem(bool headless);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem* current() { return current_; }

  ClipBank& bank() { return bank_; }
  AudioBackend& backend() { return *backend_; }
  // The silent backend's record of plays; null when a real device plays.
  NullBackend* recorder() { return null_; }
  bool silent() const { return null_ != nullptr; }
  // Puts `next` in place of the backend and hands back the one it replaces. A test double that
  // stands in front of the backend keeps the old one and passes every call on, so voices already
  // playing go on and recorder() still reads the silent backend's record.
  std::unique_ptr<AudioBackend> SwapBackend(std::unique_ptr<AudioBackend> next);

  // The clock voices run on: the current Runtime's unscaled time (0 before there is one).
  double now() const;

  void OnPhase(FramePhase p, Runtime& rt) override;

 private:
  static inline AudioSystem* current_ = nullptr;
  AudioSystem* previous_ = nullptr;
  ClipBank bank_;
  std::unique_ptr<AudioBackend> backend_;
  NullBackend* null_ = nullptr;
};

}  // namespace engine::audio
