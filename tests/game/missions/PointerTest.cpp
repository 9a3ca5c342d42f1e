#include "game/missions/PointerMath.h"
#include "game/missions/UiTutPos.h"

#include "game/missions/TutorialTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using game::PointerArea;

// The default margins on a 1280x720 screen (y up): x in [30, 1250], y in [200, 520].
const PointerArea kArea{30, 1250, 200, 520};
const glm::vec2 kCentre{640, 360};

TEST(PointerMath, BorderCrossingFollowsTheRayFromTheCentre) {
  struct Case {
    const char* what;
    glm::vec2 s;
    glm::vec2 expected;
  } cases[] = {
      {"far right", {5000, 360}, {1250, 360}},
      {"inside, to the left: pushed out to the edge", {600, 360}, {30, 360}},
      {"steep up-right: the top edge comes first", {700, 1000}, {640 + 60.f * 160.f / 640.f, 520}},
      {"shallow down-left: the left edge comes first", {-2000, 300}, {30, 360 - 60.f * 610.f / 2640.f}},
      {"at the centre: up and to the right", kCentre, {800, 520}},
  };
  for (const Case& c : cases) {
    glm::vec2 b = game::BorderCrossing(kCentre, c.s, kArea);
    EXPECT_NEAR(b.x, c.expected.x, 1e-3f) << c.what;
    EXPECT_NEAR(b.y, c.expected.y, 1e-3f) << c.what;
  }
  // A centre outside the area with the ray pointing away crosses nothing.
  glm::vec2 none = game::BorderCrossing(kCentre, {2000, 360}, PointerArea{0, 100, 0, 100});
  EXPECT_EQ(none, kCentre);
}

TEST(PointerMath, ClampKeepsTargetsInFrontWithinTheMargins) {
  EXPECT_EQ(game::ClampToArea({5000, 900}, kArea), glm::vec2(1250, 520));
  EXPECT_EQ(game::ClampToArea({-10, 100}, kArea), glm::vec2(30, 200));
  EXPECT_EQ(game::ClampToArea({700, 300}, kArea), glm::vec2(700, 300));
}

TEST(PointerMath, SmoothFractionStaysWithinZeroAndOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float dt, speed, expected;
  } cases[] = {
      {1.f / 60.f, 12.f, 1.f - std::exp(-0.2f)},
      {0.f, 12.f, 0.f},
      {1e6f, 12.f, 1.f},  // a huge frame lands on the goal, never past it
      {-1.f, 12.f, 0.f},  // a clock going backwards never pushes away from the goal
      {nan, 12.f, 0.f},
      {1.f, std::numeric_limits<float>::infinity(), 1.f},
  };
  for (const Case& c : cases) {
    float f = game::SmoothFraction(c.dt, c.speed);
    EXPECT_NEAR(f, c.expected, 1e-6f) << "dt " << c.dt << " speed " << c.speed;
    EXPECT_GE(f, 0.f);
    EXPECT_LE(f, 1.f);
  }
}

TEST(PointerMath, ArrowTurnsFromItsUpwardRestTowardsThePoint) {
  EXPECT_NEAR(game::ArrowAngle(kCentre + glm::vec2(0, 10), kCentre), 0.f, 1e-4f);
  EXPECT_NEAR(game::ArrowAngle(kCentre + glm::vec2(10, 0), kCentre), -90.f, 1e-4f);
  EXPECT_NEAR(game::ArrowAngle(kCentre + glm::vec2(-10, 0), kCentre), 90.f, 1e-4f);
  EXPECT_NEAR(game::ArrowAngle(kCentre + glm::vec2(0, -10), kCentre), -180.f, 1e-4f);
}

// The pointer as built for the game: a full-screen area, the pointer centred in it, the
// default margins, the camera at the origin looking along +Z at eye height 0.
struct PointerScene : ::testing::Test {
  testing_support::TutorialTestScene world{scenes::LoadData("tutorial.json")};
  game::UiTutPos* pointer = nullptr;
  engine::Transform* target = nullptr;

  void SetUp() override {
    pointer = world.parts.pointer;
    ASSERT_NE(pointer, nullptr);
    ASSERT_FALSE(pointer->gameObject()->activeSelf()) << "hidden until aimed";
    target = &world.rt.activeScene()->CreateObject("Target")->transform();
  }
  void Aim(glm::vec3 at, bool smooth = false) {
    pointer->smooth = smooth;
    target->SetPosition(at);
    pointer->SetTarget(target);
    world.Step();
  }
  float ArrowZ() const {
    float z = pointer->arrRect->transform()->localEulerAngles().z;
    return z > 180.f ? z - 360.f : z;  // the same turn, read in (-180, 180]
  }
  bool Visible() const { return pointer->VisualObj->activeInHierarchy(); }
};

TEST_F(PointerScene, TargetOnScreenHidesTheVisual) {
  Aim({0, 0, 10});
  EXPECT_TRUE(pointer->gameObject()->activeSelf());
  EXPECT_EQ(pointer->cam, world.camera) << "the main camera is taken when none is set";
  EXPECT_FALSE(Visible());
  // Inside the picture but within the top margin counts as off screen.
  Aim({0, 5.2f, 10});
  EXPECT_TRUE(Visible());
  pointer->Deactive();
  EXPECT_FALSE(pointer->gameObject()->activeSelf());
}

TEST_F(PointerScene, TargetBehindIsShownOnTheBorderOnItsSide) {
  // Behind the camera the projection flips through the centre; the pointer must not.
  struct Case {
    const char* what;
    glm::vec3 at;
    glm::vec2 anchored;  // HUD pixels from the centre, y down
    float angle;
  } cases[] = {
      {"behind, to the right", {3, 0, -10}, {610, 0}, -90.f},
      {"behind, to the left", {-3, 0, -10}, {-610, 0}, 90.f},
      {"behind, above", {0, 5, -10}, {0, -160}, 0.f},
      {"behind, below", {0, -5, -10}, {0, 160}, -180.f},
  };
  for (const Case& c : cases) {
    Aim(c.at);
    EXPECT_TRUE(Visible()) << c.what;
    glm::vec2 p = pointer->AnchoredPosition();
    EXPECT_NEAR(p.x, c.anchored.x, 0.01f) << c.what;
    EXPECT_NEAR(p.y, c.anchored.y, 0.01f) << c.what;
    float a = ArrowZ();
    if (c.angle == -180.f && a > 0) a -= 360.f;
    EXPECT_NEAR(a, c.angle, 0.01f) << c.what;
  }
  // Behind and off the diagonal: on the ray from the centre through the mirrored point.
  Aim({-4, 1, -5});
  glm::vec3 raw = world.camera->WorldToScreenPoint(target->position());
  glm::vec2 mirrored = game::MirrorBehind({raw.x, 720.f - raw.y}, 1280, 720);
  glm::vec2 b = game::BorderCrossing(kCentre, mirrored, kArea);
  glm::vec2 p = pointer->AnchoredPosition();
  EXPECT_NEAR(p.x, b.x - 640.f, 0.01f);
  EXPECT_NEAR(p.y, 360.f - b.y, 0.01f);
  EXPECT_LT(p.x, -600.f) << "behind on the left: on the left edge, the short way round";
  EXPECT_NEAR(ArrowZ(), game::ArrowAngle(b, kCentre), 0.01f);
}

TEST_F(PointerScene, TargetInFrontIsClampedOrStuckToTheBorder) {
  Aim({100, 20, 10});  // far right and a little up: the corner of the margin area
  EXPECT_TRUE(Visible());
  EXPECT_NEAR(pointer->AnchoredPosition().x, 610.f, 0.01f);
  EXPECT_NEAR(pointer->AnchoredPosition().y, -160.f, 0.01f);

  pointer->alwaysStickToBorderWhenFront = true;
  Aim({0, 5.2f, 10});  // in the top margin, straight up: the border above the centre
  EXPECT_NEAR(pointer->AnchoredPosition().x, 0.f, 0.01f);
  EXPECT_NEAR(pointer->AnchoredPosition().y, -160.f, 0.01f);
  EXPECT_NEAR(ArrowZ(), 0.f, 0.01f);
}

TEST_F(PointerScene, SmoothMoveApproachesWithoutOvershoot) {
  Aim({100, 0, 10}, true);  // goal (610, 0), from the centre
  const float f = game::SmoothFraction(testing_support::TutorialTestScene::kFrame, pointer->smoothSpeed);
  EXPECT_NEAR(pointer->AnchoredPosition().x, 610.f * f, 0.01f);
  float last = pointer->AnchoredPosition().x;
  for (int i = 0; i < 240; ++i) {
    world.Step();
    float x = pointer->AnchoredPosition().x;
    ASSERT_GE(x, last);
    ASSERT_LE(x, 610.f + 1e-3f);
    last = x;
  }
  EXPECT_NEAR(last, 610.f, 0.01f);
}

}  // namespace

namespace {

// At a quarter of the reference area the margins and the marker's offsets are reference pixels
// still: the marker lands on the same spot of the scaled HUD, and so on the screen's edge.
TEST_F(PointerScene, MarginsAndPlacementFollowTheCanvasScale) {
  world.canvas->GetComponent<engine::ui::Canvas>()->screenSize = {640, 360};
  world.camera->pixelSize = {640, 360};
  Aim({3, 0, -10});  // behind, to the right
  EXPECT_TRUE(Visible());
  EXPECT_NEAR(pointer->AnchoredPosition().x, 610.f, 0.01f);
  EXPECT_NEAR(pointer->AnchoredPosition().y, 0.f, 0.01f);
  glm::vec2 at = pointer->thisRect->ScreenRect().center();
  EXPECT_NEAR(at.x, 640.f - 30.f * 0.5f, 0.01f) << "the right margin, scaled, from the real edge";
  EXPECT_NEAR(at.y, 180.f, 0.01f);
}

}  // namespace
