#pragma once
// A small headless world for the audio components: a temporary data directory with a real
// preference store, a silent AudioSystem whose record the tests read, and a bank of short
// stand-in clips under every name of the game's sound set (the recipes are tested elsewhere).
#include "audio/AudioSetup.h"
#include "audio/SoundSet.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace testing_support {

inline engine::audio::ClipPtr StandIn(const std::string& name, double seconds) {
  return engine::audio::MakeClip(name, std::vector<float>(size_t(seconds * engine::audio::kSampleRate), 0.1f));
}

class AudioWorld {
 public:
  AudioWorld() {
    for (const std::string& n : game::SoundSetNames()) bank.Add(StandIn(n, n == "BG1" ? 10.0 : 0.5));
    OpenStore();
  }
  ~AudioWorld() {
    rt.reset();
    if (store) store->Flush();
    engine::SetPrefs(nullptr);
  }

  // Quits the way the game does (store flushed, everything torn down) and opens the same data
  // directory again; the next scene starts from what was saved.
  void Restart() {
    store->Flush();
    rt.reset();
    engine::SetPrefs(nullptr);
    store.reset();
    OpenStore();
  }

  // A fresh Runtime running a scene made by `build`.
  void Run(std::function<void(engine::Scene&)> build) {
    rt.reset();
    rt = std::make_unique<engine::Runtime>(7);
    rt->AddSystem(&audio);
    rt->RegisterScene("s", std::move(build));
    rt->LoadScene("s");
  }
  void Step(double seconds = 1.0 / 60) {
    for (int i = 0; i < std::max(1, int(std::lround(seconds * 60))); ++i) rt->Frame(1.f / 60);
  }
  engine::audio::NullBackend& rec() { return *audio.recorder(); }

  TempDir dir;
  engine::audio::ClipBank bank;
  engine::audio::AudioSystem audio{true};
  std::unique_ptr<engine::PrefStore> store;
  std::unique_ptr<engine::Runtime> rt;

 private:
  void OpenStore() {
    std::string error;
    store = engine::PrefStore::Open(dir.path(), &error);
    ASSERT_TRUE(store) << error;
    engine::SetPrefs(store.get());
  }
};

}  // namespace testing_support
