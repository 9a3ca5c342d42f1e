#include "engine/audio/SdlBackend.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>

namespace engine::audio {
namespace {

// The channel sits in the low bits of a voice id, a serial above it keeps ids unique.
constexpr int kChannelBits = 16;
int VolumeToMix(float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

// While SDL probes its drivers, the sound libraries under it (ALSA above all) print their own
// complaints straight to standard error; with no device that is a screenful for what we report
// in one line from SDL_GetError. Standard error is parked on /dev/null for that moment only.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Open(std::string* error) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    *error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlBackend> b(new SdlBackend());
  b->channelVoice_.assign(size_t(Mix_AllocateChannels(16)), 0);
  return b;
}

SdlBackend::~SdlBackend() {
  Mix_HaltChannel(-1);
  for (auto& [k, c] : chunks_) Mix_FreeChunk(c.chunk);
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlBackend::ChunkFor(const ClipPtr& clip) {
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
  auto wav = EncodeWav(*clip);
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
  if (!chunk) {
    log::Warn("audio: cannot load clip '{}' into the mixer ({})", clip->name, Mix_GetError());
    return nullptr;
  }
  chunks_[clip.get()] = Cached{clip, chunk};
  return chunk;
}

VoiceId SdlBackend::Play(const ClipPtr& clip, float volume, bool loop, double) {
  if (!clip || clip->samples.empty()) return 0;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return 0;
  // The volume is set before the channel starts: set after, the mixer thread may already have
  // mixed the first chunk at the channel's previous volume.
  int ch = Mix_GroupAvailable(-1);
  if (ch < 0 && int(channelVoice_.size()) < kMaxChannels) {
    int n = std::min(kMaxChannels, int(channelVoice_.size()) * 2);
    channelVoice_.resize(size_t(Mix_AllocateChannels(n)), 0);
    ch = Mix_GroupAvailable(-1);
  }
  if (ch < 0 || ch >= int(channelVoice_.size())) return 0;  // all channels busy: this sound is dropped
  Mix_Volume(ch, VolumeToMix(volume));
  if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) != ch) return 0;
  VoiceId id = (serial_++ << kChannelBits) | VoiceId(ch);
  channelVoice_[size_t(ch)] = id;
  return id;
}

int SdlBackend::ChannelOf(VoiceId v) const {
  if (v == 0) return -1;
  int ch = int(v & ((VoiceId(1) << kChannelBits) - 1));
  return ch < int(channelVoice_.size()) && channelVoice_[size_t(ch)] == v ? ch : -1;
}

void SdlBackend::Stop(VoiceId v) {
  if (int ch = ChannelOf(v); ch >= 0) {
    Mix_HaltChannel(ch);
    channelVoice_[size_t(ch)] = 0;
  }
}

void SdlBackend::SetVolume(VoiceId v, float volume) {
  if (int ch = ChannelOf(v); ch >= 0) Mix_Volume(ch, VolumeToMix(volume));
}

bool SdlBackend::IsPlaying(VoiceId v, double) const {
  int ch = ChannelOf(v);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlBackend::Update(double) {
  for (size_t ch = 0; ch < channelVoice_.size(); ++ch)
    if (channelVoice_[ch] && !Mix_Playing(int(ch))) channelVoice_[ch] = 0;
}

}  // namespace engine::audio
