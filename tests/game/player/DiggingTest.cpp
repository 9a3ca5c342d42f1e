#include "game/player/PlayerDigger.h"

#include "engine/terrainkit/TerrainKit.h"
#include "game/player/CameraLook.h"
#include "game/prison/CellProps.h"
#include "game/prison/InteractObjs.h"
#include "game/prison/ToiletDirt.h"
#include "game/state/EnergyManager.h"
#include "harness/SceneHarness.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SceneHarness;

// The player in his cell, turned to look at points through the look component (as a drag would
// leave it), pressing the HUD's controls with a finger.
struct Player {
  SceneHarness& h;
  game::PlayerDigger* digger;
  game::CameraLook* look;
  explicit Player(SceneHarness& s)
      : h(s),
        digger(game::PlayerDigger::instance),
        look(s.scene().FindObjectOfType<game::CameraLook>()) {}

  void LookAt(glm::vec3 target) {
    glm::vec3 eye = look->m_CameraTransform->position();
    glm::vec3 d = target - eye;
    float yaw = glm::degrees(std::atan2(d.x, d.z));
    float pitch = glm::degrees(std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z))));
    look->targetHorizontalRot = look->currentHorizontalRot = yaw;
    look->targetVerticalRot = look->currentVerticalRot = pitch;
    h.Step(3);
  }
  glm::vec2 CentreOf(const std::string& node) {
    return h.scene().Find(node)->GetComponent<engine::ui::RectWidget>()->ScreenRect().center();
  }
  void Hold(const std::string& node, float seconds) {
    glm::vec2 c = CentreOf(node);
    h.systems().input.InjectFingerDown(5, c);
    h.StepSeconds(seconds);
    h.systems().input.InjectFingerUp(5, c);
    h.Step(2);
  }
};

TEST(Digging, PenFromUnderTheBedThenStrikesCarveTheShaft) {
  SceneHarness h;
  h.Step(5);
  Player p(h);
  ASSERT_NE(p.digger, nullptr);
  EXPECT_EQ(p.digger->curTool, game::ToolType::hand);
  EXPECT_TRUE(p.digger->isHidingTool || p.digger->hideBed->isHiding) << "a new player's pen lies under the bed";

  p.LookAt(h.scene().Find("PlayerCell/Bed")->transform().position() + glm::vec3(0, 0.3f, 0));
  auto* ray = h.scene().FindObjectOfType<game::InteractObjs>();
  ASSERT_NE(ray->interactObjNow, nullptr) << "the bed is targeted";
  ASSERT_TRUE(h.Active("openButton")) << "a hold object offers the hold button";
  p.Hold("openButton", 1.2f);
  EXPECT_TRUE(p.digger->isClaimedPen);
  EXPECT_TRUE(h.prefs().HasKey("Pen"));

  // The shaft opening in the cell's floor.
  glm::vec3 shaft{0.75f, -0.25f, 0.95f};
  p.LookAt(shaft);
  ASSERT_TRUE(h.Active("digButton")) << "diggable ground under the crosshair";
  auto* kit = h.scene().FindObjectOfType<engine::terrainkit::TerrainKit>();
  auto groundY = [&] {
    auto hit = kit->field().Raycast({0.75f, 1, 0.95f}, {0, -1, 0}, 5);
    return hit ? hit->point.y : 99.f;
  };
  float before = groundY();
  float energy = game::EnergyManager::Instance->currentEnergy;
  p.Hold("digButton", 2.f);
  float after = groundY();
  EXPECT_LT(after, before - 0.1f) << "the ground went down";
  EXPECT_GT(p.digger->strikes, 0);
  EXPECT_LT(game::EnergyManager::Instance->currentEnergy, energy);
  EXPECT_GT(h.scene().FindObjectOfType<game::ToiletDirt>()->count, 0);
  h.Step(5);
  EXPECT_TRUE(h.Active("digButton")) << "the carved ground is still ground to dig";
}

}  // namespace
