#pragma once
// AudioControl: the gameplay scene's effects player. Plays the game's named one-shot effects on
// `fxSource` (overlapping), the gameplay music on `musicSource`, behind two saved switches:
// effects ("soundOn") and music ("musicOn"), both 1 by default. The switches of the settings
// HUD call TurnSound / TurnMusic; `syncToggles` (set by the scene builder) is how the switch
// widgets learn the stored state when the component is created — it runs with (soundOn,
// musicOn) at the point where the switches are set, before the music starts.
// One per scene: a later AudioControl replaces the earlier one as Instance. Every source and
// clip is a scene setting (not owned); a missing one makes its call end quietly. The music
// switch does not touch AudioManager's sources. The volume sliders do reach this component: its
// sources play at AudioManager's levels (music on musicSource, effects on the other two), taken
// when it is created and again whenever the levels change (SetLevels).
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "game/Links.h"

#include <functional>
#include <vector>

namespace game {

class AudioControl : public engine::Component, public ISoundFx {
 public:
  using Clip = engine::audio::ClipPtr;
  static inline AudioControl* Instance = nullptr;

  bool soundOn = true;
  bool musicOn = true;
  std::function<void(bool soundOn, bool musicOn)> syncToggles;  // scene: sets the two Switches
  engine::audio::AudioSource* musicSource = nullptr;
  engine::audio::AudioSource* fxSource = nullptr;
  engine::audio::AudioSource* playerSource = nullptr;  // optional; its object is active only while effects are on
  std::vector<Clip> digClips;
  std::vector<Clip> throwClips;
  Clip button, buy, door, alert, warning, Interact, Die, guardCall, toilet, dunk, winGuest, loseGuest, switchGuest,
      drink, sodaSpawn;
  std::vector<Clip> footstepClips;  // scene: the body's steps, played on playerSource

  void OnCreate() override;
  void OnDestroy() override;

  void PlayFx(const Clip& clip);
  void PlayButton() override { PlayFx(button); }
  void PlayBuy() override { PlayFx(buy); }
  void PlayDoor() override { PlayFx(door); }
  void PlayAlert() override { PlayFx(alert); }
  void PlayWarning() override { PlayFx(warning); }
  void PlayInteract() override { PlayFx(Interact); }
  void PlayDie() override { PlayFx(Die); }
  void PlayCallGuard() override { PlayFx(guardCall); }
  void PlayToilet() override { PlayFx(toilet); }
  void PlayDunk() override { PlayFx(dunk); }
  void PLayWinGuest() override { PlayFx(winGuest); }
  void PlayLoseGuest() override { PlayFx(loseGuest); }
  void PlaySwitchGuess() override { PlayFx(switchGuest); }
  void PLayDrink() override { PlayFx(drink); }
  void PlaySodaSpawn() override { PlayFx(sodaSpawn); }
  void PlayDig() override { PlayFx(PickOne(digClips)); }
  void PlayThrow() override { PlayFx(PickOne(throwClips)); }
  // Footstep `index` of footstepClips, on playerSource (on fxSource when there is none); only
  // while effects are on. An index outside the list plays nothing and is reported once.
  void PlayFootstep(int index) override;

  // The settings' levels (0..1): the music source at `music`, the effects and footsteps at `fx`.
  void SetLevels(float music, float fx);

  void TurnSound(bool isOn);
  void TurnMusic(bool isOn);

 private:
  Clip PickOne(const std::vector<Clip>& clips);
  void ApplyPlayerSource();
  void ApplyMusic();
  bool warnedFootstep_ = false;
};

}  // namespace game
