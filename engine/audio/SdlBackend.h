#pragma once
// The SDL2_mixer backend. Clips become mixer chunks the first time they play (through an
// in-memory WAV, so the mixer converts them to the device's format) and stay cached, holding
// their clip, until the backend closes. Channels are allocated on demand: when every channel is
// busy the count doubles, up to kMaxChannels. Only AudioSystem creates it.
#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace engine::audio {

class SdlBackend final : public AudioBackend {
 public:
  static constexpr int kMaxChannels = 256;
  // Initialises SDL's audio and opens the device; null with *error set to SDL's reason.
  static std::unique_ptr<SdlBackend> Open(std::string* error);
  ~SdlBackend() override;

  const char* name() const override { return "sdl2_mixer"; }
  VoiceId Play(const ClipPtr& clip, float volume, bool loop, double now) override;
  void Stop(VoiceId v) override;
  void SetVolume(VoiceId v, float volume) override;
  bool IsPlaying(VoiceId v, double now) const override;
  void Update(double now) override;

 private:
  SdlBackend() = default;
  Mix_Chunk* ChunkFor(const ClipPtr& clip);
  int ChannelOf(VoiceId v) const;

  struct Cached {
    ClipPtr clip;
    Mix_Chunk* chunk = nullptr;
  };
  std::unordered_map<const AudioClip*, Cached> chunks_;
  std::vector<VoiceId> channelVoice_;  // the voice each channel plays, 0 when free
  uint64_t serial_ = 1;
};

}  // namespace engine::audio
