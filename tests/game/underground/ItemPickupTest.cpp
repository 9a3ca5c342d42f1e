// Ores laid by hand: their lasting names, collected once and gone for good (on the same store,
// across restarts of the scene), and frozen where they lie until the eye sees them clear of the
// ground.
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/Layers.h"
#include "game/state/KeyTable.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/ItemCollect.h"
#include "game/underground/ItemPickup.h"
#include "game/underground/RandomObjectSpawner.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::ItemPickSetup;
using game::ItemPickup;
using testing_support::SceneHarness;

// The key comes from the position alone, so a laid ore gets the same key in a later run as long as
// it is not moved. Rounding goes to the even neighbour: -13.5 becomes -14 but -40.5 becomes -40,
// where rounding halves away from zero would give -41.
TEST(ItemPickSetup, NamesAnOreByItsPositionRoundedHalfToEvenAndTheNameIsAFlagKey) {
  struct {
    glm::vec3 at;
    const char* key;
  } cases[] = {
      {{3.2f, -2.1f, 4.8f}, "Ore_3_-2_5"},
      {{2.5f, -0.5f, -1.5f}, "Ore_2_0_-2"},  // halves to the even side; -0 is written 0
      {{3.5f, 0.49f, -2.5f}, "Ore_4_0_-2"},
      {{-13.5f, -40.5f, 0.5f}, "Ore_-14_-40_0"},
  };
  // The two functions have to agree: a name built by KeyFor that KindOfKey did not recognise would
  // not count as a flag key.
  for (const auto& c : cases) {
    EXPECT_EQ(ItemPickSetup::KeyFor(c.at), c.key);
    EXPECT_EQ(game::KindOfKey(c.key), game::KeyKind::Flag) << c.key;
  }
  // Each name breaks the form in one way: a number too few, a negative zero, a leading zero, a
  // number too many, a letter, and an empty number.
  for (const char* notOne : {"Ore_1_2", "Ore_1_-0_2", "Ore_01_2_3", "Ore_1_2_3_4", "Ore_a_2_3", "Ore__2_3"})
    EXPECT_EQ(game::KindOfKey(notOne), std::nullopt) << notOne;
}

// Collects the laid ores whether they are active or not, which lets the caller find a collected
// ore and check that it is off.
std::vector<ItemPickSetup*> LaidOres(SceneHarness& h) {
  std::vector<ItemPickSetup*> out;
  for (auto& o : h.scene().objects())
    if (auto* s = o->GetComponent<ItemPickSetup>()) out.push_back(s);
  return out;
}

TEST(ItemPickup, ALaidOreCollectedOnceStaysGoneAfterARestartOnTheSameStore) {
  // The pref is set before the scene loads, so the scene comes up with the mission already at 26.
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("IndexMission", 26); });
  h.Step(5);
  std::vector<ItemPickSetup*> ores = LaidOres(h);
  ASSERT_GE(ores.size(), 3u) << "a few ores are laid by hand in the cell block";
  for (auto* s : ores) EXPECT_TRUE(s->gameObject()->activeSelf()) << s->oreID;
  // The key and the kind are copied out here because the loop below looks the components up afresh
  // after each restart.
  const std::string name = ores[0]->gameObject()->name, key = ores[0]->oreID;
  const game::ObjectType kind = ores[0]->gameObject()->GetComponent<game::ItemCollect>()->oreType;

  ores[0]->gameObject()->GetComponent<game::ItemCollect>()->Interact();
  // Collecting takes some time to play out, so the object is checked half a second later and not
  // straight after Interact.
  h.StepSeconds(0.5);
  EXPECT_FALSE(ores[0]->gameObject()->activeSelf());
  EXPECT_TRUE(h.prefs().HasKey(key));
  EXPECT_EQ(game::InventoryManager::Instance->GetOreCount(kind), 1);
  // The search is for this very component, so other ores of the same kind may lie in the pool
  // without failing the test.
  const auto& pool = game::RandomObjectSpawner::Instance->objectPools[kind];
  EXPECT_EQ(std::count(pool.begin(), pool.end(), ores[0]->gameObject()->GetComponent<game::ItemCollect>()), 0)
      << "a laid ore is not the spawner's to reuse";

  // The first restart shows that the flag is read back; the second shows that loading a scene with
  // the flag set neither clears it nor adds the ore to the bag again.
  for (int run = 0; run < 2; ++run) {
    h.Restart();
    h.Step(2);
    SCOPED_TRACE("restart " + std::to_string(run + 1));
    // Counts the active ores other than the collected one; a bool adds 0 or 1.
    int shown = 0;
    for (auto* s : LaidOres(h)) {
      if (s->oreID == key)
        EXPECT_FALSE(s->gameObject()->activeSelf()) << key << " came back";
      else
        shown += s->gameObject()->activeSelf();
    }
    EXPECT_EQ(shown, static_cast<int>(ores.size()) - 1) << "the others are still there";
    EXPECT_EQ(game::InventoryManager::Instance->GetOreCount(kind), 1) << "and it is in the bag once";
  }
}

// A test pickup in the open in front of the eye, with something between them or around it.
TEST(ItemPickup, StaysFrozenUntilTheEyeSeesItWithNoGroundAroundIt) {
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("IndexMission", 26); });
  h.Step(5);
  engine::Transform* eye = engine::render::Camera::main->transform();
  // The pickup is placed 1.2 units straight ahead of the eye, so that the objects put around it
  // decide the outcome.
  const glm::vec3 at = eye->position() + eye->forward() * 1.2f;
  enum class Around { nothing, wallBetween, groundTouching, groundNearby };
  struct {
    const char* what;
    Around around;
    bool drops;
  } cases[] = {
      {"in plain sight", Around::nothing, true},
      {"behind a wall", Around::wallBetween, false},
      {"in plain sight but held by the ground", Around::groundTouching, false},
      {"in plain sight, the ground a hand away", Around::groundNearby, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* o = h.scene().CreateObject("TestPickup");
    o->transform().SetPosition(at);
    auto* box = o->AddComponent<engine::physics::BoxCollider>();
    // Half a side is 0.05, which the offsets below have to be measured against.
    box->SetSize(glm::vec3(0.1f));
    auto* rb = o->AddComponent<engine::physics::Rigidbody>();
    auto* pickup = o->AddComponent<ItemPickup>();
    pickup->rb = rb;
    pickup->boxCollider = box;
    pickup->beachLayerMask = engine::physics::LayerBit(game::layers::kDefault);
    engine::GameObject* other = nullptr;
    if (c.around != Around::nothing) {
      other = h.scene().CreateObject("TestGround");
      // The wall is not tagged as ground, so that case tests the blocked sight line alone.
      other->tag = c.around == Around::wallBetween ? "Untagged" : "Beach";
      // The wall across the sight line; the ground beside the ore, out of the line.
      const glm::vec3 side = eye->rotation() * glm::vec3(1, 0, 0);
      // Distances are between centres. The wall is centred 0.7 from the eye and 0.1 thick, so it
      // fills 0.65 to 0.75 of the 1.2 to the pickup. With the boxes aligned, ground at 0.2 leaves
      // a gap of 0.2 - 0.05 - 0.1 = 0.05, which still holds the ore, while ground at 0.5 leaves
      // 0.35, which does not.
      glm::vec3 offset = c.around == Around::wallBetween      ? -eye->forward() * 0.5f
                         : c.around == Around::groundTouching ? side * 0.2f
                                                              : side * 0.5f;
      other->transform().SetPosition(at + offset);
      // Turned with the eye, so that the wall's broad face stands square across the view.
      other->transform().SetRotation(eye->rotation());
      other->AddComponent<engine::physics::BoxCollider>()->SetSize(
          c.around == Around::wallBetween ? glm::vec3(0.6f, 0.6f, 0.1f) : glm::vec3(0.2f));
    }
    h.StepSeconds(0.6);
    EXPECT_EQ(pickup->hasBeenActivated, c.drops);
    // A dropped pickup needs a body that is both enabled and not kinematic; either one missing
    // counts as frozen.
    EXPECT_EQ(!rb->isKinematic() && rb->enabled(), c.drops);
    EXPECT_EQ(box->enabled(), c.drops);
    if (!c.drops && c.around == Around::wallBetween) {
      other->SetActive(false);  // the wall dug away: it drops at the next look
      h.StepSeconds(0.4);
      EXPECT_TRUE(pickup->hasBeenActivated) << "it should drop once the wall is gone";
    }
    // The cases share one scene and one spot, so both objects must go before the next case, or
    // they would stand in its way.
    h.scene().runtime().Destroy(o);
    if (other) h.scene().runtime().Destroy(other);
    h.Step();
  }
}

}  // namespace
