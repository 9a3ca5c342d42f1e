#include "PhysicsFixture.h"

#include "engine/core/Log.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <functional>
#include <string_view>

namespace physics_test {
namespace {

class PhysicsCharacterController : public PhysicsFixture {
 protected:
  PhysicsCharacterController() {
    Floor();
    player = scene().CreateObject("player");
    cc = player->AddComponent<ph::CharacterController>();
    cc->SetHeight(1.8f);
    cc->SetRadius(0.4f);
    cc->SetCenter({0, 0.9f, 0});
    cc->stepOffset = 0.4f;
    world.SyncTransforms();
  }

  // Walks at `velocity` (m/s, horizontal) for `frames` frames, pressed down the way the
  // movement code does when grounded; returns the largest position change of the last
  // `watchLast` frames.
  float Walk(glm::vec3 velocity, int frames, float dt = kFrame, int watchLast = 0) {
    float drift = 0;
    glm::vec3 before = player->transform().position();
    for (int i = 0; i < frames; ++i) {
      cc->Move((velocity + glm::vec3(0, -2, 0)) * dt);
      rt.Frame(dt);
      if (i >= frames - watchLast) drift = std::max(drift, glm::length(player->transform().position() - before));
      if (i < frames - watchLast) before = player->transform().position();
    }
    return drift;
  }
  glm::vec3 at() const { return player->transform().position(); }

  // A ramp rising towards +z at `degrees`, its top surface starting at floor level at z0.
  void Ramp(float degrees, float z0) {
    float a = glm::radians(degrees);
    glm::vec3 up(0, std::sin(a), std::cos(a)), normal(0, std::cos(a), -std::sin(a));
    glm::vec3 c = glm::vec3(0, 0, z0) - normal * 0.1f + up * 6.f;
    engine::GameObject* r = Box("ramp", c, {6, 0.2f, 12});
    r->transform().SetLocalRotation(glm::angleAxis(-a, glm::vec3(1, 0, 0)));
    world.SyncTransforms();
  }

  engine::GameObject* player = nullptr;
  ph::CharacterController* cc = nullptr;
};

TEST_F(PhysicsCharacterController, WalksTheExpectedDistanceAndStaysGrounded) {
  Walk({0, 0, 0}, 5);
  ASSERT_TRUE(cc->isGrounded());
  EXPECT_NEAR(at().y, cc->skinWidth, 2e-3);
  glm::vec3 start = at();
  Walk({0, 0, 3}, 60);
  EXPECT_NEAR(at().z - start.z, 3.0f, 1e-3);
  EXPECT_NEAR(at().x, start.x, 1e-4);
  EXPECT_NEAR(cc->velocity().z, 3.0f, 1e-3);

  // A thousand frames of standing and walking about: never off the floor, never through it.
  for (int i = 0; i < 1000; ++i) {
    float t = i * kFrame;
    cc->Move(glm::vec3(std::sin(t) * 4, -2, std::cos(t * 0.7f) * 4) * kFrame);
    rt.Frame(kFrame);
    ASSERT_TRUE(cc->isGrounded()) << "frame " << i;
    ASSERT_GT(at().y, 0.f) << "frame " << i;
    ASSERT_LT(at().y, 0.02f) << "frame " << i;
  }
}

TEST_F(PhysicsCharacterController, WallsStopAndSlide) {
  Box("wall", {0, 1, 3.1f}, {20, 2, 0.2f});  // face at z = 3
  float face = 3 - cc->radius();

  // Straight into it: stops at the face, touching at the sides.
  Walk({0, 0, 5}, 60);
  EXPECT_NEAR(at().z, face, 0.03f);
  EXPECT_LE(at().z, face);
  EXPECT_TRUE(cc->collisionFlags() & ph::kCollidedSides);
  EXPECT_TRUE(cc->collisionFlags() & ph::kCollidedBelow);

  // At 45 degrees: slides along it with the parallel part of the speed.
  float x0 = at().x;
  Walk(glm::vec3(4, 0, 4) / std::sqrt(2.f), 60);
  EXPECT_NEAR(at().x - x0, 4 / std::sqrt(2.f), 0.02f);
  EXPECT_LE(at().z, face);
}

TEST_F(PhysicsCharacterController, ThinWallHoldsAtFullSpeed) {
  Box("thin", {0, 1, 3.05f}, {20, 2, 0.1f});
  struct Case {
    const char* what;
    float dt;
    glm::vec3 velocity;
  } cases[] = {
      {"frame moves at 60 fps", 1.f / 60, {0, 0, 10}},
      {"fixed-step moves at 50 Hz", 1.f / 50, {0, 0, 10}},
      {"at a slant, 50 Hz", 1.f / 50, glm::vec3(5, 0, 8.66f)},
      {"a single 2 m move", 1.f, {0, 0, 2}},
  };
  for (const Case& c : cases) {
    cc->Teleport({0, 0.01f, 0});
    Walk({0, 0, 0}, 2, c.dt);
    Walk(c.velocity, c.dt < 1 ? 90 : 3, c.dt);
    EXPECT_LT(at().z, 3.0f - cc->radius() + 1e-3f) << c.what;
    EXPECT_GT(at().z, 3.0f - cc->radius() - 0.03f) << c.what;
  }
}

TEST_F(PhysicsCharacterController, CeilingStopsTheRiseAndHeightChangesKeepTheFeet) {
  Box("ceiling", {0, 3.1f, 0}, {10, 0.2f, 10});  // underside at 3
  for (int i = 0; i < 60; ++i) {
    cc->Move({0, 4.5f * kFrame, 0});
    rt.Frame(kFrame);
  }
  EXPECT_TRUE(cc->collisionFlags() & ph::kCollidedAbove);
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_NEAR(at().y + cc->height(), 3 - cc->skinWidth, 2e-3);

  // Back on the floor, crouch the way the movement code does: height and centre together.
  Walk({0, 0, 0}, 60);
  ASSERT_TRUE(cc->isGrounded());
  for (int i = 1; i <= 30; ++i) {
    cc->SetHeight(1.8f - 0.8f * i / 30);
    cc->SetCenter({0, cc->height() / 2, 0});
    Walk({0, 0, 1}, 1);
    ASSERT_TRUE(cc->isGrounded()) << i;
    ASSERT_NEAR(at().y, cc->skinWidth, 2e-3) << i;
  }
  // Standing up again under a low beam: no headroom test, and no sinking into the floor.
  Box("beam", {0, 1.6f, at().z}, {10, 0.2f, 1});
  for (int i = 1; i <= 30; ++i) {
    cc->SetHeight(1.0f + 0.8f * i / 30);
    cc->SetCenter({0, cc->height() / 2, 0});
    Walk({0, 0, 0.5f}, 1);
    ASSERT_NEAR(at().y, cc->skinWidth, 2e-3) << i;
  }
  rt.Destroy(scene().Find("beam"));
  cc->SetHeight(1.0f);
  cc->SetCenter({0, 0.5f, 0});
  Walk({0, 0, 0}, 1);
  // The shorter capsule is what a ray meets now.
  EXPECT_FALSE(world.Raycast(at() + glm::vec3(0, 1.2f, -3), {0, 0, 1}, 6));
  EXPECT_TRUE(world.Raycast(at() + glm::vec3(0, 0.8f, -3), {0, 0, 1}, 6));
}

TEST_F(PhysicsCharacterController, ClimbsStepsUpToStepOffset) {
  struct Case {
    float height;
    bool climbs;
  } cases[] = {{0.3f, true}, {0.6f, false}};
  for (const Case& c : cases) {
    engine::GameObject* step = Box("step", {0, c.height / 2, 4}, {6, c.height, 4});  // front face at z = 2
    cc->Teleport({0, 0.01f, 0});
    Walk({0, 0, 3}, 5);
    Walk({0, 0, 3}, 90);
    if (c.climbs) {
      EXPECT_NEAR(at().y, c.height + cc->skinWidth, 0.01f) << c.height;
      EXPECT_GT(at().z, 3.f) << c.height;
      EXPECT_TRUE(cc->isGrounded()) << c.height;
    } else {
      EXPECT_LT(at().y, 0.05f) << c.height;
      EXPECT_LT(at().z, 2.f - cc->radius() + 1e-3f) << c.height;
    }
    rt.Destroy(step);
  }
}

TEST_F(PhysicsCharacterController, StandsStillOnAWalkableSlope) {
  Ramp(30, 2);
  cc->Teleport({0, 3.5f, 6});
  for (int i = 0; i < 60; ++i) {
    cc->Move({0, -5 * kFrame, 0});
    rt.Frame(kFrame);
  }
  ASSERT_TRUE(cc->isGrounded());
  EXPECT_LE(Walk({0, 0, 0}, 100, kFrame, 100), 1e-4f);
  EXPECT_TRUE(cc->isGrounded());
  // ...and walks up it.
  float y0 = at().y;
  Walk({0, 0, 2}, 30);
  EXPECT_NEAR(at().y - y0, std::tan(glm::radians(30.f)) * 1.0f, 0.03f);
}

TEST_F(PhysicsCharacterController, SteepSlopeActsAsAWall) {
  Ramp(60, 2);
  Walk({0, 0, 3}, 120);
  EXPECT_LT(at().y, 0.05f);
  EXPECT_LT(at().z, 2.1f);
}

TEST_F(PhysicsCharacterController, NoJitterInACorner) {
  Box("north", {0, 1, 2.1f}, {8, 2, 0.2f});
  Box("east", {2.1f, 1, 0}, {0.2f, 2, 8});
  Walk(glm::normalize(glm::vec3(1, 0, 1)) * 4.f, 60);
  EXPECT_LE(Walk(glm::normalize(glm::vec3(1, 0, 1.5f)) * 4.f, 100, kFrame, 100), 1e-4f);
  EXPECT_LE(at().x, 2 - cc->radius());
  EXPECT_LE(at().z, 2 - cc->radius());
}

TEST_F(PhysicsCharacterController, TeleportDisableAndOverlapRecovery) {
  Walk({0, 0, 0}, 3);
  cc->Teleport({5, 2, 5});
  EXPECT_EQ(at(), glm::vec3(5, 2, 5));
  EXPECT_FALSE(cc->isGrounded());
  auto hit = world.Raycast({5, 2.9f, 0}, {0, 0, 1});  // the capsule is there at once
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, player);

  // Switched off: no collision and Move does nothing.
  engine::log::EnableCapture(true);
  cc->SetEnabled(false);
  EXPECT_EQ(cc->Move({1, 0, 0}), ph::kCollidedNone);
  EXPECT_EQ(at(), glm::vec3(5, 2, 5));
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_FALSE(world.Raycast({5, 2.9f, 0}, {0, 0, 1}));
  EXPECT_EQ(engine::log::TakeCaptured().size(), 1u);
  engine::log::EnableCapture(false);
  cc->SetEnabled(true);

  // Started half inside a crate: the first move pushes it out.
  Box("crate", {5.5f, 0.5f, 5}, {1, 1, 1});
  cc->Teleport({5, 0.01f, 5});
  cc->Move({0, -0.01f, 0});
  EXPECT_LE(at().x, 5 - cc->radius() + 1e-3f);
  EXPECT_GT(at().x, 5 - cc->radius() - 0.05f);
}

// A controller pressing into a wall asks the same Move every frame and is answered from what
// it saw last time: any change to what blocks it must still reach it at once.
TEST_F(PhysicsCharacterController, PressedAgainstAWallItFeelsEveryChangeToIt) {
  struct Case {
    const char* what;
    std::function<void(engine::GameObject*)> change;
  };
  const Case cases[] = {
      {"switched off", [](engine::GameObject* w) { w->SetActive(false); }},
      {"moved away", [](engine::GameObject* w) { w->transform().SetLocalPosition({0, 1, 6}); }},
      {"made a trigger", [](engine::GameObject* w) { w->GetComponent<ph::BoxCollider>()->SetTrigger(true); }},
      {"made thinner", [](engine::GameObject* w) { w->GetComponent<ph::BoxCollider>()->SetSize({20, 2, 0.02f}); }},
      {"shape moved off", [](engine::GameObject* w) { w->GetComponent<ph::BoxCollider>()->SetCenter({0, 0, 3}); }},
      {"destroyed", [this](engine::GameObject* w) { rt.Destroy(w); }},
      {"turned edge on", [](engine::GameObject* w) {
         w->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cc->Teleport({0, 0, 0});
    engine::GameObject* wall = Box("wall", {0, 1, 3.1f}, {20, 2, 0.2f});
    Walk({0, 0, 5}, 60);
    glm::vec3 held = at();
    ASSERT_NEAR(held.z, 3 - cc->radius(), 0.03f);
    Walk({0, 0, 5}, 5);
    EXPECT_EQ(at(), held) << "still held";
    // Destroyed outside a frame, the wall goes at once: nothing of it may be asked after.
    const bool destroys = std::string_view(c.what) == "destroyed";
    c.change(wall);
    Walk({0, 0, 5}, 5);
    EXPECT_GT(at().z, held.z + 0.05f) << "goes on";
    if (!destroys) rt.Destroy(wall);
    Frames(1);
  }
}

}  // namespace
}  // namespace physics_test
