// The use control as a player meets it: the E key (a finger at the crosshair) and a finger on
// the object itself use what the crosshair targets, by a tap or a hold as the object wants, and
// the HUD control says what that use will do.
#include "game/prison/InteractObjs.h"

#include "game/player/CameraLook.h"
#include "game/prison/MoveObj.h"
#include "game/trade/TableSell.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/RandomObjectSpawner.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using engine::input::Key;
using testing_support::SceneHarness;

struct Cell {
  SceneHarness h{[](engine::PrefStore& p) {
    p.SetInt("IndexMission", 16);  // past the lessons: every prop is out
    p.SetInt("TotalCapacity", 10);
    p.SetInt("can", 2);
    p.SetInt("CurrentCount", 2);
  }};
  game::CameraLook* look = nullptr;
  game::InteractObjs* ray = nullptr;
  Cell() {
    h.Step(5);
    look = h.scene().FindObjectOfType<game::CameraLook>();
    ray = h.scene().FindObjectOfType<game::InteractObjs>();
  }
  void LookAt(glm::vec3 target) { h.LookAt(target); }
  void Key(engine::input::Key k, float seconds) {
    h.systems().input.InjectKey(k, true);
    h.StepSeconds(seconds);
    h.systems().input.InjectKey(k, false);
    h.Step(3);
  }
  glm::vec2 Crosshair() { return h.scene().Find("crosshairUI")->GetComponent<engine::ui::RectWidget>()->ScreenRect().center(); }
  void Finger(glm::vec2 at, float seconds) {
    h.systems().input.InjectFingerDown(7, at);
    h.StepSeconds(seconds);
    h.systems().input.InjectFingerUp(7, at);
    h.Step(3);
  }
};

TEST(UseControl, TheEKeyTapsOrHoldsWhatTheCrosshairTargetsAndTheLabelSaysWhat) {
  Cell c;
  auto* box = c.h.scene().FindObjectOfType<game::MoveObj>();
  auto* table = c.h.scene().FindObjectOfType<game::TableSell>();
  auto* bag = game::InventoryManager::Instance;

  c.LookAt(box->transform()->position() + glm::vec3(0, 0.5f, 0));
  ASSERT_EQ(c.ray->interactObjNow, box);
  EXPECT_EQ(c.h.Text("openText"), "Hold - push the box") << "no key named before a keyboard is seen";
  c.Key(Key::E, 0.2f);  // a tap does not push a box
  c.h.StepSeconds(1.2);
  EXPECT_FALSE(box->isOpen);
  EXPECT_EQ(c.h.Text("openText"), "Hold E - push the box");
  c.Key(Key::E, 1.2f);
  c.h.StepSeconds(1.2);
  EXPECT_TRUE(box->isOpen) << "held for its second, E pushed the box";
  c.LookAt(box->transform()->position() + glm::vec3(0, 0.5f, 0));
  EXPECT_EQ(c.h.Text("openText"), "Hold E - push the box back");

  c.LookAt(table->transform()->position() + glm::vec3(0, 0.8f, 0));
  ASSERT_EQ(c.ray->interactObjNow, table);
  EXPECT_TRUE(c.h.Active("collectButton"));
  EXPECT_FALSE(c.h.Active("openButton")) << "the box's hold control went with the box";
  EXPECT_EQ(c.h.Text("collectText"), "E - PUT");
  c.Key(Key::E, 0.1f);
  EXPECT_EQ(table->objs.size(), 1u) << "a tap of E lays one ore down";
  c.Key(Key::E, 0.6f);
  EXPECT_EQ(table->objs.size(), 1u) << "a long press is no tap";

  // A junk item lying in front of him: a tap of the finger on it takes it.
  auto* spawner = game::RandomObjectSpawner::Instance;
  glm::vec3 at = c.look->m_CameraTransform->position() + glm::vec3(0.4f, -0.9f, 0.9f);
  auto* ore = spawner->GetOreFromPool(game::ObjectType::duck, at);
  ASSERT_NE(ore, nullptr);
  c.LookAt(at);
  ASSERT_EQ(c.ray->interactObjNow, ore);
  EXPECT_EQ(c.h.Text("collectText"), "E - TAKE");
  int before = bag->currentCount;
  c.Finger(c.Crosshair() + glm::vec2(300, 0), 0.1f);  // a tap on the empty screen beside it
  EXPECT_EQ(bag->currentCount, before);
  c.Finger(c.Crosshair(), 0.1f);
  EXPECT_EQ(bag->currentCount, before + 1);
}

TEST(UseControl, LabelsWithAndWithoutAKeyboard) {
  using game::InteractObjs;
  EXPECT_EQ(InteractObjs::UseControlLabel("push the box", true, true), "Hold E - push the box");
  EXPECT_EQ(InteractObjs::UseControlLabel("push the box", true, false), "Hold - push the box");
  EXPECT_EQ(InteractObjs::UseControlLabel("TAKE", false, true), "E - TAKE");
  EXPECT_EQ(InteractObjs::UseControlLabel("TAKE", false, false), "TAKE");
  EXPECT_EQ(InteractObjs::UseControlLabel("", false, false), "USE") << "an object without words still says something";
}

}  // namespace
