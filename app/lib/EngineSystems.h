#pragma once
// The engine systems a running game needs, made and registered with the runtime in one place so
// the program, the scene tests and the benchmarks run the same frame: input, physics, tweens,
// navigation, and the one HTTP client (in the persistent scene, so services link to it as "http").
// Sound plays on a real device only when `headless` is false (and one opens); otherwise the
// silent backend keeps time and records what was played. Owned by the caller; it unloads the
// runtime's scenes when it goes, so it must not outlive the runtime.
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/nav/NavWorld.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenSystem.h"

namespace app {

class EngineSystems {
 public:
  explicit EngineSystems(engine::Runtime& rt, bool headless = true) : audio(headless), rt_(rt) {
    rt_.AddSystem(&input);
    rt_.AddSystem(&physics);
    rt_.AddSystem(&tweens);
    rt_.AddSystem(&nav);
    rt_.AddSystem(&audio);
    rt_.persistentScene().CreateObject("HttpClient")->AddComponent<engine::net::HttpClient>();
  }
  ~EngineSystems() {
    // Scenes hold colliders registered with the physics world: unload them first.
    rt_.Shutdown();
    rt_.RemoveSystem(&audio);
    rt_.RemoveSystem(&nav);
    rt_.RemoveSystem(&tweens);
    rt_.RemoveSystem(&physics);
    rt_.RemoveSystem(&input);
  }
  EngineSystems(const EngineSystems&) = delete;
  EngineSystems& operator=(const EngineSystems&) = delete;

  engine::input::Input input;
  engine::physics::PhysicsWorld physics;
  engine::tween::TweenSystem tweens;
  engine::nav::NavWorld nav;  // the scene builder bakes it
  engine::audio::AudioSystem audio;

 private:
  engine::Runtime& rt_;
};

}  // namespace app
