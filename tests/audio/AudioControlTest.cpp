/*
 * Drives AudioControl in a headless world and judges it by what the silent backend recorded as
 * played and by what the preference store holds. Start builds the scene and must run before
 * anything else in a test. A test then calls the control and reads the record, often cleared first
 * so that the music's own start does not count. To check saved switches, a test calls Restart and
 * then Start again, which tears the scene down and builds a new one over the same data directory.
 */
#include "audio/AudioControl.h"

#include "audio/AudioTestScene.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using game::AudioControl;
using testing_support::AudioWorld;

// The raw pointers here point into the current Runtime. They dangle after w.Restart() and are good
// again once Start has run.
class AudioControlTest : public ::testing::Test {
 protected:
  // The gameplay wiring: AudioControl with its sources, and a player carrying the player source.
  void Start() {
    // Drops the reports of an earlier start, so a test that restarts sees only what the new scene
    // reported.
    synced.clear();
    w.Run([this](engine::Scene& s) {
      player = s.CreateObject("Player");
      objs = game::BuildAudio(s, w.bank, player);
      // Set while the scene is being built, because the stored switch states are reported during
      // start-up; a callback set after Run would miss that report.
      objs.control->syncToggles = [this](bool fx, bool music) { synced.push_back({fx, music}); };
    });
    ac = AudioControl::Instance;
    ASSERT_EQ(ac, objs.control);
  }
  bool PlayerSourceActive() { return ac->playerSource->gameObject()->activeInHierarchy(); }

  AudioWorld w;
  engine::GameObject* player = nullptr;
  game::AudioObjects objs;
  AudioControl* ac = nullptr;
  std::vector<std::pair<bool, bool>> synced;
};

TEST_F(AudioControlTest, EachNamedEffectPlaysItsClipOnTheEffectsSource) {
  Start();
  w.rec().ClearRecord();  // the music
  // Pairs of method and expected clip name. No frame runs during the loop, so none of the
  // half-second clips can end: 15 effects plus the music leave 16 live voices.
  const std::pair<void (AudioControl::*)(), const char*> table[] = {
      {&AudioControl::PlayButton, "button"},     {&AudioControl::PlayBuy, "buy"},
      {&AudioControl::PlayDoor, "door"},         {&AudioControl::PlayAlert, "alert"},
      {&AudioControl::PlayWarning, "warning"},   {&AudioControl::PlayInteract, "interact"},
      {&AudioControl::PlayDie, "die"},           {&AudioControl::PlayCallGuard, "guardCall"},
      {&AudioControl::PlayToilet, "toilet"},     {&AudioControl::PlayDunk, "dunk"},
      {&AudioControl::PLayWinGuest, "winGuest"}, {&AudioControl::PlayLoseGuest, "loseGuest"},
      {&AudioControl::PlaySwitchGuess, "switchGuest"}, {&AudioControl::PLayDrink, "drink"},
      {&AudioControl::PlaySodaSpawn, "sodaSpawn"},
  };
  for (auto [op, clip] : table) {
    (ac->*op)();
    ASSERT_FALSE(w.rec().played().empty());
    EXPECT_EQ(w.rec().played().back().clip, clip);
  }
  EXPECT_EQ(w.rec().played().size(), std::size(table));
  EXPECT_TRUE(ac->fxSource->isPlaying());
  EXPECT_EQ(w.rec().liveVoices(), std::size(table) + 1) << "one-shots overlap (and the music goes on)";

  game::ISoundFx* fx = ac;  // how the flow layer reaches it
  fx->PlayAlert();
  EXPECT_EQ(w.rec().played().back().clip, "alert");
}

TEST_F(AudioControlTest, DigAndThrowDrawEveryClipOfTheirListAndAListOfOneAlwaysPlaysIt) {
  Start();
  w.rec().ClearRecord();
  // The bound of 15 is loose on purpose: an even draw gives about 67 of 200 for each dig clip and
  // 50 of 100 for each throw clip, so chance alone hardly fails it.
  for (int i = 0; i < 200; ++i) ac->PlayDig();
  for (int i = 0; i < 100; ++i) ac->PlayThrow();
  std::map<std::string, int> n;
  for (auto& r : w.rec().played()) ++n[r.clip];
  for (const char* c : {"dig1", "dig2", "dig3", "throw1", "throw2"}) EXPECT_GT(n[c], 15) << c;
  EXPECT_EQ(n["dig1"] + n["dig2"] + n["dig3"], 200);

  ac->digClips = {w.bank.Get("wallCrack")};
  w.rec().ClearRecord();
  for (int i = 0; i < 5; ++i) ac->PlayDig();
  EXPECT_EQ(w.rec().CountOf("wallCrack"), 5);
  ac->throwClips.clear();
  // The record still holds the five digs from above, so a size of 5 afterwards means this call
  // added nothing.
  ac->PlayThrow();
  EXPECT_EQ(w.rec().played().size(), 5u) << "an empty list plays nothing";
}

TEST_F(AudioControlTest, EffectsSwitchedOffStaySilentAndStayOffAfterARestart) {
  Start();
  EXPECT_TRUE(ac->soundOn);
  EXPECT_TRUE(PlayerSourceActive());
  ac->TurnSound(false);
  EXPECT_FALSE(PlayerSourceActive());
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(w.store->GetInt("soundOn", -1), 0);
  w.rec().ClearRecord();
  ac->PlayButton();
  ac->PlayDig();
  // A clip handed in directly obeys the switch just like the named effects.
  ac->PlayFx(w.bank.Get("door"));
  EXPECT_TRUE(w.rec().played().empty());

  w.Restart();
  Start();
  EXPECT_FALSE(ac->soundOn);
  EXPECT_TRUE(ac->musicOn);
  EXPECT_FALSE(PlayerSourceActive());
  // Exactly one report per start, with effects first and music second in the pair.
  ASSERT_EQ(synced.size(), 1u);
  EXPECT_EQ(synced[0], std::make_pair(false, true)) << "the switches are told the stored state";
  w.rec().ClearRecord();
  ac->PlayAlert();
  EXPECT_TRUE(w.rec().played().empty());

  ac->TurnSound(true);
  EXPECT_TRUE(PlayerSourceActive());
  ac->PlayAlert();
  EXPECT_EQ(w.rec().CountOf("alert"), 1);
  EXPECT_EQ(w.store->GetInt("soundOn", -1), 1);
}

TEST_F(AudioControlTest, MusicFollowsItsSwitchAndTheStoredState) {
  Start();
  EXPECT_TRUE(ac->musicSource->isPlaying());
  ASSERT_GE(w.rec().CountOf("BG1"), 1);
  w.Step(12);
  EXPECT_TRUE(ac->musicSource->isPlaying()) << "the music loops";
  EXPECT_EQ(w.rec().CountOf("BG1"), 1) << "one music: AudioManager does not start a second BG1 here";
  EXPECT_EQ(objs.manager->sfxSounds.size(), 1u);

  ac->TurnMusic(false);
  EXPECT_FALSE(ac->musicSource->isPlaying());
  EXPECT_EQ(w.store->GetInt("musicOn", -1), 0);
  ac->PlayButton();
  EXPECT_EQ(w.rec().played().back().clip, "button") << "effects do not care about the music switch";

  w.Restart();
  Start();
  EXPECT_FALSE(ac->musicOn);
  EXPECT_TRUE(ac->soundOn);
  EXPECT_FALSE(ac->musicSource->isPlaying());
  // The recorder belongs to w.audio, which outlives the restart, so plays are counted from this
  // point and not from zero.
  const int before = w.rec().CountOf("BG1");
  ac->TurnMusic(true);
  ac->TurnMusic(true);  // the switch callback may run again with the same state
  EXPECT_TRUE(ac->musicSource->isPlaying());
  EXPECT_EQ(w.rec().CountOf("BG1"), before + 1) << "music already playing is not restarted";
}

TEST_F(AudioControlTest, ALaterAudioControlReplacesTheEarlierOne) {
  Start();
  AudioControl* second = nullptr;
  auto* obj = w.rt->activeScene()->CreateObject("Second");
  second = obj->AddComponent<AudioControl>();
  EXPECT_EQ(AudioControl::Instance, second);
  // The earlier control goes while Instance already points to the later one, so its teardown may
  // clear Instance only if it still points to itself.
  w.rt->Destroy(objs.control->gameObject());
  w.Step();
  EXPECT_EQ(AudioControl::Instance, second) << "the earlier one going does not clear the later";
  second->PlayButton();  // no sources, no clips: ends quietly
  w.rt->Destroy(obj);
  w.Step();
  EXPECT_EQ(AudioControl::Instance, nullptr);
}

}  // namespace
