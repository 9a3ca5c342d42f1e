#pragma once
// AudioSource: a component that plays clips through the current AudioSystem.
//
// Play() starts `clip` from the beginning on the source's own voice (replacing what that voice
// played); PlayOneShot() starts a clip on an extra voice that overlaps everything else the
// source plays and cannot loop. Stop() silences all of them. `loop` and `clip` take effect at the
// next Play(); volume and mute change what is already playing. Volumes are clamped to 0..1.
// A source plays only while it is enabled and its object active in the hierarchy (it may be
// asked before its object's OnCreate, as sibling components do while a scene starts);
// deactivating or destroying the object stops it. isPlaying() is true while any of its voices
// plays, so it turns false on its own after a clip's length.
#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

#include <vector>

namespace engine::audio {

class AudioSource : public Component {
 public:
  ClipPtr clip;
  bool loop = false;

  float volume() const { return volume_; }
  void SetVolume(float v);
  bool mute() const { return mute_; }
  void SetMute(bool m);

  void Play();
  void PlayOneShot(const ClipPtr& shot, float volumeScale = 1.f);
  void Stop();
  bool isPlaying() const;

  void OnDisable() override { Stop(); }

 private:
  bool CanPlay() const;
  float Effective(float scale) const { return mute_ ? 0.f : volume_ * scale; }
  void Apply();

  struct Shot {
    VoiceId voice = 0;
    float scale = 1;
  };
  float volume_ = 1;
  bool mute_ = false;
  VoiceId main_ = 0;
  std::vector<Shot> shots_;
};

}  // namespace engine::audio
