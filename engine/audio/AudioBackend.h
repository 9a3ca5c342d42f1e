#pragma once
// The seam between sources and a sound device. A backend plays clips on voices; a voice id names
// one playing instance and is never reused, so a stale id simply finds nothing. Calls come from
// the main thread only, with `now` the run's unscaled time in seconds.
#include "engine/audio/AudioClip.h"

#include <cstdint>

namespace engine::audio {

using VoiceId = uint64_t;  // 0: no voice

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // Starts `clip` at `volume` (0..1); returns 0 when it cannot play.
  virtual VoiceId Play(const ClipPtr& clip, float volume, bool loop, double now) = 0;
  virtual void Stop(VoiceId v) = 0;
  virtual void SetVolume(VoiceId v, float volume) = 0;
  virtual bool IsPlaying(VoiceId v, double now) const = 0;
  // Once a frame: forget voices that have ended.
  virtual void Update(double /*now*/) {}
};

}  // namespace engine::audio
