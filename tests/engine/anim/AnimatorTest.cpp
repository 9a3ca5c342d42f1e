/*
 * Drives an Animator component through a real Runtime: the tests set parameters or time settings,
 * advance whole frames and check which events were heard, which state is current and what the
 * bound tracks wrote. The fixture listens to the controller's three events, so seen holds them in
 * firing order, and listeners added by a test run alongside.
 */
#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine::anim;
using engine::GameObject;
using engine::Runtime;
using engine::Scene;

// A hand-over: the object shows, the character freezes holding it out, and the end is told.
std::shared_ptr<const Controller> GiveController() {
  ControllerDesc d;
  d.parameters = {{"give", ParamType::Bool, 0}};
  StateDesc idle{"Idle", {1.f, true, {}, {}}, 1, ""};
  StateDesc give{"Give",
                 {2.f,
                  false,
                  {{"ShowGiveObj", 0.2f}, {"HangGiving", 0.6f}, {"DoneGiving", 2.f}},
                  {{"arm", TrackKind::Vec3, {{0.f, glm::vec3(0.f)}, {1.f, glm::vec3(0, 90, 0)}}}}},
                 1,
                 ""};
  d.states = {idle, give};
  // Give is entered as soon as the flag is true, but left only when the flag is false and the 2 s
  // clip has reached its end.
  d.transitions = {{"Idle", "Give", {{"give", ConditionMode::If, 0}}, false, 1},
                   {"Give", "Idle", {{"give", ConditionMode::IfNot, 0}}, true, 1}};
  return Controller::Build(d, "giver");
}

struct AnimatorFixture : ::testing::Test {
  Runtime rt;
  Animator* anim = nullptr;
  GameObject* arm = nullptr;
  std::vector<std::string> seen;

  void SetUp() override {
    rt.RegisterScene("s", [this](Scene& s) {
      auto* o = s.CreateObject("guard");
      arm = s.CreateObject("arm", o);
      anim = o->AddComponent<Animator>(GiveController());
    });
    rt.LoadScene("s");
    for (const char* e : {"ShowGiveObj", "HangGiving", "DoneGiving"})
      anim->AddListener(e, [this, e] { seen.emplace_back(e); });
  }
};

TEST_F(AnimatorFixture, HangFreezesEvenAcrossALongFrameUntilSpeedReturns) {
  anim->AddListener("HangGiving", [this] { anim->speed = 0; });
  anim->SetBool("give", true);
  // This one frame is longer than the whole 2 s clip, yet speed 0 set at 0.6 s stops it there, so
  // DoneGiving is not reached.
  rt.Frame(5.f);
  EXPECT_EQ(seen, (std::vector<std::string>{"ShowGiveObj", "HangGiving"}));
  EXPECT_TRUE(anim->IsInState("Give"));
  rt.Frame(5.f);
  EXPECT_EQ(seen.size(), 2u);

  anim->speed = 1;
  anim->SetBool("give", false);
  // From 0.6 s only 1.4 s of clip remain, which fit in this frame.
  rt.Frame(2.f);
  EXPECT_EQ(seen.back(), "DoneGiving");
  EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST_F(AnimatorFixture, FollowsScaledTimeUnlessUnscaled) {
  anim->SetBool("give", true);
  rt.time.timeScale = 0;
  rt.Frame(0.5f);
  EXPECT_TRUE(seen.empty());
  anim->updateMode = UpdateMode::UnscaledTime;
  rt.Frame(0.5f);
  // Half a second passes the event at 0.2 s but not the one at 0.6 s.
  EXPECT_EQ(seen, std::vector<std::string>{"ShowGiveObj"});
}

TEST_F(AnimatorFixture, TracksWriteThroughTheBoundSetter) {
  anim->BindTransform("arm", arm, TransformProperty::LocalEulerAngles);
  anim->SetBool("give", true);
  rt.Frame(0.5f);
  // The track turns from 0 to 90 degrees in one second, so 0.5 s gives 45 and, further down, 0.75
  // s gives 67.5.
  EXPECT_NEAR(arm->transform().localEulerAngles().y, 45.f, 0.01f);

  float y = 0;
  anim->BindVec3("arm", [&](const glm::vec3& e) { y = e.y; });  // replaces the transform binding
  rt.Frame(0.25f);
  EXPECT_NEAR(y, 67.5f, 0.01f);
  EXPECT_NEAR(arm->transform().localEulerAngles().y, 45.f, 0.01f);
}

TEST_F(AnimatorFixture, ListenersMayBeRemovedFromACallbackAndInterfacesHearAll) {
  struct All : AnimationEventListener {
    std::vector<std::string> got;
    void OnAnimationEvent(const std::string& e) override { got.push_back(e); }
  } all;
  anim->AddListener(&all);
  Animator::ListenerId once = 0;
  int onceCalls = 0;
  once = anim->AddListener("ShowGiveObj", [&] {
    ++onceCalls;
    anim->RemoveListener(once);
  });
  anim->SetBool("give", true);
  rt.Frame(0.3f);
  // Play restarts the state from its beginning, so the event at 0.2 s comes round again.
  anim->Play("Give");
  rt.Frame(0.3f);
  EXPECT_EQ(onceCalls, 1);
  EXPECT_EQ(all.got, (std::vector<std::string>{"ShowGiveObj", "ShowGiveObj"}));
  anim->RemoveListener(&all);
  anim->Play("Give");
  rt.Frame(0.3f);
  EXPECT_EQ(all.got.size(), 2u);
  // The fixture's own listener heard the event on each of the three runs.
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
