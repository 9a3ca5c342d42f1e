// The typed registries (Scene::Each) and the frame's per-callback walks: both must see exactly
// what a walk of every component would, in the same order, whatever callbacks do meanwhile.
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Component;
using engine::GameObject;
using engine::Runtime;
using engine::Scene;

// Deriving from Registered is what puts a component in the list that Each walks; the name tells
// entries apart in the expected orders.
struct Marker : engine::Registered<Marker> {
  explicit Marker(std::string n = "") : name(std::move(n)) {}
  std::string name;
};

// Reads the registry through Each. The tests compare it with Found, which asks FindObjectsOfType
// for the same components, so the two routes must agree on both content and order.
std::vector<std::string> Names(Scene& s) {
  std::vector<std::string> out;
  s.Each<Marker>([&](Marker* m) { out.push_back(m->name); });
  return out;
}
std::vector<std::string> Found(Scene& s) {
  std::vector<std::string> out;
  for (Marker* m : s.FindObjectsOfType<Marker>()) out.push_back(m->name);
  return out;
}

TEST(Registry, ListsInTheOrderOfFindObjectsOfTypeWhateverTheOrderOfAdding) {
  Runtime rt;
  rt.RegisterScene("s", [](Scene& s) {
    auto* a = s.CreateObject("a");
    auto* b = s.CreateObject("b");
    auto* c = s.CreateObject("c");
    // Markers are added as c, a1, b.child, a2, on purpose out of step with the objects. The list
    // sorts by the object's creation first and by order of adding within one object second, which
    // gives a1, a2, c, b.child. Being a child of b does not move b.child ahead of c.
    c->AddComponent<Marker>("c");
    a->AddComponent<Marker>("a1");
    s.CreateObject("b.child", b)->AddComponent<Marker>("b.child");
    b->AddComponent<Component>();  // not registered: never listed
    a->AddComponent<Marker>("a2");
  });
  rt.LoadScene("s");
  Scene& s = *rt.activeScene();
  EXPECT_EQ(Names(s), (std::vector<std::string>{"a1", "a2", "c", "b.child"})) << "objects in creation order";
  EXPECT_EQ(Names(s), Found(s));

  // Added later to an old object, it takes the object's place, not the end.
  s.Find("b")->AddComponent<Marker>("b");
  // GetComponent gives the first marker on the object, a1, so a2 stays.
  rt.Destroy(s.Find("a")->GetComponent<Marker>());
  EXPECT_EQ(Names(s), (std::vector<std::string>{"a2", "b", "c", "b.child"}));
  EXPECT_EQ(Names(s), Found(s));
}

TEST(Registry, JoinAndLeaveWhileWalkingTakeEffectWhenTheWalkEnds) {
  Runtime rt;
  rt.RegisterScene("s", [](Scene& s) {
    for (const char* n : {"one", "two", "three", "four"}) s.CreateObject(n)->AddComponent<Marker>(n);
  });
  rt.LoadScene("s");
  Scene& s = *rt.activeScene();
  std::vector<std::string> seen, inner;
  // The first callback adds two markers and destroys an object while the walk is under way.
  // Additions wait until the walk is over, but a destroyed entry is skipped from that moment, so
  // the callback never receives a dead pointer.
  s.Each<Marker>([&](Marker* m) {
    seen.push_back(m->name);
    if (m->name == "one") {
      s.CreateObject("five")->AddComponent<Marker>("five");
      s.Find("two")->AddComponent<Marker>("two.b");
      rt.Destroy(s.Find("three"));  // outside a frame: gone at once, mid-walk
      // Nesting must not let the waiting additions in: the inner walk ends while the outer one is
      // still running, and merging then would shift entries under it.
      inner = Names(s);              // a nested walk sees the same settled list
    }
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "four"}));
  EXPECT_EQ(inner, (std::vector<std::string>{"one", "two", "four"}));
  // With the outer walk over, the additions take their sorted places: two.b right behind two,
  // since they share an object, and five at the end as the newest object.
  EXPECT_EQ(Names(s), (std::vector<std::string>{"one", "two", "two.b", "four", "five"}));
  EXPECT_EQ(Names(s), Found(s));
}

TEST(Registry, InactiveOnesStayListedInPlaceAndDestroyedOnesAreSkippedAtOnce) {
  struct Killer : Component {
    std::vector<std::string>* out = nullptr;
    // During a frame this marks b and leaves it in memory until the frame ends. LateUpdate then
    // lists the markers in that gap, where b must already be missing.
    void Update() override { runtime().Destroy(gameObject()->scene()->Find("b")); }
    void LateUpdate() override { *out = Names(*gameObject()->scene()); }
  };
  Runtime rt;
  std::vector<std::string> lateSeen;
  rt.RegisterScene("s", [&](Scene& s) {
    for (const char* n : {"a", "b", "c"}) s.CreateObject(n)->AddComponent<Marker>(n);
    s.CreateObject("killer")->AddComponent<Killer>()->out = &lateSeen;
  });
  rt.LoadScene("s");
  Scene& s = *rt.activeScene();
  s.Find("a")->SetActive(false);
  std::vector<bool> live;
  s.Each<Marker>([&](Marker* m) { live.push_back(m->isActiveAndEnabled()); });
  // Each does not filter by activity, so a caller that wants live components has to test
  // isActiveAndEnabled itself.
  EXPECT_EQ(live, (std::vector<bool>{false, true, true}));
  s.Find("a")->SetActive(true);
  EXPECT_EQ(Names(s), (std::vector<std::string>{"a", "b", "c"}));

  rt.Frame(1 / 60.f);
  EXPECT_EQ(lateSeen, (std::vector<std::string>{"a", "c"})) << "destroyed during the frame, skipped before its end";
  EXPECT_EQ(Names(s), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Names(s), Found(s));
}

TEST(Registry, AnObjectMovedToThePersistentSceneTakesItsEntriesAlong) {
  Runtime rt;
  rt.RegisterScene("a", [](Scene& s) {
    s.CreateObject("stay")->AddComponent<Marker>("stay");
    auto* keep = s.CreateObject("keep");
    keep->AddComponent<Marker>("keep");
    s.CreateObject("keep.child", keep)->AddComponent<Marker>("keep.child");
  });
  rt.RegisterScene("b", [](Scene& s) { s.CreateObject("fresh")->AddComponent<Marker>("fresh"); });
  rt.LoadScene("a");
  // Created after keep, yet listed before it below: in the persistent scene the order is that of
  // arrival, and keep arrives with the next line. Its child comes along and stays behind it.
  rt.persistentScene().CreateObject("early")->AddComponent<Marker>("early");
  rt.DontDestroyOnLoad(rt.activeScene()->Find("keep"));
  EXPECT_EQ(Names(*rt.activeScene()), std::vector<std::string>{"stay"});
  EXPECT_EQ(Names(rt.persistentScene()), (std::vector<std::string>{"early", "keep", "keep.child"}));
  EXPECT_EQ(Names(rt.persistentScene()), Found(rt.persistentScene()));

  rt.LoadScene("b");
  EXPECT_EQ(Names(*rt.activeScene()), std::vector<std::string>{"fresh"});
  EXPECT_EQ(Names(rt.persistentScene()), (std::vector<std::string>{"early", "keep", "keep.child"}));
  // Destroying the parent must remove the child's entry as well, leaving just early.
  rt.Destroy(rt.persistentScene().Find("keep"));
  EXPECT_EQ(Names(rt.persistentScene()), std::vector<std::string>{"early"});
}

// The frame walks only the components that can do something in each callback; what they see
// must be what a walk of every component saw.
std::vector<std::string>* gLog = nullptr;
// Logs its Start and Update, then runs onUpdate, so a test can change the scene in the middle of
// the update walk. The log entry comes first, which keeps a ticker's own line ahead of anything
// its action causes.
struct Ticker : Component {
  explicit Ticker(std::string n) : name(std::move(n)) {}
  std::string name;
  std::function<void()> onUpdate;
  void Start() override { gLog->push_back(name + ":start"); }
  void Update() override {
    gLog->push_back(name + ":update");
    if (onUpdate) onUpdate();
  }
};
struct LateOnly : Component {
  void LateUpdate() override { gLog->push_back("late"); }
};

TEST(FrameWalks, SwitchedOnAheadOfTheWalkJoinsItAddedWaitsForTheNextFrame) {
  std::vector<std::string> log;
  // The log is a local, so the global pointer has to be cleared before the test returns.
  gLog = &log;
  Runtime rt;
  Ticker* later = nullptr;
  rt.RegisterScene("s", [&](Scene& s) {
    auto* first = s.CreateObject("first")->AddComponent<Ticker>("first");
    s.CreateObject("still")->AddComponent<Component>();  // overrides nothing
    later = s.CreateObject("later")->AddComponent<Ticker>("later");
    s.CreateObject("late")->AddComponent<LateOnly>();
    // The pointer first is copied because it is a local of the builder, which has returned by the
    // time the action runs; rt and later belong to the test and can be held by reference.
    first->onUpdate = [&, first] {
      if (rt.time.frameCount == 2) later->gameObject()->SetActive(true);
      if (rt.time.frameCount == 3) first->gameObject()->AddComponent<Ticker>("added");
    };
  });
  rt.LoadScene("s");
  rt.Frame(1 / 60.f);
  // Both starts come before the first update, and the plain Component leaves no trace.
  EXPECT_EQ(log, (std::vector<std::string>{"first:start", "later:start", "first:update", "later:update", "late"}));
  log.clear();
  later->gameObject()->SetActive(false);
  rt.Frame(1 / 60.f);  // switched on again by "first", ahead of the walk: updated this frame
  rt.Frame(1 / 60.f);  // "added" joins the next frame, in creation order
  rt.Frame(1 / 60.f);
  // In frame 3 the new ticker neither starts nor updates; its start opens frame 4. It then updates
  // after later although it sits on the older object first, because frame walks follow the
  // creation order of components, not of objects as Each does.
  EXPECT_EQ(log, (std::vector<std::string>{"first:update", "later:update", "late",                   //
                                           "first:update", "later:update", "late",                   //
                                           "added:start", "first:update", "later:update", "added:update", "late"}));
  log.clear();
  later->gameObject()->SetActive(false);
  rt.Frame(1 / 60.f);
  // Switched on between frames, later returns to its old place between first and added, and does
  // not start a second time.
  later->gameObject()->SetActive(true);
  rt.Frame(1 / 60.f);
  EXPECT_EQ(log, (std::vector<std::string>{"first:update", "added:update", "late",  //
                                           "first:update", "later:update", "added:update", "late"}));
  gLog = nullptr;
}

TEST(FrameWalks, SwitchedOffAheadIsSkippedLateComersStartInPlaceMovedOnesComeFirstNextFrame) {
  std::vector<std::string> log;
  gLog = &log;
  Runtime rt;
  Ticker *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
  rt.RegisterScene("s", [&](Scene& s) {
    a = s.CreateObject("a")->AddComponent<Ticker>("a");
    b = s.CreateObject("b")->AddComponent<Ticker>("b");
    c = s.CreateObject("c")->AddComponent<Ticker>("c");
    d = s.CreateObject("d")->AddComponent<Ticker>("d");
    // Switched off while the scene is still being built, b has not started when a turns it on in
    // frame 3. It must wait for the start pass of frame 4, whereas c, started in frame 1, updates
    // again in the very frame that enables it.
    b->gameObject()->SetActive(false);  // never live until frame 3
    a->onUpdate = [&] {
      switch (rt.time.frameCount) {
        case 2: c->SetEnabled(false); break;
        case 3:
          b->gameObject()->SetActive(true);
          c->SetEnabled(true);
          break;
        // The move happens before d has had its turn, so d misses frame 5. From frame 6 it runs
        // ahead of the others, since persistent objects are walked first.
        case 5: rt.DontDestroyOnLoad(d->gameObject()); break;
        default: break;
      }
    };
  });
  rt.LoadScene("s");
  for (int i = 0; i < 6; ++i) rt.Frame(1 / 60.f);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "a:start", "c:start", "d:start", "a:update", "c:update", "d:update",  // 1
                     "a:update", "d:update",                                               // 2: c off
                     "a:update", "c:update", "d:update",                                   // 3: b not started
                     "b:start", "a:update", "b:update", "c:update", "d:update",            // 4
                     "a:update", "b:update", "c:update",                                   // 5: d moved
                     "d:update", "a:update", "b:update", "c:update",                       // 6: persistent first
                 }));
  gLog = nullptr;
}

}  // namespace
