#pragma once
// RecordingAudioBackend: a test double in front of a run's audio backend. Every call passes on to
// the backend it replaced (so timing and live voices are the real ones) and every clip that
// reached the backend is recorded, which lets a scene test check that an interaction's sound was
// really played and not only asked for. Install it once the engine systems exist (after each
// SceneHarness::Start or Restart, which make new ones); the AudioSystem owns it from then on.
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class RecordingAudioBackend final : public engine::audio::AudioBackend {
 public:
  struct Played {
    std::string clip;  // the clip's name
    float volume = 0;  // as it started, or as it was last set while playing
    bool loop = false;
    double time = 0;   // the run's unscaled time it started at
    engine::audio::VoiceId voice = 0;  // 0: the backend could not play it
  };

  static RecordingAudioBackend& Install(engine::audio::AudioSystem& audio) {
    auto owned = std::unique_ptr<RecordingAudioBackend>(new RecordingAudioBackend);
    RecordingAudioBackend& rec = *owned;
    rec.inner_ = audio.SwapBackend(std::move(owned));
    return rec;
  }

  const std::vector<Played>& plays() const { return plays_; }
  const std::vector<engine::audio::VoiceId>& stops() const { return stops_; }
  // The latest play of `clip`, or null.
  const Played* Last(std::string_view clip) const {
    auto it = std::find_if(plays_.rbegin(), plays_.rend(), [&](const Played& p) { return p.clip == clip; });
    return it == plays_.rend() ? nullptr : &*it;
  }
  int CountOf(std::string_view clip) const {
    return int(std::count_if(plays_.begin(), plays_.end(), [&](const Played& p) { return p.clip == clip; }));
  }
  void Clear() {
    plays_.clear();
    stops_.clear();
  }

  const char* name() const override { return inner_->name(); }
  engine::audio::VoiceId Play(const engine::audio::ClipPtr& clip, float volume, bool loop, double now) override {
    const engine::audio::VoiceId v = inner_->Play(clip, volume, loop, now);
    plays_.push_back({clip ? clip->name : std::string(), volume, loop, now, v});
    return v;
  }
  void Stop(engine::audio::VoiceId v) override {
    stops_.push_back(v);
    inner_->Stop(v);
  }
  void SetVolume(engine::audio::VoiceId v, float volume) override {
    for (Played& p : plays_)
      if (p.voice == v) p.volume = volume;
    inner_->SetVolume(v, volume);
  }
  bool IsPlaying(engine::audio::VoiceId v, double now) const override { return inner_->IsPlaying(v, now); }
  void Update(double now) override { inner_->Update(now); }

 private:
  RecordingAudioBackend() = default;
  std::unique_ptr<engine::audio::AudioBackend> inner_;
  std::vector<Played> plays_;
  std::vector<engine::audio::VoiceId> stops_;
};

}  // namespace testing_support
