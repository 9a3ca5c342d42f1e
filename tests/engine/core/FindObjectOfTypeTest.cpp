// FindObjectOfType keeps its answers between calls; these are the changes that must still be
// seen at once by the next call, each after an answer (or a miss) was kept.
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

namespace {

using engine::Component;
using engine::GameObject;
using engine::Runtime;
using engine::Scene;

struct Thing : Component {};
struct Special : Thing {};

// Asks for its own kind while it is being destroyed, as a component tidying up might.
struct AsksWhenGone : Component {
  AsksWhenGone** seen = nullptr;
  void OnDestroy() override { *seen = gameObject()->scene()->FindObjectOfType<AsksWhenGone>(); }
};

TEST(FindObjectOfType, AKeptAnswerFollowsEveryChangeOfWhatItWouldFind) {
  Runtime rt;
  rt.RegisterScene("s", [](Scene& s) {
    s.CreateObject("first");
    s.CreateObject("second");
  });
  rt.LoadScene("s");
  Scene& s = *rt.activeScene();
  GameObject* first = s.Find("first");
  GameObject* second = s.Find("second");

  EXPECT_EQ(s.FindObjectOfType<Thing>(), nullptr);
  Thing* late = second->AddComponent<Thing>();
  EXPECT_EQ(s.FindObjectOfType<Thing>(), late) << "a kept miss gives way to a component added since";

  Special* earlier = first->AddComponent<Special>();
  EXPECT_EQ(s.FindObjectOfType<Thing>(), earlier) << "an object created earlier comes first";
  EXPECT_EQ(s.FindObjectOfType<Special>(), earlier);

  rt.Destroy(earlier);
  EXPECT_EQ(s.FindObjectOfType<Thing>(), late) << "a destroyed component is not answered";
  EXPECT_EQ(s.FindObjectOfType<Special>(), nullptr);

  // Marked during a frame, the object lives until the frame ends but is no longer found.
  struct Killer : Component {
    GameObject* victim = nullptr;
    Thing** seen = nullptr;
    void Update() override {
      if (!victim) return;
      *seen = gameObject()->scene()->FindObjectOfType<Thing>();  // kept: the victim's
      runtime().Destroy(victim);
      *seen = gameObject()->scene()->FindObjectOfType<Thing>();
      victim = nullptr;
    }
  };
  Thing* seenInFrame = nullptr;
  auto* killer = first->AddComponent<Killer>();
  killer->victim = second;
  killer->seen = &seenInFrame;
  rt.Frame(1 / 60.f);
  EXPECT_EQ(seenInFrame, nullptr) << "an object marked for destruction is not answered, even before it goes";

  AsksWhenGone* seenByItself = nullptr;
  auto* asker = s.CreateObject("asker")->AddComponent<AsksWhenGone>();
  asker->seen = &seenByItself;
  EXPECT_EQ(s.FindObjectOfType<AsksWhenGone>(), asker);
  seenByItself = asker;
  rt.Destroy(asker);
  EXPECT_EQ(seenByItself, nullptr) << "a component is not answered to its own OnDestroy";
}

TEST(FindObjectOfType, AnObjectMovedToThePersistentSceneIsFoundThereOnly) {
  Runtime rt;
  rt.RegisterScene("s", [](Scene& s) { s.CreateObject("keeper")->AddComponent<Thing>(); });
  rt.LoadScene("s");
  Scene& s = *rt.activeScene();
  Thing* t = s.FindObjectOfType<Thing>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(rt.persistentScene().FindObjectOfType<Thing>(), nullptr);
  rt.DontDestroyOnLoad(t->gameObject());
  EXPECT_EQ(s.FindObjectOfType<Thing>(), nullptr);
  EXPECT_EQ(rt.persistentScene().FindObjectOfType<Thing>(), t);
}

}  // namespace
