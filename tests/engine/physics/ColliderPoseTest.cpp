// Colliders are re-posed only when their transform or an ancestor's changed, and rebuilt only
// when one of their own parameters was set: either must still reach the world by the next step.
#include "PhysicsFixture.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <vector>

namespace physics_test {
namespace {

using ColliderPose = PhysicsFixture;

struct Recorder : engine::Component {
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(engine::GameObject& other) override { log->push_back("enter " + gameObject()->name + "<" + other.name); }
  void OnTriggerExit(engine::GameObject& other) override { log->push_back("exit " + gameObject()->name + "<" + other.name); }
};

TEST_F(ColliderPose, AColliderWhoseAncestorMovedGetsItsNewPose) {
  engine::GameObject* grand = scene().CreateObject("grand");
  engine::GameObject* parent = scene().CreateObject("parent", grand);
  engine::GameObject* box = scene().CreateObject("box", parent);
  parent->transform().SetLocalPosition({0, 0, 5});
  box->transform().SetLocalPosition({0, 0, 1});
  box->AddComponent<ph::BoxCollider>()->SetSize({1, 1, 1});
  Frames(1);
  auto* collider = box->GetComponent<ph::BoxCollider>();
  auto hitZ = [&] {
    auto hit = world.Raycast({0, 0, -20}, {0, 0, 1});
    return hit && hit->object == box ? hit->point.z : -1.f;
  };
  EXPECT_NEAR(hitZ(), 5.5f, 1e-4f);

  struct Step {
    const char* what;
    std::function<void()> change;
    glm::vec3 center;
  };
  const Step steps[] = {
      {"grandparent's field", [&] { grand->transform().SetLocalPosition({0, 0, 10}); }, {0, 0, 16}},
      {"parent turned", [&] { parent->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0))); },
       {1, 0, 15}},
      {"grandparent scaled", [&] { grand->transform().SetLocalScale({2, 2, 2}); }, {2, 0, 20}},
      {"re-parented to the root", [&] { box->transform().SetParent(nullptr, false); }, {0, 0, 1}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    Frames(1);
    ph::Bounds b = collider->bounds();
    ASSERT_TRUE(b.valid);
    EXPECT_NEAR(glm::distance(b.center(), s.center), 0.f, 1e-4f);
  }
  // Queries made between steps see a move after SyncTransforms.
  box->transform().SetLocalPosition({0, 0, 30});
  world.SyncTransforms();
  EXPECT_NEAR(hitZ(), 29.5f, 1e-4f);

  // The shape's own parameters, set while nothing moves, reach the world by the next step.
  auto solidZ = [&] {
    auto hit = world.Raycast({0, 0, -20}, {0, 0, 1}, ph::kInfinity, ph::kAllLayers, ph::QueryTriggers::Ignore);
    return hit && hit->object == box ? hit->point.z : -1.f;
  };
  struct Shape {
    const char* what;
    std::function<void()> change;
    float hit;  // where a ray along +z that passes through triggers meets it; -1: not at all
  };
  const Shape shapes[] = {
      {"grown", [&] { collider->SetSize({1, 1, 4}); }, 28.f},
      {"centre moved", [&] { collider->SetCenter({0, 0, 2}); }, 30.f},
      {"made a trigger", [&] { collider->SetTrigger(true); }, -1.f},
      {"solid again", [&] { collider->SetTrigger(false); }, 30.f},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.what);
    s.change();
    // A frame may take no fixed step: run frames until one step has been taken.
    uint64_t steps = world.stepCount();
    for (int i = 0; i < 3 && world.stepCount() == steps; ++i) Frames(1);
    ASSERT_EQ(world.stepCount(), steps + 1);
    EXPECT_NEAR(solidZ(), s.hit, 1e-4f);
  }
}

TEST_F(ColliderPose, AStillControllerMeetsATriggerCarriedToItByItsParent) {
  std::vector<std::string> log;
  Floor();
  engine::GameObject* player = scene().CreateObject("player");
  player->AddComponent<ph::CharacterController>()->SetCenter({0, 1, 0});
  player->AddComponent<Recorder>()->log = &log;
  engine::GameObject* cart = scene().CreateObject("cart");
  cart->transform().SetLocalPosition({0, 0, 6});
  engine::GameObject* zone = scene().CreateObject("zone", cart);
  zone->transform().SetLocalPosition({0, 1, 0});
  auto* box = zone->AddComponent<ph::BoxCollider>();
  box->SetSize({2, 2, 2});
  box->SetTrigger(true);
  zone->AddComponent<Recorder>()->log = &log;
  Frames(2);
  EXPECT_TRUE(log.empty());

  cart->transform().SetLocalPosition({0, 0, 0});
  Frames(1);
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"enter player<zone", "enter zone<player"}));
  log.clear();

  // Switched off, the controller leaves the world's movers: the pair ends.
  player->GetComponent<ph::CharacterController>()->SetEnabled(false);
  Frames(1);
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"exit player<zone", "exit zone<player"}));
}

// A still ball beside a still controller, their boxes meeting at a corner: grown where it
// stands it comes to touch, shrunk it lets go, though neither pose changes.
TEST_F(ColliderPose, AStillTriggerGrownOrShrunkBesideAStillControllerStartsOrEndsThePair) {
  std::vector<std::string> log;
  Floor();
  engine::GameObject* player = scene().CreateObject("player");
  auto* cc = player->AddComponent<ph::CharacterController>();
  cc->SetRadius(0.5f);
  cc->SetHeight(2);
  cc->SetCenter({0, 1, 0});
  player->AddComponent<Recorder>()->log = &log;
  engine::GameObject* zone = scene().CreateObject("zone");
  zone->transform().SetLocalPosition({0.9f, 1, 0.9f});  // 1.27 from the capsule's axis
  auto* ball = zone->AddComponent<ph::SphereCollider>();
  ball->SetRadius(0.5f);
  ball->SetTrigger(true);
  Frames(3);
  EXPECT_TRUE(log.empty());
  for (float radius : {0.9f, 0.5f}) {
    ball->SetRadius(radius);
    Frames(2);
    EXPECT_EQ(log, std::vector<std::string>{std::string(radius > 0.6f ? "enter" : "exit") + " player<zone"}) << radius;
    log.clear();
  }
}

// Switched off and on again (pooled things are, by the hundred), a collider comes back as its
// transform and parameters are then, whatever changed while it was off.
TEST_F(ColliderPose, AColliderSwitchedBackOnTakesWhatChangedWhileItWasOff) {
  struct Case {
    const char* what;
    std::function<void(engine::GameObject*)> change;
    glm::vec3 min, max;
  };
  const Case cases[] = {
      {"nothing", [](engine::GameObject*) {}, {-0.5f, -0.5f, 4.5f}, {0.5f, 0.5f, 5.5f}},
      {"moved", [](engine::GameObject* o) { o->transform().SetLocalPosition({0, 0, 8}); }, {-0.5f, -0.5f, 7.5f}, {0.5f, 0.5f, 8.5f}},
      {"scaled", [](engine::GameObject* o) { o->transform().SetLocalScale({2, 2, 2}); }, {-1, -1, 4}, {1, 1, 6}},
      {"resized", [](engine::GameObject* o) { o->GetComponent<ph::BoxCollider>()->SetSize({3, 1, 1}); },
       {-1.5f, -0.5f, 4.5f}, {1.5f, 0.5f, 5.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::GameObject* o = Box("box", {0, 0, 5}, {1, 1, 1});
    Frames(1);
    o->SetActive(false);
    Frames(1);
    EXPECT_FALSE(world.Raycast({0, 0, -20}, {0, 0, 1})) << "gone while off";
    c.change(o);
    o->SetActive(true);
    Frames(2);
    ph::Bounds b = o->GetComponent<ph::BoxCollider>()->bounds();
    ASSERT_TRUE(b.valid);
    EXPECT_NEAR(glm::distance(b.min, c.min), 0.f, 1e-3f);
    EXPECT_NEAR(glm::distance(b.max, c.max), 0.f, 1e-3f);
    auto hit = world.Raycast({0, 0, -20}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, o);
    EXPECT_NEAR(hit->point.z, c.min.z, 1e-3f);
    rt.Destroy(o);
    Frames(1);
  }
}

}  // namespace
}  // namespace physics_test
