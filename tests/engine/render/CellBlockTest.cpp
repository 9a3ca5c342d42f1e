// The cell block built from its data, headless: the named places exist where later work looks
// for them, the doors move the way their components will move them, the view stays in budget,
// and bad data is logged and skipped.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/prison/Doors.h"
#include "scenes/CellBlock.h"
#include "scenes/CellBlockShapes.h"
#include "scenes/SceneData.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

class CellBlock : public ::testing::Test {
 protected:
  // The skybox pointer is static and outlives the runtime, so it is cleared by hand or the next
  // test would start with it.
  void TearDown() override {
    rt.Shutdown();
    engine::RenderSettings::skybox = nullptr;
  }
  // The lambda captures the JSON by value, so the registered builder does not depend on the
  // caller's temporary. EXPECT is used because ASSERT cannot return from a function that returns a
  // value. The reference belongs to rt and is of use only while that scene is loaded.
  engine::Scene& Build(const json& data) {
    rt.RegisterScene("cb", [data](engine::Scene& s) { scenes::BuildCellBlock(s, data); });
    EXPECT_TRUE(rt.LoadScene("cb"));
    return *rt.activeScene();
  }
  engine::Runtime rt;
};

TEST_F(CellBlock, NamedPlacesExistWithTheirParts) {
  engine::Scene& s = Build(scenes::LoadData("cellblock.json"));
  for (const char* name :
       {"PlayerCell/Bed", "PlayerCell/Toilet", "PlayerCell/Toilet/Dirt", "PlayerCell/Box", "PlayerCell/Table", "PlayerCell/WallSection",
        "PlayerCell/Door", "Tunnel/Ceiling", "CellRow/Cell1/Door", "CellRow/Cell4/Bed", "Corridor/Lamp1",
        "GuardPost/Desk", "GuardPost/Spot", "Doors/CellBlockDoor", "Doors/KitchenDoor", "Canteen/Table1", "Canteen/Table4",
        "Canteen/FoodCounter/Food", "Canteen/FoodCounter/FoodLunch", "Canteen/Treadmill", "Canteen/VendingMachine",
        "Canteen/CupsTable/Cup3", "Canteen/FlowerPlace/Pot", "Main Camera"})
    EXPECT_NE(s.Find(name), nullptr) << name;
  EXPECT_EQ(s.Find("CellRow/Cell5"), nullptr) << "four cells beside the player's";
  // Find has to reach inactive objects too, since the mound is looked up while it is switched off.
  EXPECT_FALSE(s.Find("PlayerCell/Toilet/Dirt")->activeSelf()) << "the mound shows only after digging";
  EXPECT_FALSE(s.Find("Canteen/FoodCounter/FoodLunch")->activeSelf());
  EXPECT_NE(s.Find("PlayerCell/Bed")->GetComponent<engine::render::MeshRenderer>(), nullptr);
  // The breakable section has its own material, so its cracks show on it alone.
  auto* section = s.Find("PlayerCell/WallSection")->GetComponent<engine::render::MeshRenderer>();
  ASSERT_NE(section, nullptr);
  ASSERT_NE(section->material, nullptr);
  // The fallback of -1 tells a property set to 0 from one that was never set.
  EXPECT_EQ(section->material->GetFloat("_OcclusionStrength", -1.f), 0.f);
  // Materials are compared by address, so another material with equal values would still pass;
  // only sharing the same one fails.
  for (auto* mr : s.FindObjectsOfType<engine::render::MeshRenderer>())
    if (mr->gameObject() != section->gameObject()) {
      EXPECT_NE(mr->material, section->material) << mr->gameObject()->name;
    }
  EXPECT_NE(engine::RenderSettings::skybox, nullptr);
  int points = 0;
  // The comparison yields 0 or 1, which makes the sum a count of point lights.
  for (auto* l : s.FindObjectsOfType<engine::render::Light>()) points += l->type == engine::render::LightType::Point;
  EXPECT_GE(points, 6) << "ceiling lamps light the block at night";
}

TEST_F(CellBlock, CameraLooksAtTheWallSectionFromEyeHeight) {
  engine::Scene& s = Build(scenes::LoadData("cellblock.json"));
  auto* cam = s.Find("Main Camera")->GetComponent<engine::render::Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(engine::render::Camera::main, cam);
  EXPECT_NEAR(cam->transform()->position().y, 1.6f, 0.15f);
  // Depth is checked as well as x and y, because a point behind the camera can also project to
  // coordinates inside the screen.
  glm::vec3 p = cam->WorldToScreenPoint(s.Find("PlayerCell/WallSection")->transform().position());
  EXPECT_GT(p.z, 0.f);
  EXPECT_TRUE(p.x > 0 && p.x < 1280 && p.y > 0 && p.y < 720) << p.x << "," << p.y;
}

TEST_F(CellBlock, DoorsMoveAsTheirComponentsExpect) {
  engine::Scene& s = Build(scenes::LoadData("cellblock.json"));
  // Hinged: closed at local rotation identity, open at local Euler (0, 0, 90) about an upright hinge.
  for (const char* name : {"Doors/CellBlockDoor", "Doors/KitchenDoor"}) {
    auto& t = s.Find(name)->transform();
    // glm::eulerAngles gives radians, and a length near zero means that all three angles are near
    // zero.
    EXPECT_NEAR(glm::length(glm::vec3(glm::eulerAngles(t.localRotation()))), 0.f, 1e-5f) << name;
    glm::vec3 hinge = t.position();
    // A point away from the hinge on both axes: 1.4 across the door and 1 along the hinge. A
    // quarter turn leaves the part along the hinge alone and moves the other by 1.4 * sqrt(2),
    // about 1.98, hence the limit of 1.5 below.
    glm::vec3 edgeClosed = t.TransformPoint({1.4f, 0, 1.f});
    t.SetLocalEulerAngles({0, 0, 90});
    glm::vec3 edgeOpen = t.TransformPoint({1.4f, 0, 1.f});
    EXPECT_NEAR(edgeOpen.y, edgeClosed.y, 1e-4f) << name << " swings level";
    EXPECT_NEAR(glm::distance(edgeOpen, hinge), glm::distance(edgeClosed, hinge), 1e-4f);
    EXPECT_GT(glm::distance(edgeOpen, edgeClosed), 1.5f);
    EXPECT_NEAR(glm::dot(t.up(), glm::vec3(0, 1, 0)), 0.f, 1e-4f) << "local Z, not Y, is up";
  }
  // Sliding: along local X, in front of the fixed bars.
  auto& door = s.Find("PlayerCell/Door")->transform();
  EXPECT_NEAR(door.localPosition().x, 2.35f, 1e-5f);
  // Unit vectors with a dot product of 1 point the same way, so the door's own X is world X.
  EXPECT_NEAR(glm::dot(door.right(), glm::vec3(1, 0, 0)), 1.f, 1e-5f);
}

TEST_F(CellBlock, StaysWithinTheDrawBudget) {
  engine::Scene& s = Build(scenes::LoadData("cellblock.json"));
  size_t renderers = 0, triangles = 0;
  for (auto* mr : s.FindObjectsOfType<engine::render::MeshRenderer>()) {
    ++renderers;
    // A mesh shared by several renderers counts once for each of them, as each one draws it.
    triangles += mr->mesh->triangleCount();
  }
  // Everything at once, before any culling: the budget of one view holds even so.
  EXPECT_LE(renderers, 150u);
  EXPECT_LE(triangles, 150000u);
}

TEST_F(CellBlock, BadDataIsLoggedAndSkipped) {
  engine::log::EnableCapture(true);
  // Throws away lines captured earlier, so that only this build's messages are searched.
  engine::log::TakeCaptured();
  // Each object carries one mistake: an unknown shape, a wall of no length, a missing name, an
  // unknown material, a position that is not numbers, and an opening angle of 400. They share one
  // group, so a builder that gave up at the first would fail the checks on the later ones.
  json data = {{"materials", {{"stone", {{"texture", "concrete"}}}}},
               {"groups",
                {{{"name", "Yard"},
                  {"objects",
                   {{{"name", "Rock"}, {"shape", "pyramid"}},
                    {{"name", "Wall"}, {"shape", "wall"}, {"from", {0, 0}}, {"to", {0, 0}}},
                    {{"shape", "box"}},
                    {{"name", "Bench"}, {"shape", "box"}, {"size", {1, 1, 1}}, {"material", "marble"}},
                    {{"name", "Post"}, {"shape", "box"}, {"size", {0.2, 2, 0.2}}, {"material", "stone"}, {"position", "north"}},
                    {{"name", "Gate"}, {"hinge", {{"at", {0, 0, 0}}, {"opens", 400}}}, {"shape", "box"}, {"size", {1, 0.1, 2}}}}}}}}};
  engine::Scene& s = Build(data);
  auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  // Matches any part of any line, so the wording around these key phrases may change freely.
  auto said = [&](const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(said("pyramid"));
  EXPECT_TRUE(said("two different ends"));
  EXPECT_TRUE(said("without a name"));
  EXPECT_TRUE(said("marble"));
  EXPECT_TRUE(said("position"));
  // Find still returns the object here: a bad shape costs it the renderer, not its existence.
  EXPECT_EQ(s.Find("Yard/Rock")->GetComponent<engine::render::MeshRenderer>(), nullptr);
  EXPECT_NE(s.Find("Yard/Bench")->GetComponent<engine::render::MeshRenderer>(), nullptr) << "drawn in the fallback colour";
  // The unreadable position is dropped and the object stays at its group's origin.
  EXPECT_EQ(s.Find("Yard/Post")->transform().localPosition(), glm::vec3(0.f));
  EXPECT_TRUE(said("'opens' must be -180..180"));
  // 400 is replaced by the default of 90, not clamped to the limit of 180.
  EXPECT_EQ(s.Find("Yard/Gate")->GetComponent<game::HingeDoor>()->openAngle, 90.f) << "a quarter turn, as any door";
  // The data names no camera, so the builder has to supply this one itself.
  EXPECT_NE(s.Find("Main Camera"), nullptr);
  // Not an object at all: nothing built, nothing thrown.
  engine::Runtime other;
  other.RegisterScene("x", [](engine::Scene& sc) { scenes::BuildCellBlock(sc, json::array()); });
  EXPECT_TRUE(other.LoadScene("x"));
  // Not even the camera that the faulty data above still received.
  EXPECT_TRUE(other.activeScene()->objects().empty());
  other.Shutdown();
}

TEST(CellBlockShapes, RectMinusHolesCoversExactlyTheRest) {
  struct Case {
    scenes::Rect2 outer;
    std::vector<scenes::Rect2> holes;
    float area;
  };
  // Expected areas are the outer area less the holes: 0.9 * 0.9 = 0.81 for the second case, and
  // 0.8 + 3.08 from 30, leaving 26.12, for the third. In the last, only the part of the hole from
  // (0, 0) to (2, 1) counts, so 4 - 2 remains.
  const Case cases[] = {
      {{{0, 0}, {3, 4}}, {}, 12.f},
      {{{0, 0}, {3, 4}}, {{{0.3f, 0.5f}, {1.2f, 1.4f}}}, 12.f - 0.81f},
      {{{0, 0}, {10, 3}}, {{{1, 1.8f}, {2, 2.6f}}, {{5, 0}, {6.4f, 2.2f}}}, 30.f - 0.8f - 1.4f * 2.2f},
      {{{0, 0}, {2, 2}}, {{{-1, -1}, {3, 1}}}, 2.f},  // a hole past the edge is clipped
  };
  for (const Case& c : cases) {
    auto rects = scenes::RectMinusHoles(c.outer, c.holes);
    float area = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
      glm::vec2 s = rects[i].max - rects[i].min;
      area += s.x * s.y;
      for (const auto& h : c.holes) {
        // lo and hi span the intersection, which is empty once hi is not above lo on either axis.
        // The small tolerance lets pieces share an edge with a hole.
        glm::vec2 lo = glm::max(rects[i].min, h.min), hi = glm::min(rects[i].max, h.max);
        EXPECT_TRUE(hi.x <= lo.x + 1e-5f || hi.y <= lo.y + 1e-5f) << "a piece overlaps a hole";
      }
      // Starting at i + 1 checks each pair once and never a piece against itself.
      for (size_t j = i + 1; j < rects.size(); ++j) {
        glm::vec2 lo = glm::max(rects[i].min, rects[j].min), hi = glm::min(rects[i].max, rects[j].max);
        EXPECT_TRUE(hi.x <= lo.x + 1e-5f || hi.y <= lo.y + 1e-5f) << "pieces overlap";
      }
    }
    // Overlaps would count area twice, so they are ruled out first; a gap then shows as a smaller
    // sum.
    EXPECT_NEAR(area, c.area, 1e-4f);
  }
}

}  // namespace
