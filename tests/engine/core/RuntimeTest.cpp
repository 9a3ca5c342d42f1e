/*
 * Drives a Runtime through scene loads, single frames and destruction, and checks which callbacks
 * run and in what order. Probe components write their callbacks to a log that the fixture owns,
 * and Take hands over the entries since the last check and empties it. Small local components act
 * from inside a callback, because the runtime postpones destruction and scene loads asked for
 * during a frame until that frame ends. Outside a frame both happen at once, so results can be
 * checked on the next line.
 */
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Component;
using engine::GameObject;
using engine::Runtime;
using engine::Scene;

// Probes reach the current test's log through this pointer; while it is null they stay silent.
std::vector<std::string>* gLog = nullptr;

// Records every lifecycle callback as "name:callback".
class Probe : public Component {
 public:
  explicit Probe(std::string n) : name(std::move(n)) {}
  std::string name;
  void Say(const char* what) {
    if (gLog) gLog->push_back(name + ":" + what);
  }
  void OnCreate() override { Say("create"); }
  void OnEnable() override { Say("enable"); }
  void Start() override { Say("start"); }
  void Update() override { Say("update"); }
  void LateUpdate() override { Say("late"); }
  void OnDisable() override { Say("disable"); }
  void OnDestroy() override { Say("destroy"); }
};

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  // Runtimes are locals of the test bodies and are destroyed before this runs, so callbacks from
  // their destruction still find a living log.
  void TearDown() override { gLog = nullptr; }
  std::vector<std::string> log;
  // Empties the log as it returns it, so each check sees just what happened since the previous
  // one.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

TEST_F(RuntimeTest, LifecycleRunsInTheDocumentedOrder) {
  Runtime rt;
  rt.RegisterScene("s", [](Scene& s) {
    auto* parent = s.CreateObject("parent");
    auto* child = s.CreateObject("child", parent);
    child->AddComponent<Probe>("child");  // added first, but the parent still goes first
    parent->AddComponent<Probe>("parent");
    auto* off = s.CreateObject("off");
    off->AddComponent<Probe>("off")->SetEnabled(false);
  });
  EXPECT_TRUE(Take().empty()) << "nothing runs before a scene is loaded";
  rt.LoadScene("s");
  // Create and enable run as a pair per object before moving on to the next, parent first. A
  // disabled component is created but not enabled, and the frame below does not start it either.
  EXPECT_EQ(Take(), (std::vector<std::string>{"parent:create", "parent:enable", "child:create", "child:enable",
                                              "off:create"}));
  rt.Frame(1 / 60.f);
  // Start comes in creation order of the components, before any Update.
  EXPECT_EQ(Take(), (std::vector<std::string>{"child:start", "parent:start", "child:update", "parent:update",
                                              "child:late", "parent:late"}));

  rt.Destroy(rt.activeScene()->Find("parent"));
  EXPECT_EQ(Take(), (std::vector<std::string>{"child:disable", "child:destroy", "parent:disable", "parent:destroy"}))
      << "children go before their parent";
  EXPECT_EQ(rt.activeScene()->Find("child"), nullptr);
}

TEST_F(RuntimeTest, DestructionDuringAFrameWaitsForItsEnd) {
  struct Killer : Component {
    GameObject* victim = nullptr;
    void Update() override {
      if (victim) runtime().Destroy(victim);
      // Cleared because the object is gone after this frame, and the next Update would pass on a
      // dangling pointer.
      victim = nullptr;
    }
  };
  Runtime rt;
  engine::ObjectHandle victimHandle;
  rt.RegisterScene("s", [&](Scene& s) {
    auto* k = s.CreateObject("killer")->AddComponent<Killer>();
    auto* v = s.CreateObject("victim");
    v->AddComponent<Probe>("victim");
    k->victim = v;
    // A handle can still be asked about after the object is gone, which a raw pointer can't.
    victimHandle = v->handle();
  });
  rt.LoadScene("s");
  Take();
  rt.Frame(1 / 60.f);
  // The victim was destroyed in Update of an earlier component: its own Update and LateUpdate
  // still ran this frame (it is walked after the killer), then it went at the frame's end.
  EXPECT_EQ(Take(), (std::vector<std::string>{"victim:start", "victim:update", "victim:late", "victim:disable",
                                              "victim:destroy"}));
  EXPECT_EQ(rt.Resolve(victimHandle), nullptr) << "a stale handle resolves to nothing";
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(RuntimeTest, DeactivationDisablesTheSubtreeAndReactivationDoesNotCreateAgain) {
  Runtime rt;
  rt.RegisterScene("s", [](Scene& s) {
    auto* root = s.CreateObject("root");
    s.CreateObject("leaf", root)->AddComponent<Probe>("leaf");
  });
  rt.LoadScene("s");
  rt.Frame(1 / 60.f);
  Take();
  auto* root = rt.activeScene()->Find("root");
  root->SetActive(false);
  EXPECT_EQ(Take(), std::vector<std::string>{"leaf:disable"});
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(Take().empty()) << "inactive objects get no updates";
  // Reactivation brings OnEnable alone; OnCreate belongs to the first activation.
  root->SetActive(true);
  EXPECT_EQ(Take(), std::vector<std::string>{"leaf:enable"});
}

TEST_F(RuntimeTest, PersistentObjectsSurviveASceneChange) {
  Runtime rt;
  rt.RegisterScene("a", [&](Scene& s) {
    auto* keep = s.CreateObject("keep");
    keep->AddComponent<Probe>("keep");
    s.CreateObject("gone")->AddComponent<Probe>("gone");
  });
  rt.RegisterScene("b", [](Scene& s) { s.CreateObject("fresh")->AddComponent<Probe>("fresh"); });
  rt.LoadScene("a");
  rt.DontDestroyOnLoad(rt.activeScene()->Find("keep"));
  rt.Frame(1 / 60.f);
  Take();
  rt.LoadScene("b");
  // The old scene is torn down completely before the new one is created, and keep logs nothing
  // because the change does not touch it.
  EXPECT_EQ(Take(), (std::vector<std::string>{"gone:disable", "gone:destroy", "fresh:create", "fresh:enable"}));
  EXPECT_NE(rt.persistentScene().Find("keep"), nullptr);
  EXPECT_EQ(rt.activeScene()->name(), "b");
  rt.Frame(1 / 60.f);
  auto got = Take();
  EXPECT_NE(std::find(got.begin(), got.end(), "keep:update"), got.end());
}

TEST_F(RuntimeTest, AnObjectMovedToThePersistentSceneWhileActivatingSkipsNoOther) {
  struct Keeper : Component {
    // Takes the object out of the scene's list while the scene is walking that list to activate
    // it. A walk by plain index would then step over next, which slides into the freed place.
    void OnCreate() override { runtime().DontDestroyOnLoad(gameObject()); }
  };
  Runtime rt;
  rt.RegisterScene("s", [](Scene& s) {
    s.CreateObject("keeper")->AddComponent<Keeper>();
    s.CreateObject("next")->AddComponent<Probe>("next");
  });
  rt.LoadScene("s");
  EXPECT_EQ(Take(), (std::vector<std::string>{"next:create", "next:enable"}));
  EXPECT_NE(rt.persistentScene().Find("keeper"), nullptr);
}

TEST_F(RuntimeTest, SceneLoadAskedForDuringAFrameHappensAtItsEnd) {
  struct Loader : Component {
    // The request comes from a component of the scene to be replaced, so loading at once would
    // destroy the object whose Update is still running.
    void Update() override { runtime().LoadScene("b"); }
  };
  Runtime rt;
  rt.RegisterScene("a", [](Scene& s) { s.CreateObject("l")->AddComponent<Loader>(); });
  rt.RegisterScene("b", [](Scene&) {});
  rt.LoadScene("a");
  rt.Frame(1 / 60.f);
  EXPECT_EQ(rt.activeScene()->name(), "b");
  EXPECT_FALSE(rt.LoadScene("nope"));

  auto op = rt.LoadSceneAsync("a");
  op->allowSceneActivation = false;
  rt.Frame(1 / 60.f);
  EXPECT_EQ(rt.activeScene()->name(), "b") << "held back";
  // A held load rests at 0.9 and is not done; the remainder is the activation itself.
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  op->allowSceneActivation = true;
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(rt.activeScene()->name(), "a");
}

TEST_F(RuntimeTest, AnAsyncLoadByBuildIndexWaitsForActivationAndKeepsPersistentObjects) {
  Runtime rt;
  rt.RegisterScene("first", [](Scene& s) { s.CreateObject("keep")->AddComponent<Probe>("keep"); });
  rt.RegisterScene("second", [](Scene& s) { s.CreateObject("fresh")->AddComponent<Probe>("fresh"); });
  rt.LoadScene("first");
  rt.DontDestroyOnLoad(rt.activeScene()->Find("keep"));
  uint64_t loads = rt.sceneLoads();

  // Build indices follow the order of registration from zero, so 1 is "second".
  auto op = rt.LoadSceneAsync(1);
  op->allowSceneActivation = false;
  for (int i = 0; i < 30; ++i) rt.Frame(1 / 60.f);
  EXPECT_EQ(rt.activeScene()->name(), "first") << "held back";
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  op->allowSceneActivation = true;
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(rt.activeScene()->name(), "second");
  EXPECT_EQ(rt.activeScene()->buildIndex(), 1);
  EXPECT_EQ(rt.sceneLoads(), loads + 1);
  EXPECT_NE(rt.persistentScene().Find("keep"), nullptr);

  // Two scenes are registered, so index 7 matches none. The operation comes back already done, so
  // code waiting on it is not stuck, and the scene and load count stay as they were.
  auto bad = rt.LoadSceneAsync(7);
  EXPECT_TRUE(bad->isDone) << "nothing to wait for";
  rt.Frame(1 / 60.f);
  EXPECT_EQ(rt.activeScene()->name(), "second");
  EXPECT_EQ(rt.sceneLoads(), loads + 1);
}

TEST_F(RuntimeTest, ASceneLoadedAfterAnotherTakesItsPhysicsStepsOnTheSameFramesAsOneLoadedFirst) {
  struct Counter : Component {
    std::vector<uint64_t>* frames = nullptr;
    void FixedUpdate() override { frames->push_back(time().frameCount); }
  };
  // The frames (counted from the scene's first) in which each physics step ran.
  auto stepsOf = [](int framesBefore) {
    Runtime rt;
    std::vector<uint64_t> frames;
    rt.RegisterScene("before", [](Scene&) {});
    rt.RegisterScene("game", [&](Scene& s) { s.CreateObject("c")->AddComponent<Counter>()->frames = &frames; });
    if (framesBefore) {
      rt.LoadScene("before");
      for (int i = 0; i < framesBefore; ++i) rt.Frame(1 / 60.f);
      rt.LoadSceneAsync("game");
      rt.Frame(1 / 60.f);  // the load happens at this frame's end
    } else {
      rt.LoadScene("game");
    }
    const uint64_t first = rt.time.frameCount + 1;  // the scene's first frame is the next one
    for (int i = 0; i < 60; ++i) rt.Frame(1 / 60.f);
    // Makes the numbers relative to the scene's first frame, so runs with different histories can
    // be compared.
    for (auto& f : frames) f -= first;
    return frames;
  };
  // With 7 frames before and one for the load, 0.1333 s has passed: six steps of 0.02 s and 0.0133
  // s over. Carried into the new scene, that rest would bring its first step a frame early, so it
  // must not leak across a load.
  EXPECT_EQ(stepsOf(7), stepsOf(0));
}

TEST_F(RuntimeTest, FixedStepsRunAtFiftyHertzOnScaledTime) {
  struct Counter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  Runtime rt;
  Counter* c = nullptr;
  rt.RegisterScene("s", [&](Scene& s) { c = s.CreateObject("c")->AddComponent<Counter>(); });
  rt.LoadScene("s");
  for (int i = 0; i < 60; ++i) rt.Frame(1 / 60.f);
  // Sixty frames make one second, or 50 steps of 0.02 s; one either way allows for rounding in the
  // summed frame times.
  EXPECT_NEAR(c->steps, 50, 1);
  rt.time.timeScale = 0;
  int before = c->steps;
  for (int i = 0; i < 60; ++i) rt.Frame(1 / 60.f);
  EXPECT_EQ(c->steps, before) << "a stopped game takes no physics steps";
  rt.time.timeScale = 1;
  rt.Frame(10.f);  // a stall: capped, not 500 steps
  // Five steps cover 0.1 s, so most of the ten-second stall is dropped and not caught up later in
  // a burst.
  EXPECT_LE(c->steps - before, 5);
}

}  // namespace

namespace {

// Moving a to the end turns abc into bca: b and c close the gap and keep their own order.
TEST(TransformOrder, LastSiblingMovesOnlyThatChildToTheEnd) {
  Runtime rt;
  rt.RegisterScene("s", [](Scene& s) {
    auto* root = s.CreateObject("root");
    for (const char* n : {"a", "b", "c"}) s.CreateObject(n, root);
  });
  rt.LoadScene("s");
  auto* root = rt.activeScene()->Find("root");
  root->transform().children()[0]->SetAsLastSibling();
  std::string order;
  for (auto* t : root->transform().children()) order += t->gameObject()->name;
  EXPECT_EQ(order, "bca");
  // Without a parent there is no child list to reorder, so the call just has to return without
  // harm.
  root->transform().SetAsLastSibling();  // a root has no siblings to pass
}

}  // namespace
