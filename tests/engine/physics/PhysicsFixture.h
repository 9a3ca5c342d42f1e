#pragma once
// A bare scene with a physics world in the frame, stepped at a fixed 1/60 s like the game.
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <string>

namespace physics_test {

namespace ph = engine::physics;

class PhysicsFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  PhysicsFixture() {
    rt.AddSystem(&world);
    rt.RegisterScene("physics", [](engine::Scene&) {});
    rt.LoadScene("physics");
  }
  ~PhysicsFixture() override { rt.RemoveSystem(&world); }

  engine::Scene& scene() { return *rt.activeScene(); }

  engine::GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size, int layer = 0,
                          bool trigger = false) {
    engine::GameObject* o = scene().CreateObject(name);
    o->layer = layer;
    o->transform().SetLocalPosition(position);
    auto* b = o->AddComponent<ph::BoxCollider>();
    b->SetSize(size);
    b->SetTrigger(trigger);
    world.SyncTransforms();
    return o;
  }
  // A 40 x 40 floor whose top is at y = 0.
  engine::GameObject* Floor() { return Box("floor", {0, -0.5f, 0}, {40, 1, 40}); }

  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) rt.Frame(dt);
  }

  engine::Runtime rt{1};
  ph::PhysicsWorld world;
};

}  // namespace physics_test
