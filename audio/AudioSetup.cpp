/*
 * Wires clips and sources into a scene's audio components. BuildAudio reuses the AudioManager that
 * is already registered or creates one, then in both cases builds a new AudioControl with its
 * sources and fills its clips from the bank. The overload without a bank goes through SoundBank,
 * which may first have to generate the whole set.
 */
#include "audio/AudioSetup.h"

#include "engine/audio/AudioSource.h"

namespace game {

void AssignClips(AudioControl& ac, const engine::audio::ClipBank& bank) {
  ac.digClips = {bank.Get("dig1"), bank.Get("dig2"), bank.Get("dig3")};
  ac.throwClips = {bank.Get("throw1"), bank.Get("throw2")};
  ac.button = bank.Get("button");
  ac.buy = bank.Get("buy");
  ac.door = bank.Get("door");
  ac.alert = bank.Get("alert");
  ac.warning = bank.Get("warning");
  ac.Interact = bank.Get("interact");
  ac.Die = bank.Get("die");
  ac.guardCall = bank.Get("guardCall");
  ac.toilet = bank.Get("toilet");
  ac.dunk = bank.Get("dunk");
  ac.winGuest = bank.Get("winGuest");
  ac.loseGuest = bank.Get("loseGuest");
  ac.switchGuest = bank.Get("switchGuest");
  ac.drink = bank.Get("drink");
  ac.sodaSpawn = bank.Get("sodaSpawn");
  ac.footstepClips = {bank.Get("step1"), bank.Get("step2")};
}

void AssignSounds(AudioManager& am, const engine::audio::ClipBank& bank) {
  am.musicSounds = {AudioManager::Sound{"BG1", bank.Get("BG1"), 1.f, true}};
  am.sfxSounds = {AudioManager::Sound{"click", bank.Get("click"), 1.f, false}};
}

AudioObjects BuildAudio(engine::Scene& scene, const engine::audio::ClipBank& bank, engine::GameObject* player) {
  AudioObjects out;
  // One that came with an earlier scene (a menu's) outlives it and is the one to use: a second
  // would destroy itself, and the links bound to it would go empty with it.
  if (AudioManager::Instance) {
    out.manager = AudioManager::Instance;
  } else {
    // The component is added first and its lists are filled after, which works only while OnCreate
    // has not run yet, since that method reads the lists to make the sources.
    out.manager = scene.CreateObject("AudioManager")->AddComponent<AudioManager>();
    AssignSounds(*out.manager, bank);
    // Only the click is left, so the PlayMusic("BG1") in Start finds no entry and does nothing.
    out.manager->musicSounds.clear();
  }

  engine::GameObject* root = scene.CreateObject("AudioControl");
  auto* music = scene.CreateObject("MusicSource", root)->AddComponent<engine::audio::AudioSource>();
  music->clip = bank.Get("BG1");
  music->loop = true;
  auto* fx = scene.CreateObject("FxSource", root)->AddComponent<engine::audio::AudioSource>();
  out.control = root->AddComponent<AudioControl>();
  out.control->musicSource = music;
  out.control->fxSource = fx;
  // Without a player no footstep source is made, and playerSource stays as AudioControl
  // initialised it.
  if (player) {
    auto* ps = scene.CreateObject("PlayerAudio", player)->AddComponent<engine::audio::AudioSource>();
    out.control->playerSource = ps;
  }
  AssignClips(*out.control, bank);
  return out;
}

AudioObjects BuildAudio(engine::Scene& scene, engine::GameObject* player) {
  return BuildAudio(scene, SoundBank(), player);
}

}  // namespace game
