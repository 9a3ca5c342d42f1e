// A billboard in a bare world: a camera at the origin looking along +Z, the billboard's face
// 5 m ahead, a physics world for whatever stands between, and an ad layer double that answers
// each load on the next frame. Frames are 1/60 s, as in the game.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/WorldText.h"
#include "engine/ui/PixelImages.h"
#include "services/billboards/Billboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

namespace ads = services::ads;
using services::billboards::Billboard;

// The ad layer as a billboard sees it: each load answered on the next frame with the next
// creative of `titles` ("" stands for no bid), every impression and notice written down.
struct BillboardAdsDouble : engine::Component, ads::IBillboardAds {
  std::deque<std::string> titles;
  std::vector<std::string> impressions;  // "placement title"
  // "win a", "billing a", "loss a 4": shared, since a billboard may tell the last one as it goes.
  std::shared_ptr<std::vector<std::string>> notices = std::make_shared<std::vector<std::string>>();
  bool covered = false;
  int loads = 0;

  void LoadBillboard(const std::string& unit, int w, int h, std::function<void(ads::BillboardLoad)> done) override {
    ++loads;
    ads::BillboardLoad load;
    const std::string title = titles.empty() ? "" : titles.front();
    if (!titles.empty()) titles.pop_front();
    if (title.empty()) {
      load.reason = "no bid";
    } else {
      ads::BillboardCreative c;
      c.ad.unit = unit;
      c.ad.network = title;
      c.ad.cpm = 2;
      c.ad.notify = [notices = notices, title](ads::Notice n, const ads::Ad&, int code) {
        notices->push_back((n == ads::Notice::Win ? "win " : n == ads::Notice::Billing ? "billing " : "loss ") + title +
                           (code >= 0 ? " " + std::to_string(code) : ""));
      };
      c.title = title;
      c.width = w;
      c.height = h;
      c.rgba.assign(static_cast<size_t>(w) * h * 4, 200);
      load.creative = std::move(c);
    }
    pending.push_back([done = std::move(done), load = std::move(load)]() mutable { done(std::move(load)); });
  }
  void CountBillboardImpression(const std::string& placement, const ads::Ad& ad) override {
    impressions.push_back(placement + " " + ad.network);
  }
  bool WorldCovered() const override { return covered; }
  void Update() override {
    auto due = std::move(pending);
    pending.clear();
    for (auto& f : due) f();
  }
  std::vector<std::function<void()>> pending;
};

class BillboardView : public ::testing::Test {
 public:  // the cases' lambdas reach in
  static constexpr float kFrame = 1.f / 60.f;
  static constexpr float kDistance = 5.f;

  BillboardView() {
    rt.AddSystem(&world);
    rt.RegisterScene("billboard", [this](engine::Scene& s) {
      adsDouble = s.CreateObject("ads")->AddComponent<BillboardAdsDouble>();
      adsDouble->titles = {"a", "b", "c"};
      camera = s.CreateObject("camera")->AddComponent<engine::render::Camera>();
      camera->fieldOfView = 60;
      auto* o = s.CreateObject("billboard");
      o->transform().SetLocalPosition({0, 0, kDistance});
      board = o->AddComponent<Billboard>();
      board->placement = "test";
      board->size = {2.f, 1.125f};
      board->material = &material;
      board->title = s.CreateObject("title", o)->AddComponent<engine::render::WorldText>();
    });
    rt.LoadScene("billboard");
    Frames(2);  // the first creative is up
  }
  ~BillboardView() override { rt.RemoveSystem(&world); }

  engine::Scene& scene() { return *rt.activeScene(); }
  // A new scene whose first creative is up, looked at from the first frame of its second.
  void Fresh() {
    rt.LoadScene("billboard");
    Turn(180);
    Frames(2);
    ASSERT_TRUE(board->creative()) << "the double's first creative is up";
    Turn(0);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60))); }
  void Turn(float yawDegrees) { camera->gameObject()->transform().SetEulerAngles({0, yawDegrees, 0}); }
  void FaceAt(float x) {
    board->gameObject()->transform().SetLocalPosition({x, 0, kDistance});
  }
  // Where the right edge of the screen crosses the face's plane.
  float ScreenEdge() const {
    return kDistance * std::tan(glm::radians(camera->fieldOfView) * 0.5f) * camera->aspect();
  }
  engine::GameObject* Wall(glm::vec3 centre, glm::vec3 size, int layer = 0, bool trigger = false) {
    auto* o = scene().CreateObject("wall");
    o->layer = layer;
    o->transform().SetLocalPosition(centre);
    auto* b = o->AddComponent<engine::physics::BoxCollider>();
    b->SetSize(size);
    b->SetTrigger(trigger);
    world.SyncTransforms();
    return o;
  }

  engine::Runtime rt{1};
  engine::physics::PhysicsWorld world;
  engine::Material material{"unlit"};
  engine::render::Camera* camera = nullptr;
  BillboardAdsDouble* adsDouble = nullptr;
  Billboard* board = nullptr;
};

// The grid's columns lie at -0.8, -0.4, 0, 0.4 and 0.8 of the half width: with the screen's edge
// 0.2 m right of the face's centre three of five columns are on screen (60 %), 0.2 m left of it two.
TEST_F(BillboardView, ACountedImpressionNeedsHalfTheFaceOnScreenForOneSecond) {
  struct Case {
    const char* name;
    float edgeFromCentre;  // metres from the face's centre to the screen's edge
    double seconds;
    int impressions;
  } cases[] = {
      {"60 % on screen for 0.9 s", 0.2f, 0.9, 0},
      {"60 % on screen for 1.0 s", 0.2f, 1.0, 1},
      {"40 % on screen for 3 s", -0.2f, 3.0, 0},
      {"all of it for 3 s: once per creative", 10.f, 3.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    FaceAt(c.edgeFromCentre >= 10.f ? 0.f : ScreenEdge() - c.edgeFromCentre);
    Seconds(c.seconds);
    EXPECT_EQ(board->impressions(), c.impressions);
    EXPECT_EQ(adsDouble->impressions.size(), static_cast<size_t>(c.impressions));
  }
}

// What stands between the eye and the face: solid colliders hide the samples behind them;
// triggers and the player's own body do not.
TEST_F(BillboardView, OnlySolidThingsInFrontOfMostOfTheFaceHideIt) {
  // Seen from the eye, a sample column at x on the face crosses z = 3 at x * 3 / 5.
  struct Case {
    const char* name;
    glm::vec3 centre, size;
    int layer;
    bool trigger;
    int impressions;
  } cases[] = {
      {"a wall across all of it", {0, 0, 3}, {6, 4, 0.2f}, 0, false, 0},
      {"a post before two columns of five", {-0.56f, 0, 3}, {0.88f, 4, 0.2f}, 0, false, 1},
      {"a post before three columns of five", {-0.44f, 0, 3}, {1.12f, 4, 0.2f}, 0, false, 0},
      {"a trigger volume across all of it", {0, 0, 3}, {6, 4, 0.2f}, 0, true, 1},
      {"the player's own body across all of it", {0, 0, 3}, {6, 4, 0.2f}, game::layers::kPlayer, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Wall(c.centre, c.size, c.layer, c.trigger);
    Seconds(2);
    EXPECT_EQ(board->impressions(), c.impressions);
  }
}

TEST_F(BillboardView, AFaceOffScreenOrSeenFromBehindCountsNothing) {
  struct Case {
    const char* name;
    glm::vec3 eye;
    float yaw;
  } cases[] = {
      {"looking the other way", {0, 0, 0}, 180},
      {"looking to the side", {0, 0, 0}, 90},
      {"behind the face, looking at its back", {0, 0, 10}, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    camera->gameObject()->transform().SetLocalPosition(c.eye);
    Turn(c.yaw);
    Seconds(3);
    EXPECT_EQ(board->impressions(), 0);
    EXPECT_EQ(board->lastSighting().rays, 0) << "nothing on screen casts no ray";
  }
}

// A second seen in two parts is not a second: any frame that does not show the face starts it again.
TEST_F(BillboardView, LeavingAndComingBackStartsTheSecondAgain) {
  struct Case {
    const char* name;
    std::function<void(BillboardView&, bool away)> interrupt;
  } cases[] = {
      {"turned away for a frame", [](BillboardView& t, bool away) { t.Turn(away ? 180.f : 0.f); }},
      {"a full-screen ad over the world for a frame", [](BillboardView& t, bool away) { t.adsDouble->covered = away; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Seconds(0.6);
    c.interrupt(*this, true);
    Frames(1);
    EXPECT_EQ(board->clock().seen(), 0.0);
    c.interrupt(*this, false);
    Seconds(0.6);
    EXPECT_EQ(board->impressions(), 0) << "1.2 s in all, but never one whole second";
    Seconds(0.4);
    EXPECT_EQ(board->impressions(), 1);
  }
}

// Each creative is won when it goes up, billed at its impression and reported lost when it is
// taken down unseen; the next one comes a while after an impression, or later without one.
TEST_F(BillboardView, CreativesFollowEachOtherWithTheirNotices) {
  Fresh();
  board->holdAfterImpression = 2;
  board->maxCreativeSeconds = 3;
  const engine::ui::PixelImage* pic = engine::ui::FindPixels(board->pictureName());
  ASSERT_NE(pic, nullptr) << "the picture waits for the renderer under the billboard's name";
  EXPECT_EQ(pic->width, 512);
  EXPECT_EQ(pic->height, 288) << "the face's shape: 2 m by 1.125 m";
  EXPECT_EQ(material.texture(), board->pictureName());
  EXPECT_EQ(board->title->text, "a");

  Seconds(1);
  ASSERT_EQ(board->impressions(), 1);
  Seconds(1.9);
  EXPECT_EQ(board->creative()->title, "a") << "held a while after its impression";
  Seconds(0.2);
  EXPECT_EQ(board->creative()->title, "b");
  EXPECT_FALSE(board->clock().fired()) << "a new creative has a second of its own to be seen";
  Turn(180);
  Seconds(3.1);
  EXPECT_EQ(board->creative()->title, "c") << "an unseen creative goes after a while";
  EXPECT_EQ(board->impressions(), 1);
  EXPECT_EQ(*adsDouble->notices, (std::vector<std::string>{"win a", "billing a", "win b", "loss b 2", "win c"}));
  EXPECT_EQ(adsDouble->impressions, (std::vector<std::string>{"test a"}));

  const auto notices = adsDouble->notices;
  const std::string picture = board->pictureName();
  rt.LoadScene("billboard");  // the billboard goes with its scene, its creative unseen
  EXPECT_EQ(notices->back(), "loss c 2");
  EXPECT_EQ(engine::ui::FindPixels(picture), nullptr) << "and its picture with it";
}

TEST_F(BillboardView, ALoadWithoutACreativeLeavesTheFaceBlankAndIsTriedAgain) {
  rt.LoadScene("billboard");
  adsDouble->titles = {"", "a"};
  board->retrySeconds = 1;
  Frames(2);
  EXPECT_FALSE(board->creative());
  EXPECT_EQ(material.texture(), "white") << "a screen switched off";
  Seconds(0.9);
  EXPECT_EQ(adsDouble->loads, 1);
  Seconds(0.2);
  EXPECT_EQ(adsDouble->loads, 2);
  Frames(1);
  ASSERT_TRUE(board->creative());
  EXPECT_EQ(board->creative()->title, "a");
}

}  // namespace

namespace {

// With its rays' answers cached, a face held in view costs a few rays a measurement, and a wall
// that comes in front is still seen within 100 ms (six measurements at 60 a second).
TEST_F(BillboardView, CachedRaysCostLittleAndStillSeeAWallComeBetween) {
  using namespace services::billboards;
  Fresh();
  RayCache cache;
  const View view = View::Of(*camera);
  Sighting s = Measure(board->panel(), view, &world, board->occluders, &cache);
  EXPECT_TRUE(s.viewable);
  EXPECT_EQ(s.rays, 13) << "the first look casts until the verdict is sure";
  int most = 0;
  for (int i = 0; i < 12; ++i) {
    s = Measure(board->panel(), view, &world, board->occluders, &cache);
    EXPECT_TRUE(s.viewable);
    most = std::max(most, s.rays);
  }
  EXPECT_LE(most, 3) << "then each sample in its turn";
  Wall({0, 0, 3}, {6, 4, 0.2f});
  int seenAfter = 0;
  while (Measure(board->panel(), view, &world, board->occluders, &cache).viewable && seenAfter < 20) ++seenAfter;
  EXPECT_LT(seenAfter, kRayFrames);
}

}  // namespace
