#include "PhysicsFixture.h"

#include <algorithm>
#include <vector>

namespace physics_test {
namespace {

using PhysicsTriggers = PhysicsFixture;

// Writes down every trigger call it gets, in one log shared by all recorders.
struct Recorder : engine::Component {
  std::vector<std::string>* log = nullptr;
  bool destroyOtherOnEnter = false;
  void OnTriggerEnter(engine::GameObject& other) override {
    log->push_back("enter " + gameObject()->name + "<" + other.name);
    if (destroyOtherOnEnter) runtime().Destroy(&other);
  }
  void OnTriggerExit(engine::GameObject& other) override {
    log->push_back("exit " + gameObject()->name + "<" + other.name);
  }
};

// A kinematic sphere moved by its transform: the moving side of every pair here.
engine::GameObject* Mover(engine::Scene& s, const std::string& name, glm::vec3 at, std::vector<std::string>& log) {
  engine::GameObject* o = s.CreateObject(name);
  o->transform().SetLocalPosition(at);
  o->AddComponent<ph::SphereCollider>()->SetRadius(0.25f);
  o->AddComponent<ph::Rigidbody>()->SetKinematic(true);
  o->AddComponent<Recorder>()->log = &log;
  return o;
}

TEST_F(PhysicsTriggers, EnterAndExitInIdOrderOncePerPair) {
  std::vector<std::string> log;
  engine::GameObject* zone = Box("zone", {0, 1, 0}, {2, 2, 2}, 0, true);
  zone->AddComponent<Recorder>()->log = &log;
  Box("floor", {0, -0.5f, 0}, {10, 1, 10});  // touches the zone but never moves: no events
  engine::GameObject* a = Mover(scene(), "a", {0, 1, 5}, log);
  engine::GameObject* b = Mover(scene(), "b", {0, 1, -5}, log);
  Frames(3);
  EXPECT_TRUE(log.empty());

  a->transform().SetLocalPosition({0.5f, 1, 0});
  b->transform().SetLocalPosition({-0.5f, 1, 0});
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"enter zone<a", "enter a<zone", "enter zone<b", "enter b<zone"}));
  EXPECT_EQ(world.triggerPairCount(), 2u);

  log.clear();
  Frames(10);  // staying inside says nothing
  EXPECT_TRUE(log.empty());

  b->transform().SetLocalPosition({0, 1, -5});
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"exit zone<b", "exit b<zone"}));

  // Switched off and on again between two steps (a respawn does that): nothing happened.
  log.clear();
  a->GetComponent<ph::SphereCollider>()->SetEnabled(false);
  a->GetComponent<ph::SphereCollider>()->SetEnabled(true);
  Frames(3);
  EXPECT_TRUE(log.empty());

  // A collider that is switched off leaves: exit at the next step, enter again when back.
  a->GetComponent<ph::SphereCollider>()->SetEnabled(false);
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"exit zone<a", "exit a<zone"}));
  log.clear();
  a->GetComponent<ph::SphereCollider>()->SetEnabled(true);
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"enter zone<a", "enter a<zone"}));
}

TEST_F(PhysicsTriggers, DestroyingTheOtherMidDeliveryIsSafe) {
  std::vector<std::string> log;
  engine::GameObject* zone = Box("zone", {0, 1, 0}, {2, 2, 2}, 0, true);
  auto* rec = zone->AddComponent<Recorder>();
  rec->log = &log;
  rec->destroyOtherOnEnter = true;
  zone->AddComponent<Recorder>()->log = &log;  // a second listener on the same object
  engine::GameObject* a = Mover(scene(), "a", {0, 1, 5}, log);
  engine::GameObject* b = Mover(scene(), "b", {0, 1, 5}, log);
  engine::ObjectHandle ha = a->handle(), hb = b->handle();
  Frames(2);
  a->transform().SetLocalPosition({0.3f, 1, 0});
  b->transform().SetLocalPosition({-0.3f, 1, 0});
  Frames(2);
  // The first listener destroys each mover as it enters: nobody hears of it after that.
  EXPECT_EQ(log, (std::vector<std::string>{"enter zone<a", "enter zone<b"}));
  EXPECT_EQ(rt.Resolve(ha), nullptr);
  EXPECT_EQ(rt.Resolve(hb), nullptr);
  log.clear();
  Frames(5);
  EXPECT_TRUE(log.empty());  // no exit for the destroyed movers either
  EXPECT_EQ(world.triggerPairCount(), 0u);
}

TEST_F(PhysicsTriggers, TheControllerCountsAsMovingAndChildrenDoNotPairWithParents) {
  std::vector<std::string> log;
  Floor();
  Box("zone", {0, 1, 3}, {2, 2, 2}, 0, true)->AddComponent<Recorder>()->log = &log;
  engine::GameObject* player = scene().CreateObject("player");
  auto* cc = player->AddComponent<ph::CharacterController>();
  cc->SetCenter({0, 1, 0});
  player->AddComponent<Recorder>()->log = &log;
  // The player's own nearness volume rides along and never pairs with the player.
  engine::GameObject* near = scene().CreateObject("near", player);
  near->AddComponent<ph::SphereCollider>()->SetTrigger(true);
  near->GetComponent<ph::SphereCollider>()->SetRadius(2);
  Frames(2);
  EXPECT_TRUE(log.empty());
  for (int i = 0; i < 60; ++i) {
    cc->Move({0, -0.03f, 4 * kFrame});
    Frames(1);
  }
  // The zone meets the walking capsule (and the nearness volume, a trigger on a moving body).
  ASSERT_FALSE(log.empty());
  EXPECT_NE(std::find(log.begin(), log.end(), "enter zone<player"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "enter player<zone"), log.end());
  EXPECT_EQ(std::count(log.begin(), log.end(), "enter player<near"), 0);
}

}  // namespace
}  // namespace physics_test
