/*
 * Checks the wiring of the built scenes from two sides. One test loads the registered scenes in
 * turn on a runtime it sets up by hand and reads each scene's link report. The other plays the
 * gameplay scene through SceneHarness, acts out interactions and counts the clips that reach the
 * audio backend, so a break anywhere between the prop and the device shows up.
 */
#include "scenes/SceneList.h"

#include "scenes/BootScenes.h"
#include "scenes/GameplayScene.h"

#include "app/lib/EngineSystems.h"
#include "audio/AudioControl.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/player/CameraLook.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/CellProps.h"
#include "game/prison/FoodGive.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "game/underground/Pickups.h"
#include "harness/RecordingAudio.h"
#include "harness/SceneHarness.h"
#include "harness/TempDir.h"

#include "scenes/RemoteConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::SceneHarness;

TEST(SceneLinks, EverySceneOfTheGameLoadsWithEachRequiredLinkBound) {
  testing_support::TempDir dir;
  std::string err;
  auto store = engine::PrefStore::Open(dir.path(), &err);
  ASSERT_TRUE(store) << err;
  engine::SetPrefs(store.get());
  {
    // The inner block ends the systems and then the runtime while the store is still open and set;
    // only after it is the engine's pointer cleared.
    engine::Runtime rt(1);
    app::EngineSystems systems(rt);
    scenes::AddRemoteConfig(rt, "");  // the persistent start-up and ad facade, as the game has them
    scenes::RegisterScenes(rt);
    ASSERT_GT(rt.sceneCount(), 0);
    engine::log::EnableCapture(true);
    for (int i = 0; i < rt.sceneCount(); ++i) {
      // Empties the capture before each load, so the lines gathered below belong to this scene
      // alone. They only explain a failure; the verdict comes from the link report's count.
      engine::log::TakeCaptured();
      ASSERT_TRUE(rt.LoadScene(i));
      std::string missing;
      for (const auto& line : engine::log::TakeCaptured())
        if (line.find("link missing") != std::string::npos) missing += line + "\n";
      EXPECT_EQ(rt.activeScene()->linkReport().missingRequired, 0) << rt.activeScene()->name() << ":\n" << missing;
      // The splash and the menu hold only pieces that need no links.
      const std::string& name = rt.activeScene()->name();
      // A scene that bound nothing would also report no missing links, so these two must show at
      // least one that is bound.
      if (name == scenes::kGameplayScene || name == scenes::kLoadingScene) {
        EXPECT_GT(rt.activeScene()->linkReport().bound, 0) << name;
      }
    }
    engine::log::EnableCapture(false);
  }
  engine::SetPrefs(nullptr);
}

// Each thing the player uses makes its sound, all the way to the sound device (a recording
// backend in front of the silent one).
TEST(SceneLinks, EachInteractionIsHeard) {
  SceneHarness h([](engine::PrefStore& p) {
    p.SetInt("IndexMission", 16);  // past the lessons: every prop is usable
    p.SetInt("Pen", 1);
  });
  h.Step(5);
  // Installed on the running audio system, so sounds from the first five frames are not counted.
  // The system owns the backend, and the pointer is good while this run lasts.
  auto* backend = &testing_support::RecordingAudioBackend::Install(h.systems().audio);
  auto& scene = h.scene();
  auto* digger = game::PlayerDigger::instance;
  auto* look = scene.FindObjectOfType<game::CameraLook>();
  ASSERT_TRUE(digger && look);

  auto lookAt = [&](glm::vec3 target) { h.LookAt(target); };
  // Keeps the finger down for the whole time, where the harness's Tap lifts it after one frame:
  // 1.5 s is 90 frames of holding.
  auto holdButton = [&](const std::string& node, float seconds) {
    glm::vec2 c = scene.Find(node)->GetComponent<engine::ui::RectWidget>()->ScreenRect().center();
    h.systems().input.InjectFingerDown(5, c);
    h.StepSeconds(seconds);
    h.systems().input.InjectFingerUp(5, c);
    h.Step(2);
  };
  // A strike may play any of the three clips, so their counts are added up.
  auto digClips = [&] { return backend->CountOf("dig1") + backend->CountOf("dig2") + backend->CountOf("dig3"); };

  struct Case {
    const char* what;
    std::function<int()> clipCount;
    std::function<void()> act;
  };
  // Captures by value, because the returned function is called long after this one has ended.
  auto clip = [&](const char* name) { return [backend, name] { return backend->CountOf(name); }; };
  // In this order: the box uncovers the wall, and the bed takes the pen away.
  std::vector<Case> cases = {
      {"the box slid", clip("interact"),
       [&] {
         scene.FindObjectOfType<game::MoveObj>()->Interact();
         // Gives the box time to slide clear before the next case aims at the wall.
         h.StepSeconds(1.5);
       }},
      {"a pen strike on the wall", digClips,
       [&] {
         lookAt({1.5f, 0.7f, 4.1f});
         holdButton("breakButton", 1.5f);
       }},
      {"the toilet flushed", clip("toilet"),
       [&] {
         auto* toilet = scene.FindObjectOfType<game::ToiletDirt>();
         toilet->SetHeightDirt();
         toilet->Interact();
       }},
      {"a knock on the cell door", clip("guardCall"), [&] { scene.FindObjectOfType<game::KnockDoor>()->Interact(); }},
      {"the tool under the bed", clip("interact"), [&] { scene.FindObjectOfType<game::HideBed>()->Interact(); }},
      {"the breakfast eaten", clip("interact"), [&] { scene.FindObjectOfType<game::FoodGive>()->Interact(); }},
      {"the shovel picked up", clip("interact"), [&] { scene.FindObjectOfType<game::ShovelPickup>()->Interact(); }},
  };
  for (auto& c : cases) {
    // Four cases share the clip "interact", so each is measured against its own starting count. If
    // the box left it at 1, the bed has to bring it to at least 2; a plain check for more than 0
    // would pass on the box's sound.
    int before = c.clipCount();
    c.act();
    h.Step(2);
    EXPECT_GT(c.clipCount(), before) << c.what << " made no sound";
  }
}

}  // namespace
