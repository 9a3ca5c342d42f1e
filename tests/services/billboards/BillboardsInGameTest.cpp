// The billboards of the real gameplay scene: their creatives come from the ad layer's house
// exchange, the cell block's own walls hide them, and a counted impression reaches the ad
// layer's counts and the analytics with its placement.
#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Material.h"
#include "engine/ui/PixelImages.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"
#include "services/AdsManager.h"
#include "services/billboards/Billboard.h"

#include <gtest/gtest.h>

namespace {

using services::billboards::Billboard;
using testing_support::SceneHarness;

Billboard* Find(SceneHarness& h, const std::string& placement) {
  Billboard* found = nullptr;
  for (auto& o : h.scene().objects())
    if (auto* b = o->GetComponent<Billboard>(); b && b->placement == placement) found = b;
  EXPECT_NE(found, nullptr) << "no billboard '" << placement << "'";
  return found;
}

TEST(BillboardsInGame, TheCanteenAndTheCorridorShowHouseCreativesAtTheirFacesSize) {
  SceneHarness h;
  h.Step(3);
  struct Case {
    const char* placement;
    int width, height;
  } cases[] = {{"billboardCanteen", 512, 288}, {"billboardCorridor", 512, 288}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    Billboard* b = Find(h, c.placement);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->creative()) << "the house fills the billboard's unit";
    EXPECT_EQ(b->creative()->ad.network, "house");
    EXPECT_FALSE(b->creative()->title.empty());
    const engine::ui::PixelImage* pic = engine::ui::FindPixels(b->pictureName());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, c.width);
    EXPECT_EQ(pic->height, c.height);
    EXPECT_EQ(b->material->texture(), b->pictureName());
  }
}

// From the cell, through the bars, the corridor's billboard counts; the canteen's, behind the
// canteen's wall, does not when the player stands in the corridor looking straight at it, and
// does from inside the canteen.
TEST(BillboardsInGame, TheCellBlocksWallsDecideWhatIsSeen) {
  SceneHarness h;
  testing_support::RecordingAnalytics analytics;
  auto* ads = h.scene().runtime().persistentScene().FindObjectOfType<services::AdsManager>();
  if (!ads) ads = h.scene().FindObjectOfType<services::AdsManager>();
  ASSERT_NE(ads, nullptr);
  ads->analytics = &analytics;
  h.Step(3);
  Billboard* corridor = Find(h, "billboardCorridor");
  Billboard* canteen = Find(h, "billboardCanteen");
  ASSERT_TRUE(corridor && canteen);

  h.LookAt(corridor->panel().centre);
  h.StepSeconds(1.2);
  EXPECT_EQ(corridor->impressions(), 1);
  EXPECT_EQ(ads->counts().billboards, 1);
  EXPECT_EQ(analytics.impressions, (std::vector<std::string>{"openrtb house_billboard billboardCorridor billboard house"}));
  EXPECT_GT(ads->counts().revenue, 0.0) << "a billboard's impression earns its bid's thousandth";

  auto* player = h.scene().Find("Player");
  ASSERT_NE(player, nullptr);
  auto standAt = [&](glm::vec3 feet) {
    player->GetComponent<engine::physics::CharacterController>()->Teleport(feet);
    h.Step(2);
    h.LookAt(canteen->panel().centre);
    ASSERT_NEAR(player->transform().position().x, feet.x, 0.1f);
  };
  standAt({11.f, 0.01f, -1.5f});
  h.StepSeconds(2);
  EXPECT_EQ(canteen->lastSighting().onScreen, 25) << "straight ahead, all on screen";
  EXPECT_FALSE(canteen->lastSighting().viewable) << "but the canteen's wall stands between";
  EXPECT_EQ(canteen->impressions(), 0);

  standAt({20.f, 0.01f, 3.8f});
  h.StepSeconds(1.2);
  EXPECT_EQ(canteen->impressions(), 1);
  EXPECT_EQ(ads->counts().billboards, 2);
  ASSERT_EQ(analytics.impressions.size(), 2u);
  EXPECT_EQ(analytics.impressions[1], "openrtb house_billboard billboardCanteen billboard house");
}

}  // namespace
