#pragma once
// The engine systems a running game needs, made and registered with the runtime in one place so
// the program, the scene tests and the benchmarks run the same frame: input, physics, tweens.
// (The renderer and the audio join when a window and a sound device exist.) Owned by the
// caller; must outlive the scenes of the runtime it was given.
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenSystem.h"

namespace app {

class EngineSystems {
 public:
  explicit EngineSystems(engine::Runtime& rt) : rt_(rt) {
    rt_.AddSystem(&input);
    rt_.AddSystem(&physics);
    rt_.AddSystem(&tweens);
  }
  ~EngineSystems() {
    // Scenes hold colliders registered with the physics world: unload them first.
    rt_.Shutdown();
    rt_.RemoveSystem(&tweens);
    rt_.RemoveSystem(&physics);
    rt_.RemoveSystem(&input);
  }
  EngineSystems(const EngineSystems&) = delete;
  EngineSystems& operator=(const EngineSystems&) = delete;

  engine::input::Input input;
  engine::physics::PhysicsWorld physics;
  engine::tween::TweenSystem tweens;

 private:
  engine::Runtime& rt_;
};

}  // namespace app
