// Transforms cache their world values behind a change stamp. Whatever is written, and wherever
// in the chain, the cached answers must be the ones the plain formulas give, bit for bit, and the
// stamp must move exactly when something placing the transform did.
#include "engine/core/Runtime.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using engine::GameObject;
using engine::Transform;

// Multiplies from the root down on each call and reads nothing but parent() and LocalMatrix(). The
// world getters under test are left out, so a stale cached world value cannot slip into the
// expected one.
glm::mat4 Reference(const Transform& t) {
  return t.parent() ? Reference(*t.parent()) * t.LocalMatrix() : t.LocalMatrix();
}
// Composed from the local quaternions instead of being extracted from the matrix, so scale has no
// part in it.
glm::quat ReferenceRotation(const Transform& t) {
  return t.parent() ? ReferenceRotation(*t.parent()) * t.localRotation() : t.localRotation();
}

// Root has two children, mid and other, and leaf hangs under mid. A change to mid reaches leaf and
// leaves other alone; a change to root reaches both. The local values differ by level so that a
// wrong multiplication order shows.
struct Chain {
  engine::Runtime rt;
  GameObject *root, *mid, *leaf, *other;
  Chain() {
    rt.RegisterScene("s", [](engine::Scene&) {});
    rt.LoadScene("s");
    auto& s = *rt.activeScene();
    root = s.CreateObject("root");
    mid = s.CreateObject("mid", root);
    leaf = s.CreateObject("leaf", mid);
    other = s.CreateObject("other", root);
    root->transform().SetLocalPosition({1, 2, 3});
    mid->transform().SetLocalRotation(glm::quat(glm::radians(glm::vec3(10, 20, 30))));
    mid->transform().SetLocalScale({2, 2, 2});
    leaf->transform().SetLocalPosition({0.5f, 0, -1});
  }
};

// The comparison is exact, so the cached path has to do the same float operations in the same
// order as these formulas; a rewrite that is equal on paper may fail here.
void ExpectMatchesFormulas(const Transform& t) {
  EXPECT_EQ(t.WorldMatrix(), Reference(t));
  EXPECT_EQ(t.rotation(), ReferenceRotation(t));
  EXPECT_EQ(t.position(), t.parent() ? glm::vec3(Reference(*t.parent()) * glm::vec4(t.localPosition(), 1.f))
                                     : t.localPosition());
}

TEST(TransformCache, EveryKindOfChangeMovesTheStampAndTheAnswers) {
  struct Case {
    const char* what;
    std::function<void(Chain&)> change;
    bool leafMoves;  // and `other` is a sibling branch: moved only by a change above both
    bool otherMoves;
  };
  // Each change runs twice on a fresh chain. The first case adds to the field, so root's x goes 1,
  // 2, 3; the others write fixed values, so their second run repeats the first. The last one
  // writes what the Chain constructor already set.
  const Case cases[] = {
      {"root moved by its field", [](Chain& c) { c.root->transform().SetLocalPosition(c.root->transform().localPosition() + glm::vec3(1, 0, 0)); }, true, true},
      {"middle turned", [](Chain& c) { c.mid->transform().SetLocalEulerAngles({0, 90, 0}); }, true, false},
      {"middle scaled", [](Chain& c) { c.mid->transform().SetLocalScale({1, 3, 1}); }, true, false},
      {"leaf moved in world space", [](Chain& c) { c.leaf->transform().SetPosition({4, 4, 4}); }, true, false},
      {"leaf re-parented", [](Chain& c) { c.leaf->transform().SetParent(&c.other->transform(), false); }, true, false},
      {"sibling moved", [](Chain& c) { c.other->transform().SetLocalPosition({0, 0, 9}); }, false, true},
      {"same value written again", [](Chain& c) { c.root->transform().SetLocalPosition({1, 2, 3}); }, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Chain c;
    Transform& leaf = c.leaf->transform();
    Transform& other = c.other->transform();
    // Reading the leaf here fills its cached values before the change. Without it the check
    // further down could be the first computation and would miss a stale cache.
    ExpectMatchesFormulas(leaf);
    leaf.Watch();
    other.Watch();
    std::vector<Transform*> moved;
    // The list is static, so whatever has gathered so far is taken out before the change is made.
    Transform::TakeMoved(moved);
    uint64_t leafBefore = leaf.changeStamp(), otherBefore = other.changeStamp();
    EXPECT_EQ(leaf.changeStamp(), leafBefore) << "asking again changes nothing";
    k.change(c);
    k.change(c);  // twice: still listed once
    EXPECT_EQ(leaf.changeStamp() != leafBefore, k.leafMoves);
    EXPECT_EQ(other.changeStamp() != otherBefore, k.otherMoves);
    ExpectMatchesFormulas(leaf);
    ExpectMatchesFormulas(other);
    // The list of moved transforms agrees with the stamps, names only watched ones, each once.
    Transform::TakeMoved(moved);
    EXPECT_EQ(std::count(moved.begin(), moved.end(), &leaf), k.leafMoves ? 1 : 0);
    EXPECT_EQ(std::count(moved.begin(), moved.end(), &other), k.otherMoves ? 1 : 0);
    // The total rules out extra entries: moving root also moves mid, yet the size must be 2, for
    // leaf and other.
    EXPECT_EQ(moved.size(), size_t(k.leafMoves) + size_t(k.otherMoves));
    Transform::TakeMoved(moved);
    EXPECT_TRUE(moved.empty()) << "taken: nothing is left for the next look";
    leaf.Unwatch();
    other.Unwatch();
  }
}

TEST(TransformCache, ATouchedTransformThatGoesAwayLeavesTheListOfMovedOnes) {
  Chain c;
  std::vector<Transform*> moved;
  Transform::TakeMoved(moved);
  c.other->transform().Watch();
  c.leaf->transform().SetLocalPosition({7, 7, 7});
  c.other->transform().SetLocalPosition({8, 8, 8});
  // The leaf was written before being destroyed. The frame has to run before the list is taken,
  // and the comparison looks at addresses without following them.
  c.rt.Destroy(c.leaf);
  c.rt.Frame(1 / 60.f);  // destroyed at the end of the frame
  Transform::TakeMoved(moved);
  EXPECT_EQ(moved, std::vector<Transform*>{&c.other->transform()});
  c.other->transform().Unwatch();
}

TEST(TransformCache, AChildLeftWithoutItsParentStandsAtTheRootOnItsLocalValues) {
  engine::Runtime rt;
  rt.RegisterScene("s", [](engine::Scene&) {});
  rt.LoadScene("s");
  auto& s = *rt.activeScene();
  auto* parent = s.CreateObject("parent");
  auto* child = s.CreateObject("child", parent);
  parent->transform().SetLocalPosition({10, 0, 0});
  child->transform().SetLocalPosition({1, 0, 0});
  EXPECT_EQ(child->transform().position(), glm::vec3(11, 0, 0));
  uint64_t before = child->transform().changeStamp();
  // False keeps the local position at {1, 0, 0}, so the world one drops from 10 + 1 = 11 to 1. The
  // stamp must move although no local value was written.
  child->transform().SetParent(nullptr, false);
  EXPECT_NE(child->transform().changeStamp(), before);
  EXPECT_EQ(child->transform().position(), glm::vec3(1, 0, 0));
  EXPECT_EQ(child->transform().WorldMatrix(), child->transform().LocalMatrix());
}

TEST(TransformCache, AWatchedTransformIsListedUnderWhateverParentItHasNow) {
  Chain c;
  std::vector<Transform*> moved;
  Transform& leaf = c.leaf->transform();
  leaf.Watch();
  // Taking the list empties it, so each check below sees just the step before it.
  Transform::TakeMoved(moved);
  leaf.SetParent(&c.other->transform(), false);
  Transform::TakeMoved(moved);
  EXPECT_EQ(moved, std::vector<Transform*>{&leaf}) << "re-parenting moves it";
  c.mid->transform().SetLocalPosition({5, 5, 5});
  Transform::TakeMoved(moved);
  EXPECT_TRUE(moved.empty()) << "its old parent no longer places it";
  c.other->transform().SetLocalPosition({6, 6, 6});
  Transform::TakeMoved(moved);
  EXPECT_EQ(moved, std::vector<Transform*>{&leaf});
  c.root->transform().SetLocalPosition({7, 7, 7});
  Transform::TakeMoved(moved);
  EXPECT_EQ(moved, std::vector<Transform*>{&leaf}) << "nor does one further up lose it";
  leaf.Unwatch();
  // Root still places the leaf through other, so the empty list is owed to Unwatch(), not to a
  // leaf standing still.
  c.root->transform().SetLocalPosition({8, 8, 8});
  Transform::TakeMoved(moved);
  EXPECT_TRUE(moved.empty());
}

}  // namespace
