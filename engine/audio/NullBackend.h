#pragma once
// The silent backend: no device, but the same play state and timing as a real one (a clip stops
// being played after its length of run time; a loop plays until stopped), and a record of every
// play so tests and headless runs can see which sounds the game made.
#include "engine/audio/AudioBackend.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine::audio {

struct PlayRecord {
  std::string clip;  // the clip's name
  float volume = 0;  // the volume it started at (0 while muted)
  bool loop = false;
  double time = 0;   // run time (unscaled seconds) when it started
  VoiceId voice = 0;
};

class NullBackend final : public AudioBackend {
 public:
  // The record keeps the latest plays; past this many the oldest half is dropped, so a long
  // headless run does not grow without end. A game day makes over a thousand plays (footsteps
  // mostly): at 20,000 the record went on filling for about two weeks of play, the one thing in
  // a headless run whose memory grew from day to day; a test needs far fewer.
  static constexpr size_t kMaxRecords = 4096;

  const char* name() const override { return "null"; }
  VoiceId Play(const ClipPtr& clip, float volume, bool loop, double now) override;
  void Stop(VoiceId v) override;
  void SetVolume(VoiceId v, float volume) override;
  bool IsPlaying(VoiceId v, double now) const override;
  void Update(double now) override;

  const std::vector<PlayRecord>& played() const { return played_; }
  void ClearRecord() { played_.clear(); }
  // How many records name `clip`.
  int CountOf(std::string_view clip) const;
  // The current volume of a live voice, -1 if it is not playing.
  float VolumeOf(VoiceId v) const;
  size_t liveVoices() const { return voices_.size(); }

 private:
  struct Voice {
    double end = 0;
    float volume = 0;
    bool loop = false;
  };
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<PlayRecord> played_;
  // Process-wide, so a voice id kept from an earlier system never names a voice of this one.
  static inline VoiceId next_ = 1;
};

}  // namespace engine::audio
