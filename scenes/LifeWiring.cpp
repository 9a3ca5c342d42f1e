/*
 * Links the flow manager and the UI manager, both already in the scene, to the HUD buttons, the
 * player's start pose and the day's props. The links are plain pointers and callbacks that capture
 * them, so the managers have to outlive the buttons that call them. WireLife does the linking
 * first, then loads the prisoners' data once and passes its sections to the meals, the navigation
 * bake and the people, in that order.
 */
#include "scenes/LifeWiring.h"

#include "audio/AudioControl.h"
#include "engine/ui/Button.h"
#include "game/flow/FlowManager.h"
#include "game/player/PlayerDigger.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "game/prison/CellProps.h"
#include "game/prison/FoodGive.h"
#include "game/prison/InteractObjs.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "game/prison/Triggers.h"
#include "game/underground/RandomObjectSpawner.h"
#include "game/trade/Flower.h"
#include "game/trade/WaterToGive.h"
#include "scenes/FlowerBuilder.h"
#include "scenes/Hud.h"
#include "ui/FlowerPopups.h"
#include "scenes/NavBake.h"
#include "scenes/PrisonLife.h"
#include "scenes/SceneData.h"
#include "scenes/SceneParts.h"
#include "scenes/Usable.h"
#include "scenes/RemoteConfig.h"
#include "services/AdsManager.h"
#include "game/AutoHidePanel.h"
#include "ui/UIManager.h"

namespace scenes {

namespace {

// A tray with a plate, a bowl and a cup, usable by a hold.
engine::GameObject* Tray(engine::Scene& scene, const std::string& name, glm::vec3 at, float yaw) {
  using engine::render::Mesh;
  auto* o = scene.CreateObject(name);
  o->transform().SetPosition(at);
  o->transform().SetEulerAngles({0, yaw, 0});
  auto part = [&](Mesh m, glm::vec4 color, glm::vec3 p) {
    MeshObject(scene, name + "/part", o, std::move(m), NewMaterial(scene, "", color, 0))->transform().SetLocalPosition(p);
  };
  // Heights are those of part centres, measured from the tray's underside. The tray is 0.02 thick
  // and centred at 0.01, so its top is at 0.02; the cup is 0.08 high, so its centre goes at 0.02 +
  // 0.04 = 0.06 to stand on it.
  part(Mesh::Box({0.42f, 0.02f, 0.3f}), {0.55f, 0.57f, 0.6f, 1}, {0, 0.01f, 0});
  part(Mesh::Cylinder(0.09f, 0.015f, 14), {0.92f, 0.92f, 0.9f, 1}, {-0.08f, 0.03f, 0});
  part(Mesh::Box({0.1f, 0.03f, 0.07f}), {0.8f, 0.55f, 0.3f, 1}, {-0.08f, 0.05f, 0});
  part(Mesh::Cylinder(0.055f, 0.05f, 12), {0.85f, 0.85f, 0.8f, 1}, {0.1f, 0.045f, -0.05f});
  part(Mesh::Cylinder(0.03f, 0.08f, 10), {0.3f, 0.5f, 0.8f, 1}, {0.12f, 0.06f, 0.08f});
  MakeUsable(*o);
  return o;
}

// The morning tray in the cell and the lunch tray on the canteen's counter; the flow serves
// one or the other at 07:00 and at noon.
void BuildMeals(engine::Scene& scene, const nlohmann::json& meals, game::FlowManager* flow) {
  auto make = [&](const char* key, glm::vec3 at) {
    // The value comes back as a temporary, which this reference keeps alive to the end of the
    // lambda. A meal missing from the data gives an empty object, so the position passed in and a
    // yaw of 0 apply.
    const nlohmann::json& m = meals.value(key, nlohmann::json::object());
    auto* o = Tray(scene, key, Vec3(m, "at", at), Value<float>(m, "yaw", 0.f));
    auto* food = o->AddComponent<game::FoodGive>();
    // Looked up only after Tray has returned, since Tray is what makes the object usable.
    food->col = o->GetComponent<engine::physics::Collider>();
    return o;
  };
  flow->food = make("FoodMorning", {2.72f, 0.f, 2.2f});
  flow->foodLunch = make("FoodLunch", {21.5f, 1.0f, 7.95f});
  // The day starts with the morning tray showing and the lunch tray hidden.
  flow->foodLunch->SetActive(false);
}

// Adds to the button's listeners instead of replacing them. A missing node is logged by Part and
// its action dropped; a node that has no Button is passed over quietly.
void OnClick(const Hud& hud, const char* name, std::function<void()> fn) {
  if (auto* b = hud.Part<engine::ui::Button>(name)) b->onClick.AddListener(std::move(fn));
}
}  // namespace

void WireLife(engine::Scene& scene, const Hud& hud, engine::GameObject* playerObj, engine::GameObject* canvas,
              engine::GameObject* camera) {
  // Both are needed below without further checks, so this test has to stay ahead of the first use
  // of either.
  auto* flow = scene.FindObjectOfType<game::FlowManager>();
  auto* ui = scene.FindObjectOfType<game::UIManager>();
  if (!flow || !ui) {
    engine::log::Error("gameplay scene: no flow director or HUD keeper; the cell block stays empty");
    return;
  }
  // The ad layer lives in the persistent scene; a game started without the start-up (a test, a
  // benchmark) gets one of its own here, with the built-in texts.
  if (!scene.runtime().persistentScene().FindObjectOfType<services::AdsManager>()) AddAds(scene);
  auto* digger = scene.FindObjectOfType<game::PlayerDigger>();

  // Copies the player's pose as it is now into an object of its own, so the point to return to
  // stays put when the player walks away.
  auto* spawn = scene.CreateObject("PlayerSpawn");
  spawn->transform().SetPosition(playerObj->transform().position());
  spawn->transform().SetRotation(playerObj->transform().rotation());
  flow->playerSpawn = &spawn->transform();
  if (auto* o = hud.Node("AlertLunch")) flow->alertLunch = o->AddComponent<game::AutoHidePanel>();
  if (auto* o = hud.Node("AlertEndLunch")) flow->alertEndLunch = o->AddComponent<game::AutoHidePanel>();

  ui->bustedReasons[0] = "Guard found you holding a tool.";
  ui->bustedReasons[1] = "Guard found the hole in the wall.";
  ui->bustedReasons[2] = "Guard found dirt in the toilet.";
  ui->bustedReasons[3] = "Guard found you outside the cell.";
  OnClick(hud, "sellButton", [flow] { flow->Sell(); });
  // The target is read at the moment of the click, so it may be set or changed after this wiring;
  // while it is null the click does nothing.
  OnClick(hud, "buyButton", [flow] {
    if (flow->interactObjs) flow->interactObjs->Buy();
  });
  OnClick(hud, "dieButton", [flow] { flow->OnClickDie(); });
  OnClick(hud, "reviveAdButton", [flow] { flow->OnClickRevive(); });
  OnClick(hud, "reviveMoneyButton", [flow] { flow->ReviveByMoney(); });

  // The flower shown at lunch, and the bottles the player pays with.
  BuildFlower(scene, canvas, camera ? &camera->transform() : nullptr);
  auto bottles = BuildWaterBottles(scene, camera);
  // The lambda keeps its own copy of the pointer because the local holding it is gone once this
  // function returns. Without a digger or a giver, payBottles is left as it was.
  if (digger && bottles.give)
    digger->payBottles = [give = bottles.give](int price, engine::Transform* to, std::function<void()> done) {
      give->Give(price, to, std::move(done));
    };

  nlohmann::json data = LoadData("prisoners.json");
  BuildMeals(scene, data.value("meals", nlohmann::json::object()), flow);
  // The mesh is baked before the people are built, and both read the same loaded data.
  BakeNavigation(scene, data.value("navigation", nlohmann::json::object()));
  BuildPrisonLife(scene, data, playerObj);
}

}  // namespace scenes
