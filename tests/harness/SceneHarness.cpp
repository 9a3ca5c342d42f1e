/*
 * Builds a run in layers, the store, the runtime, the engine systems and then the scene, and takes
 * it down in the reverse order. Stepping and input then go through that runtime one frame at a
 * time, at frameTime. The helpers that look up a node or the camera report a missing one as a test
 * failure and return, so the test goes on to its own checks.
 */
#include "harness/SceneHarness.h"
#include "scenes/RemoteConfig.h"

#include "engine/ui/Ui.h"
#include "game/player/CameraLook.h"
#include "scenes/GameplayScene.h"
#include "scenes/SceneList.h"

#include <gtest/gtest.h>

namespace testing_support {

SceneHarness::SceneHarness(std::function<void(engine::PrefStore&)> beforeLoad, bool start) {
  if (start) Start(std::move(beforeLoad));
}

SceneHarness::~SceneHarness() { Stop(); }

void SceneHarness::Start(std::function<void(engine::PrefStore&)> beforeLoad) {
  std::string err;
  store_ = engine::PrefStore::Open(dir_.path(), &err);
  if (!store_) {
    ADD_FAILURE() << "store did not open: " << err;
    return;
  }
  // The engine gets a bare pointer while store_ keeps ownership, so Stop must clear it before the
  // store goes.
  engine::SetPrefs(store_.get());
  if (beforeLoad) {
    beforeLoad(*store_);
    store_->Flush();
  }
  rt_ = std::make_unique<engine::Runtime>(1);
  systems_ = std::make_unique<app::EngineSystems>(*rt_);
  // The start-up screens run the configuration's start-up, which the game keeps in the
  // persistent scene (no address here: the built-in values).
  if (!firstScene.empty() && firstScene != scenes::kGameplayScene) scenes::AddRemoteConfig(*rt_, "");
  if (beforeScene) beforeScene(*rt_);
  scenes::RegisterScenes(*rt_);
  rt_->LoadScene(firstScene.empty() ? scenes::kGameplayScene : firstScene);
}

// Without a runtime there is nothing to stop, which lets the destructor follow an explicit Stop.
void SceneHarness::Stop() {
  if (!rt_) return;
  // Quit callbacks run first, while the scene and the store are both still there to use.
  rt_->SendQuit();
  store_->Flush();
  systems_.reset();  // unloads the scenes
  rt_.reset();
  // Saves whatever was written while the scenes and the runtime were going down.
  store_->Flush();
  engine::SetPrefs(nullptr);
  store_.reset();
}

void SceneHarness::Restart(std::function<void(engine::PrefStore&)> beforeLoad) {
  Stop();
  Start(std::move(beforeLoad));
}

void SceneHarness::Step(int frames) {
  for (int i = 0; i < frames; ++i) rt_->Frame(frameTime);
}

// Rounds to whole frames: 0.7 s at 1/60 s is 42 frames, and less than half a frame is none.
void SceneHarness::StepSeconds(double seconds) { Step(static_cast<int>(std::lround(seconds / frameTime))); }

bool SceneHarness::StepUntil(const std::function<bool()>& done, double maxSeconds) {
  long limit = std::lround(maxSeconds / frameTime);
  // The condition is tested before each frame, so one that already holds costs no frame; the last
  // test after the loop sees the result of the final frame.
  for (long i = 0; i < limit; ++i) {
    if (done()) return true;
    rt_->Frame(frameTime);
  }
  return done();
}

std::string SceneHarness::Text(const std::string& node) {
  auto* o = scene().Find(node);
  if (!o) {
    ADD_FAILURE() << "no HUD node " << node;
    return "";
  }
  auto* t = o->GetComponent<engine::ui::Text>();
  return t ? t->text : "";
}

bool SceneHarness::Active(const std::string& node) {
  auto* o = scene().Find(node);
  if (!o) {
    ADD_FAILURE() << "no HUD node " << node;
    return false;
  }
  return o->activeInHierarchy();
}

}  // namespace testing_support

namespace testing_support {

void SceneHarness::Tap(const std::string& node) {
  auto* o = scene().Find(node);
  auto* rect = o ? o->GetComponent<engine::ui::RectWidget>() : nullptr;
  if (!rect) {
    ADD_FAILURE() << "no HUD control " << node;
    return;
  }
  glm::vec2 at = rect->ScreenRect().center();
  systems_->input.InjectFingerDown(9, at);
  Step();
  systems_->input.InjectFingerUp(9, at);
  Step(2);
}

}  // namespace testing_support

namespace testing_support {

void SceneHarness::LookAt(glm::vec3 target) {
  auto* look = scene().FindObjectOfType<game::CameraLook>();
  if (!look) {
    ADD_FAILURE() << "no CameraLook in the scene";
    return;
  }
  glm::vec3 d = target - look->m_CameraTransform->position();
  // A yaw of 0 faces +z and a target above gives a negative pitch: an offset of (1, 1, 0) becomes
  // yaw 90 and pitch -45.
  look->targetHorizontalRot = look->currentHorizontalRot = glm::degrees(std::atan2(d.x, d.z));
  look->targetVerticalRot = look->currentVerticalRot = glm::degrees(std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z))));
  Step(3);
}

}  // namespace testing_support
