// The cell-block and kitchen doors stand open all through lunch. Their open leaves must leave
// free the spots before the prisoners' own doors (where the player calls and buys from them)
// and the walks the characters take, which are planned on a mesh baked without the doors.
// The cell block is the game's, its doors opened by their own components.
#include "CellBlockNav.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/CharacterController.h"
#include "engine/tween/TweenSystem.h"
#include "game/prison/Doors.h"
#include "scenes/SceneData.h"
#include "scenes/SceneParts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace {

using nlohmann::json;

glm::vec3 V3(const json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }

// The tracks sold at the prisoners' own cell doors (the others are sold at the player's bars).
const std::set<std::string> kDoorTracks{"bag", "max_energy", "shoes"};

struct Leaf {
  std::string name;
  glm::vec2 lo, hi;  // its footprint on the floor (x, z), open
};

// Distance on the floor from p to a box.
float ToBox(glm::vec2 p, const Leaf& b) {
  glm::vec2 d = glm::max(glm::max(b.lo - p, p - b.hi), glm::vec2(0.f));
  return glm::length(d);
}

class LunchDoorways : public ::testing::Test {
 protected:
  void SetUp() override {
    cb.rt.AddSystem(&tweens);
    for (const char* name : {"Doors/CellBlockDoor", "Doors/KitchenDoor"}) {
      auto* o = cb.scene().Find(name);
      ASSERT_NE(o, nullptr) << name;
      auto* door = o->GetComponent<game::HingeDoor>();
      ASSERT_NE(door, nullptr) << name << " is hinged";
      swings.push_back({name, &o->transform(), {}});
      door->Open();
    }
    for (int i = 0; i < 90; ++i) {  // a swing takes a second
      cb.rt.Frame(1.f / 60.f);
      // Points across the leaf (clear of the hinge, which sits in its jamb) at three heights.
      for (Swing& w : swings)
        for (float across = 0.2f; across <= 1.35f; across += 0.15f)
          for (float up : {0.3f, 1.1f, 1.9f})
            for (auto* c : cb.physics.OverlapSphere(w.leaf->TransformPoint({across, 0, up}), 0.02f)) {
              const std::string& other = c->gameObject()->name;
              if (other.rfind(w.name, 0) != 0) w.through.insert(other);
            }
    }
    for (const char* name : {"Doors/CellBlockDoor", "Doors/KitchenDoor"}) {
      glm::vec3 lo, hi;
      ASSERT_TRUE(scenes::MeshBounds(*cb.scene().Find(name), glm::mat4(1.f), lo, hi)) << name;
      leaves.push_back({name, {lo.x, lo.z}, {hi.x, hi.z}});
    }
  }
  void TearDown() override { cb.rt.RemoveSystem(&tweens); }

  struct Swing {
    std::string name;
    engine::Transform* leaf;
    std::set<std::string> through;  // what the leaf passed through on its way open
  };
  navtest::CellBlockScene cb;
  engine::tween::TweenSystem tweens;
  std::vector<Swing> swings;
  std::vector<Leaf> leaves;
  json prisoners = scenes::LoadData("prisoners.json");
};

TEST_F(LunchDoorways, EachDoorSwingsOpenThroughNothing) {
  // Not through the wall it hangs in (a half turn has two ways round), nor into furniture.
  for (const Swing& w : swings)
    for (const std::string& other : w.through) ADD_FAILURE() << w.name << " swings through " << other;
}

TEST_F(LunchDoorways, EachTradersDoorSpotIsReachedAndHisHandSeenPastTheOpenLeaves) {
  const json player = scenes::LoadData("gameplay.json").at("player");
  auto* body = cb.scene().CreateObject("Player");
  auto* cc = body->AddComponent<engine::physics::CharacterController>();
  cc->SetHeight(player.at("height").get<float>());
  cc->SetRadius(player.at("radius").get<float>());
  cc->SetCenter({0, cc->height() * 0.5f, 0});
  const float eye = player.at("camStandY").get<float>();

  int traders = 0;
  for (const json& p : prisoners.at("prisoners")) {
    if (!kDoorTracks.count(p.at("track").get<std::string>())) continue;
    ++traders;
    const std::string who = p.at("name").get<std::string>();
    glm::vec3 spot = V3(p.at("trigger").at("center")), size = V3(p.at("trigger").at("size"));
    // From the corridor, a few metres west of his door, straight at the spot's middle as a
    // player walks there (and the bot, which counts itself there within 0.15 m).
    cc->Teleport({spot.x - 3.f, 0.02f, -1.8f});
    for (int frame = 0; frame < 60 * 5; ++frame) {
      glm::vec3 at = body->transform().position();
      glm::vec2 to = glm::vec2(spot.x, spot.z) - glm::vec2(at.x, at.z);
      if (glm::length(to) < 0.02f) break;
      glm::vec2 step = glm::normalize(to) * std::min(glm::length(to), 3.f / 60.f);
      cc->Move({step.x, -0.1f, step.y});
    }
    glm::vec3 at = body->transform().position();
    EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(spot.x, spot.z)), 0.15f)
        << who << "'s spot is not reached: stopped at " << at.x << ", " << at.z;
    EXPECT_LT(std::abs(at.x - spot.x), size.x / 2) << who;
    EXPECT_LT(std::abs(at.z - spot.z), size.z / 2) << who;

    // From the eyes to his item, held out at his door: no door leaf in the way.
    glm::vec3 from = at + glm::vec3(0, eye, 0), hand = V3(p.at("sell")) + glm::vec3(0, 1.1f, 0);
    for (const auto& hit : cb.physics.RaycastAll(from, hand - from, glm::distance(from, hand))) {
      std::string name = hit.object ? hit.object->name : std::string();
      EXPECT_TRUE(name.rfind("Doors/", 0) != 0) << who << ": " << name << " hides his item";
    }
  }
  EXPECT_EQ(traders, 3) << "the tailor, the trainer and the runner";
}

TEST_F(LunchDoorways, TheCharactersWalksPassClearOfTheOpenLeaves) {
  // Baked as the game bakes it: the doors left out, their doorways open, the cells open.
  const json& nav = prisoners.at("navigation");
  auto settings = navtest::CellBlockScene::Settings(true);
  settings.agentRadius = nav.at("agentRadius").get<float>();
  settings.agentHeight = nav.at("agentHeight").get<float>();
  auto g = cb.Geometry({"PlayerCell/Table"});
  engine::nav::NavMesh m;
  ASSERT_TRUE(m.Bake(g.vertices, g.indices, settings));

  struct Walk {
    std::string what;
    glm::vec3 from, to;
  };
  std::vector<Walk> walks;
  for (const json& p : prisoners.at("prisoners")) {
    std::string who = p.at("name").get<std::string>();
    walks.push_back({who + " to lunch", V3(p.at("idle")), V3(p.at("lunch"))});
    if (kDoorTracks.count(p.at("track").get<std::string>()))
      walks.push_back({who + " called to his door", V3(p.at("lunch")), V3(p.at("sell"))});
  }
  const json& guard = prisoners.at("guard");
  walks.push_back({"the guard to the cell", V3(guard.at("spawn")), V3(guard.at("target"))});
  walks.push_back({"the guard to his lunch spot", V3(guard.at("target")), V3(guard.at("lunch"))});

  // An agent's body reaches its radius from the path; a cell of the mesh's rounding is allowed.
  const float clear = settings.agentRadius - settings.cellSize;
  for (const Walk& w : walks) {
    auto path = m.FindPath(w.from, w.to);
    ASSERT_EQ(path.status, engine::nav::NavPathStatus::Complete) << w.what;
    for (size_t i = 1; i < path.corners.size(); ++i) {
      glm::vec2 a(path.corners[i - 1].x, path.corners[i - 1].z), b(path.corners[i].x, path.corners[i].z);
      int samples = 1 + static_cast<int>(glm::distance(a, b) / 0.02f);
      for (const Leaf& leaf : leaves) {
        float nearest = 1e9f;
        for (int s = 0; s <= samples; ++s) nearest = std::min(nearest, ToBox(glm::mix(a, b, float(s) / samples), leaf));
        EXPECT_GE(nearest, clear) << w.what << " brushes " << leaf.name << " between (" << a.x << ", " << a.y
                                  << ") and (" << b.x << ", " << b.y << ")";
      }
    }
  }
}

}  // namespace
