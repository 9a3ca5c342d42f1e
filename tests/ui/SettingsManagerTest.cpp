/*
 * Checks that moving a volume slider changes the level straight away, while the stored level
 * changes only when the save button is tapped. Each block of the test builds a small settings
 * scene over the same directory and then tears it down, so what one block leaves in the store is
 * what the next starts from. Levels are read from a recording sink, and kept values from the
 * sliders of the following scene.
 */
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UiTestScene.h"
#include "harness/TempDir.h"
#include "ui/SettingsManager.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using testing_support::TempDir;
using testing_support::UiTestScene;

// Both levels start at -1, which no slider here gives, so a 1 in the sink shows that the settings
// code sent it at start.
struct VolumeLog : game::IVolumeSink {
  float music = -1, sfx = -1;
  void SetMusicVolume(float v) override { music = v; }
  void SetSFXVolume(float v) override { sfx = v; }
};

// The settings scene on a store in `dir`; the store is closed (as at quit) when it ends.
struct SettingsScene {
  explicit SettingsScene(const TempDir& dir) {
    std::string err;
    store = PrefStore::Open(dir.path(), &err);
    EXPECT_TRUE(store) << err;
    SetPrefs(store.get());
    world = std::make_unique<UiTestScene>([this](Scene& s, UiTestScene& t) {
      auto* o = s.CreateObject("Settings");
      settings = o->AddComponent<game::SettingsManager>();
      settings->musicSlider = music = t.Element("music", {100, 100, 200, 40})->AddComponent<ui::Slider>();
      settings->sfxSlider = sfx = t.Element("sfx", {100, 200, 200, 40})->AddComponent<ui::Slider>();
      settings->saveButton = t.Element("save", {100, 300, 200, 40})->AddComponent<ui::Button>();
      settings->volume = &sink;
    });
    world->Step();
  }
  // The scene goes first, while the store and the global pointer to it are still valid; the
  // pointer is cleared before the store is freed.
  ~SettingsScene() {
    world.reset();
    store->Flush();  // the game flushes at quit: unsaved slider moves must still not be there
    SetPrefs(nullptr);
  }
  VolumeLog sink;
  std::unique_ptr<PrefStore> store;
  std::unique_ptr<UiTestScene> world;
  game::SettingsManager* settings = nullptr;
  ui::Slider *music = nullptr, *sfx = nullptr;
};

TEST(SettingsManager, SliderMovesApplyAtOnceButOnlySaveKeepsThem) {
  TempDir dir;
  {
    SettingsScene s(dir);
    EXPECT_EQ(s.music->value(), 1.f) << "default 1";
    EXPECT_EQ(s.sink.music, 1.f);
    EXPECT_EQ(s.sink.sfx, 1.f);
    s.world->Tap(0, {150, 120});  // a quarter along
    EXPECT_FLOAT_EQ(s.sink.music, 0.25f);
    EXPECT_FALSE(s.store->HasKey("MusicVolume"));
  }
  {
    SettingsScene s(dir);
    EXPECT_EQ(s.music->value(), 1.f) << "not saved: back to the stored value";
    // The sliders start at x 100 and are 200 wide: 250 gives (250 - 100) / 200 = 0.75, and 125
    // gives 0.125.
    s.world->Tap(0, {250, 120});
    s.world->Tap(0, {125, 220});
    log::EnableCapture(true);
    s.world->Tap(0, {200, 320});
    auto lines = log::TakeCaptured();
    log::EnableCapture(false);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Settings saved!"), lines.end());
  }
  {
    SettingsScene s(dir);
    EXPECT_FLOAT_EQ(s.music->value(), 0.75f);
    EXPECT_FLOAT_EQ(s.sfx->value(), 0.125f);
    EXPECT_FLOAT_EQ(s.sink.music, 0.75f);
    EXPECT_FLOAT_EQ(s.sink.sfx, 0.125f);
  }
}

}  // namespace
