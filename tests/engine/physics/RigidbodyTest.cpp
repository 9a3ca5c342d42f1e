/*
 * Runs bodies through whole frames and checks where they end up, mostly within loose bounds. Crate
 * builds them dynamic, and a test makes them kinematic where it needs to. Poses travel both ways:
 * the simulation's motion shows up in a dynamic body's transform, and a transform set by the test
 * moves the body.
 */
#include "PhysicsFixture.h"

#include <cmath>

namespace physics_test {
namespace {

using PhysicsRigidbody = PhysicsFixture;

// Unlike the fixture's Box this does not sync, so the tests run frames before they rely on the
// body. A crate at rest on the floor has its centre at half its size, 0.25 by default.
engine::GameObject* Crate(engine::Scene& s, const std::string& name, glm::vec3 at, float size = 0.5f) {
  engine::GameObject* o = s.CreateObject(name);
  o->transform().SetLocalPosition(at);
  o->AddComponent<ph::BoxCollider>()->SetSize(glm::vec3(size));
  o->AddComponent<ph::Rigidbody>();
  return o;
}

TEST_F(PhysicsRigidbody, FallsAndRestsOnTheFloor) {
  Floor();
  engine::GameObject* crate = Crate(scene(), "crate", {0, 3, 0});
  auto* rb = crate->GetComponent<ph::Rigidbody>();
  Frames(30);  // half a second of free fall: about 1.2 m
  EXPECT_LT(crate->transform().position().y, 2.0f);
  EXPECT_LT(rb->velocity().y, -3.0f);
  // Four more seconds, enough to land and settle.
  Frames(240);
  EXPECT_NEAR(crate->transform().position().y, 0.25f, 0.02f);
  EXPECT_NEAR(rb->velocity().y, 0, 0.05f);

  // Without gravity it floats; moving the transform teleports it.
  rb->SetUseGravity(false);
  crate->transform().SetLocalPosition({3, 5, 0});
  Frames(30);
  EXPECT_NEAR(crate->transform().position().y, 5, 0.01f);
  EXPECT_NEAR(crate->transform().position().x, 3, 0.01f);
}

TEST_F(PhysicsRigidbody, ExplosionPushesPiecesAway) {
  Floor();
  const glm::vec3 blast{0, 1, 0};
  std::vector<engine::GameObject*> pieces;
  for (int i = 0; i < 6; ++i) {
    float a = i * 3.14159265f / 3;
    // Six pieces on a circle of radius 0.4 have centres 0.4 apart, so boxes 0.2 wide start without
    // touching and only the blast drives them outwards.
    engine::GameObject* p = Crate(scene(), "piece" + std::to_string(i), blast + glm::vec3(std::cos(a), 0, std::sin(a)) * 0.4f, 0.2f);
    p->GetComponent<ph::Rigidbody>()->SetKinematic(true);  // held in the wall until it breaks
    pieces.push_back(p);
  }
  Frames(5);
  engine::GameObject* far = Crate(scene(), "far", {5, 0.1f, 0}, 0.2f);
  Frames(1);
  for (auto* p : pieces) {
    auto* rb = p->GetComponent<ph::Rigidbody>();
    // Freed before the push, so that the force meets a body that can move.
    rb->SetKinematic(false);
    rb->SetMass(0.5f);
    rb->AddExplosionForce(400, blast, 2);
  }
  far->GetComponent<ph::Rigidbody>()->AddExplosionForce(400, blast, 2);
  Frames(6);
  for (auto* p : pieces) {
    glm::vec3 at = p->transform().position();
    // Height is left out: gravity pulls on the freed pieces too, and only the outward travel, at
    // least 0.15 in a tenth of a second, is in question.
    glm::vec2 out(at.x - blast.x, at.z - blast.z);
    EXPECT_GT(glm::length(out), 0.55f) << p->name;
  }
  EXPECT_NEAR(far->transform().position().x, 5, 1e-3);  // out of reach
}

TEST_F(PhysicsRigidbody, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  Floor();
  engine::GameObject* pusher = Crate(scene(), "pusher", {-2, 0.5f, 0}, 1.0f);
  pusher->GetComponent<ph::Rigidbody>()->SetKinematic(true);
  engine::GameObject* crate = Crate(scene(), "crate", {0, 0.25f, 0});
  Frames(10);
  for (int i = 0; i < 60; ++i) {
    // Small moves of 1/30 per frame, 2 in all, let the pusher sweep into the crate; a single jump
    // would be a teleport.
    pusher->transform().SetLocalPosition(pusher->transform().localPosition() + glm::vec3(2 * kFrame, 0, 0));
    Frames(1);
  }
  // The pusher ends exactly where its transform was put, so the crate's weight does not hold it
  // back. Its front face is then at 0.5, and a crate touching it has its centre near 0.75.
  EXPECT_NEAR(pusher->transform().position().x, 0, 1e-3);
  EXPECT_GT(crate->transform().position().x, 0.6f);  // shoved ahead of the pusher
  // Its collider is the body's: a ray meets it where the transform is.
  auto hit = world.Raycast({0, 0.5f, -3}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, pusher);
}

}  // namespace
}  // namespace physics_test
