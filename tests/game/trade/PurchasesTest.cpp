// What the upgrade panel sells does what it says, in the real scene: bought with taps, then used
// the way a player uses it.
#include "engine/terrainkit/TerrainKit.h"
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/state/CurrencyManager.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::ToolType;
using testing_support::SceneHarness;

// Past the lessons, with both tools found, the cell wall open and money to spend.
SceneHarness Equipped(int money) {
  return SceneHarness([money](engine::PrefStore& p) {
    // These values are in the store before the scene starts, so the game comes up as a saved game
    // at this point instead of going through the steps that lead there.
    p.SetInt("IndexMission", 16);
    p.SetInt("Pen", 1);
    p.SetInt("Shovel", 1);
    p.SetInt("breaked1", 1);
    p.SetInt("CurrentMoney", money);
  });
}

void LookAt(SceneHarness& h, glm::vec3 target) { h.LookAt(target); }

float GroundY(SceneHarness& h, glm::vec3 at) {
  auto& kit = *h.scene().FindObjectOfType<engine::terrainkit::TerrainKit>();
  // The ray starts 1.5 above the point, so it meets the surface from outside, and looks 40 down.
  // Where it finds no ground the result is 99, which after a dig gives a large negative depth and
  // cannot pass for a deep hole.
  auto hit = kit.field().Raycast(at + glm::vec3(0, 1.5f, 0), {0, -1, 0}, 40);
  return hit ? hit->point.y : 99.f;
}

// Both numbers are differences over one run of digging, so runs on the same digger can follow each
// other.
struct Dig {
  int strikes = 0;
  float depth = 0;
};

// From the crawl space, on one patch of its ground, the dig button's held frames for `seconds`
// (each held frame of the button calls OnDigButtonClick).
Dig DigInTheCrawlSpace(SceneHarness& h, double seconds) {
  auto* digger = game::PlayerDigger::instance;
  digger->player->m_CharacterController->Teleport({1.5f, 0.05f, 5.6f});
  // Lets the player settle after the teleport before the view is aimed at the spot.
  h.Step(10);
  const glm::vec3 spot{1.5f, -0.05f, 4.9f};
  float before = GroundY(h, spot);
  LookAt(h, spot);
  EXPECT_TRUE(h.Active("digButton"));
  int strikes = digger->strikes;
  // At 60 frames a second 0.05 s is 3 frames, short enough for a single strike, and 1.5 s is 90
  // frames, long enough to compare rates.
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    digger->OnDigButtonClick();
    h.Step();
  }
  h.StepSeconds(1);  // the last swing ends
  return {digger->strikes - strikes, before - GroundY(h, spot)};
}

TEST(Purchases, TheBoughtDrillDigsFasterAndDeeperThanTheShovel) {
  Dig shovel, shovelStrike;
  {
    // The inner scope ends the shovel's harness before the drill's is built, so the two never
    // share the global PlayerDigger::instance. The drill then starts in a scene of its own, not in
    // the shovel's hole.
    auto h = Equipped(600);
    h.Step(5);
    shovelStrike = DigInTheCrawlSpace(h, 0.05);
    shovel = DigInTheCrawlSpace(h, 1.5);
  }
  auto h = Equipped(600);
  h.Step(5);
  auto* digger = game::PlayerDigger::instance;
  ASSERT_EQ(digger->curTool, ToolType::shovel);
  EXPECT_FALSE(h.Active("drillButton"));
  // Called directly because the button is hidden and cannot be tapped; the digger itself has to
  // refuse a drill that was not bought.
  digger->ToggleDrill();
  EXPECT_EQ(digger->curTool, ToolType::shovel) << "not bought: no drill to take";

  h.Tap("upgradesButton");
  h.Tap("unlockDrillButton");
  h.Tap("closeUpgrades");
  // The drill costs 500 of the 600.
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, 100);
  ASSERT_TRUE(h.Active("drillButton"));
  h.Tap("drillButton");
  ASSERT_EQ(digger->curTool, ToolType::drill);
  EXPECT_TRUE(digger->drill->gameObject()->activeInHierarchy()) << "the drill is what the hand shows";
  EXPECT_FALSE(digger->shovel->gameObject()->activeInHierarchy());

  Dig drillStrike = DigInTheCrawlSpace(h, 0.05);
  Dig drill = DigInTheCrawlSpace(h, 1.5);
  EXPECT_EQ(digger->curTool, ToolType::drill) << "the dig button keeps the drill in hand";
  // Both short runs must hold exactly one strike, or the depths compared next would not be per
  // strike.
  ASSERT_EQ(drillStrike.strikes, 1);
  ASSERT_EQ(shovelStrike.strikes, 1);
  EXPECT_GT(drillStrike.depth, shovelStrike.depth + 0.1f) << "one strike of the drill takes more ground";
  EXPECT_GT(drill.strikes, shovel.strikes) << "and it strikes faster";
  h.Tap("drillButton");
  EXPECT_EQ(digger->curTool, ToolType::shovel) << "a second tap puts it away";

  h.Restart();
  // `digger` was taken before the restart, so the digger of the new scene is fetched again through
  // `instance`.
  h.Step(5);
  EXPECT_TRUE(h.Active("drillButton")) << "bought for good";
  EXPECT_EQ(game::PlayerDigger::instance->curTool, ToolType::shovel) << "a new day starts with the shovel";
}

TEST(Purchases, JetpackLevelsLiftFasterAndAreKept) {
  auto h = Equipped(200);
  h.Step(10);
  auto* move = h.scene().FindObjectOfType<game::MovementController>();
  // The speed needed to rise to a height h is sqrt(-2 * gravity * h), here with h = m_RunSpeed /
  // 5. Gravity has to be negative for the root to be real.
  const float bare = std::sqrt(-2.f * move->m_Gravity * move->m_RunSpeed / 5.f);
  // Captures `move` by reference, so once it is reassigned after the restart the same lambda
  // measures the new scene's controller.
  auto lift = [&] {
    move->Jetpack();
    h.StepSeconds(0.2);
    // Read while the jetpack is still on. The second that follows UnJetpack lets the player come
    // down, so that the next lift starts from the same state.
    float v = move->_verticalVelocity;
    move->UnJetpack();
    h.StepSeconds(1);
    return v;
  };
  EXPECT_NEAR(lift(), bare, 1e-4);
  h.Tap("upgradesButton");
  h.Tap("upgradeJetpackButton");
  h.Tap("upgradeJetpackButton");
  h.Tap("closeUpgrades");
  // The first level costs 40 and the second 80, which leaves 80.
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, 200 - 40 - 80);
  // The levels multiply: 1.1 * 1.1 = 1.21, not 1.2.
  EXPECT_NEAR(lift(), bare * 1.21f, 1e-3) << "two levels of 10%";

  h.Restart();
  h.Step(10);
  move = h.scene().FindObjectOfType<game::MovementController>();
  EXPECT_NEAR(lift(), bare * 1.21f, 1e-3) << "the bought force comes back at the next start";
}

}  // namespace
