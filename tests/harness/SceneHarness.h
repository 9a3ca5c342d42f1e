#pragma once
// The one harness of the scene tests: the real gameplay scene, headless, in a temporary data
// directory, stepped frame by frame at a fixed 1/60 s. Restart() quits the way the game does
// (quit callbacks, store flushed) and starts a new scene on the same data directory.
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "app/lib/EngineSystems.h"
#include "game/flow/FlowManager.h"
#include "harness/TempDir.h"

#include <functional>
#include <memory>
#include <string>

namespace testing_support {

class SceneHarness {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;
  // The frame time Step uses; a test of frame-rate independence sets another.
  float frameTime = kFrame;
  // The scene Start loads (the game's by default); set it on a harness made with start = false.
  std::string firstScene;
  // Runs on each new runtime before the first scene loads: pieces of the persistent scene.
  std::function<void(engine::Runtime&)> beforeScene;

  // `beforeLoad` runs with the store open and before the scene is built: set keys there.
  explicit SceneHarness(std::function<void(engine::PrefStore&)> beforeLoad = {}, bool start = true);
  ~SceneHarness();

  void Start(std::function<void(engine::PrefStore&)> beforeLoad = {});
  void Stop();
  void Restart(std::function<void(engine::PrefStore&)> beforeLoad = {});

  void Step(int frames = 1);
  void StepSeconds(double seconds);
  // Steps until `done` holds, at most `maxSeconds`; returns whether it held.
  bool StepUntil(const std::function<bool()>& done, double maxSeconds);

  engine::Runtime& rt() { return *rt_; }
  app::EngineSystems& systems() { return *systems_; }
  engine::PrefStore& prefs() { return *store_; }
  game::FlowManager& flow() { return *game::FlowManager::instance; }
  engine::Scene& scene() { return *rt_->activeScene(); }
  const std::filesystem::path& dataDir() const { return dir_.path(); }

  // The text of a HUD node by object name, "" if it has none.
  std::string Text(const std::string& node);
  bool Active(const std::string& node);
  // A finger's tap on the middle of a HUD node, as a player makes it (down, a frame, up).
  void Tap(const std::string& node);
  // Turns the player's view straight at `target` (no easing) and steps three frames, so the
  // crosshair's target and the HUD follow.
  void LookAt(glm::vec3 target);

 private:
  TempDir dir_;
  std::unique_ptr<engine::PrefStore> store_;
  std::unique_ptr<engine::Runtime> rt_;
  std::unique_ptr<app::EngineSystems> systems_;
};

}  // namespace testing_support
