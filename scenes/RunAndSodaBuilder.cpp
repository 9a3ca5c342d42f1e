/*
 * Adds the treadmill run and the soda sale to a gameplay scene whose flow director and HUD keeper
 * already exist. Control runs in one pass: the HUD nodes are built first, because the later steps
 * look buttons, images and texts up by name. The normal controls are then grouped, the buttons
 * wired, and the treadmill and the vending machine fitted out. Afterwards only callbacks remain:
 * buttons and scene objects call FlowManager or the machine through captured raw pointers, so
 * those components must live as long as whatever calls them.
 */
#include "scenes/RunAndSodaBuilder.h"

#include "audio/AudioControl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "game/flow/FlowManager.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/Drink.h"
#include "game/prison/Runner.h"
#include "game/prison/SodaPick.h"
#include "game/prison/VendingMachine.h"
#include "game/state/CurrencyManager.h"
#include "scenes/Hud.h"
#include "scenes/SceneData.h"
#include "scenes/SceneParts.h"
#include "scenes/Usable.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace scenes {
namespace {

using nlohmann::json;

// A name without a Button in the HUD is skipped without a message, so run.json may leave a button
// out and the rest still gets wired.
template <typename Fn> void OnClick(const Hud& hud, const std::string& name, Fn fn) {
  if (auto* b = hud.Part<engine::ui::Button>(name)) b->onClick.AddListener(fn);
}

// The controls of normal play under one full-canvas node, so one switch hides them all. The
// group takes the place of the first of them in the drawing order: the panels drawn over the
// controls before (busted, settings, upgrades) still cover them and take their touches first.
engine::GameObject* GroupNormalControls(engine::Scene& scene, engine::GameObject* canvas, const json& names) {
  // Copied before the group is made, because moving controls changes the canvas's child list while
  // both the search and the restacking below need the old order.
  std::vector<engine::Transform*> before = canvas->transform().children();
  auto* group = scene.CreateObject("UiNormal");
  group->transform().SetParent(&canvas->transform(), false);
  group->AddComponent<engine::ui::RectWidget>();  // stretched over the canvas: children keep their places
  // The index past the end means no control was found; the restacking loop then does nothing and
  // the empty group stays last.
  size_t first = before.size();
  for (const json& n : names) {
    std::string name = n.is_string() ? n.get<std::string>() : std::string();
    engine::GameObject* o = name.empty() ? nullptr : scene.Find(name);
    if (!o) {
      engine::log::Warn("scene data: normal control '{}' is not in the HUD; it stays on during a run", name);
      continue;
    }
    // A control that is not a direct child of the canvas is not in the list: the search gives the
    // end, its index equals before.size(), and `first` stays as it was. The control still moves
    // into the group.
    auto at = std::find(before.begin(), before.end(), &o->transform());
    first = std::min(first, static_cast<size_t>(at - before.begin()));
    o->transform().SetParent(&group->transform(), false);
  }
  // Sends the canvas children that followed the first control behind the group again, in their old
  // order. With children A, B, C, D and controls B and D, `first` is 1 and the canvas holds A, C,
  // group; B and D are skipped because their parent is now the group, C goes last, and the result
  // is A, group, C.
  for (size_t i = first; i < before.size(); ++i)
    if (before[i]->parent() == &canvas->transform()) before[i]->SetAsLastSibling();
  return group;
}

// What every can of one machine shares. The materials belong to the scene's SceneAssets, so
// copying this struct copies only pointers; the sizes and the mass stand when run.json gives none.
struct SodaLook {
  engine::Material* body = nullptr;
  engine::Material* lid = nullptr;
  float radius = 0.033f;
  float height = 0.12f;
  float mass = 0.35f;
};

// A can that falls where it is made and is picked up by a hold.
engine::GameObject* MakeSoda(engine::Scene& scene, const SodaLook& look, const engine::Transform& at,
                             game::FlowManager* flow) {
  using engine::render::Mesh;
  auto* o = scene.CreateObject("Soda");
  o->transform().SetPosition(at.position());
  o->transform().SetRotation(at.rotation());
  MeshObject(scene, "Soda/body", o, Mesh::Cylinder(look.radius, look.height, 10), look.body);
  auto* lid = MeshObject(scene, "Soda/lid", o, Mesh::Cylinder(look.radius * 0.85f, 0.008f, 10), look.lid);
  // Rests the lid on the body: half the body's height plus half the lid's thickness, so 0.06 +
  // 0.004 = 0.064 above the can's centre at the default height.
  lid->transform().SetLocalPosition({0, look.height * 0.5f + 0.004f, 0});
  MakeUsable(*o);
  o->AddComponent<engine::physics::Rigidbody>()->SetMass(look.mass);
  auto* pick = o->AddComponent<game::SodaPick>();
  // Takes whatever collider the can has by now, so this lookup has to stay after MakeUsable.
  pick->col = o->GetComponent<engine::physics::Collider>();
  pick->onPick = [flow] { flow->PickSoda(); };
  return o;
}

// Needs the treadmill and the PlayerDigger in the scene already. Without a digger the treadmill
// still gets its Runner, but no standing and looking spots are made.
void BuildTreadmill(engine::Scene& scene, game::FlowManager* flow) {
  auto* o = scene.Find("Canteen/Treadmill");
  if (!o) {
    engine::log::Warn("gameplay scene: no Canteen/Treadmill; the run cannot be started");
    return;
  }
  MakeUsable(*o);
  auto* runner = o->AddComponent<game::Runner>();
  runner->col = o->GetComponent<engine::physics::Collider>();
  runner->onRunning = [flow] { flow->OnRunning(); };
  // On the belt, facing the console (the cups table's spots are the cups game's).
  if (auto* digger = scene.FindObjectOfType<game::PlayerDigger>()) {
    // The spots are children of the treadmill with local positions, so they keep their place on
    // the belt wherever the treadmill stands or turns.
    auto spot = [&](const char* name, glm::vec3 local) {
      auto* s = scene.CreateObject(name, o);
      s->transform().SetLocalPosition(local);
      return &s->transform();
    };
    digger->posStandRunning = spot("RunStand", {0, 0.2f, -0.2f});
    digger->posLookRunning = spot("RunLook", {0, 1.3f, 0.85f});
  }
}

// Returning early for a missing machine also leaves the popup's buy and close buttons without
// listeners, since they act on the machine.
void BuildVendingMachine(engine::Scene& scene, const Hud& hud, const json& data, game::FlowManager* flow) {
  auto* o = scene.Find("Canteen/VendingMachine");
  if (!o) {
    engine::log::Warn("gameplay scene: no Canteen/VendingMachine; sodas are not sold");
    return;
  }
  const json& v = data.value("vending", json::object());
  const json& s = data.value("soda", json::object());
  MakeUsable(*o);
  auto* machine = o->AddComponent<game::VendingMachine>();
  machine->col = o->GetComponent<engine::physics::Collider>();
  machine->amount = Value<int>(v, "amount", machine->amount);
  machine->countRw = Value<int>(v, "countRw", machine->countRw);
  // Only prices below zero are replaced: -5 becomes 10, while 0 is kept.
  if (machine->amount < 0) {
    engine::log::Warn("scene data: soda price {} is negative; sold at 10", machine->amount);
    machine->amount = 10;
  }
  auto* drop = scene.CreateObject("Canteen/VendingMachine/SodaDrop");
  drop->transform().SetParent(&o->transform(), false);
  drop->transform().SetLocalPosition(Vec3(v, "dropAt", {0, 0.45f, 0.75f}));
  machine->pos = &drop->transform();

  SodaLook look;
  look.radius = Value<float>(s, "radius", look.radius);
  look.height = Value<float>(s, "height", look.height);
  look.mass = Value<float>(s, "mass", look.mass);
  // Both materials are made once here and shared by all cans. Making them per can would pile them
  // up in SceneAssets, which keeps them until the scene goes.
  look.body = NewMaterial(scene, "", {0.78f, 0.12f, 0.14f, 1}, 0);
  look.lid = NewMaterial(scene, "", {0.8f, 0.8f, 0.82f, 1}, 0);
  // `look` is captured by value because the local ends with this function, long before a can is
  // sold; the scene is captured by reference and must outlive the machine.
  machine->sodaTemplate = [&scene, look, flow](const engine::Transform& at) {
    return MakeSoda(scene, look, at, flow);
  };
  machine->popupBuy = hud.Node("PopupSoda");
  OnClick(hud, "buySodaButton", [machine] { machine->BuySoda(); });
  OnClick(hud, "buySodaRwButton", [machine] { machine->BuySodaRW(); });
  OnClick(hud, "closeSodaPopup", [machine] { machine->ClosePopup(); });
}

}  // namespace

void BuildRunAndSoda(engine::Scene& scene, engine::GameObject* canvas) {
  BuildRunAndSoda(scene, canvas, LoadData("run.json"));
}

// `data` must be a JSON object, since value() throws on anything else; LoadData keeps to that even
// for an unreadable file. An empty object builds no HUD nodes and groups no controls, and the
// numbers keep their components' defaults.
void BuildRunAndSoda(engine::Scene& scene, engine::GameObject* canvas, const json& data) {
  auto* flow = scene.FindObjectOfType<game::FlowManager>();
  auto* ui = scene.FindObjectOfType<game::UIManager>();
  if (!canvas || !flow || !ui) {
    engine::log::Error("gameplay scene: no canvas, flow director or HUD keeper; the run and the sodas are left out");
    return;
  }
  Hud hud;
  hud.Build(scene, canvas, data.value("hud", json::array()));

  flow->runAmount = Value<float>(data.value("run", json::object()), "runAmount", flow->runAmount);
  // Written as a negated comparison so that NaN is caught along with zero and negative values.
  if (!(flow->runAmount > 0)) {
    engine::log::Warn("scene data: runAmount {} is not positive; each tap runs 0.1", flow->runAmount);
    flow->runAmount = 0.1f;
  }
  // Comes after hud.Build, so controls that the "hud" list has just created can be found and
  // grouped too.
  flow->uiNormal = GroupNormalControls(scene, canvas, data.value("normalControls", json::array()));
  flow->canvasRun = hud.Node("CanvasRun");
  flow->uiRunner = hud.Node("UiRunner");
  flow->uiPlaying = hud.Node("UiPlaying");
  flow->fillRun = hud.Part<engine::ui::Image>("RunFill");
  flow->distanceText = hud.Part<engine::ui::Text>("DistanceText");
  OnClick(hud, "runButton", [flow] { flow->OnClickRun(); });
  OnClick(hud, "closeRun", [flow] { flow->EndRunning(false); });
  OnClick(hud, "quitPlaying", [flow] { flow->QuitPlaying(); });

  ui->useSodaBtn = hud.Node("sodaButton");
  if (ui->useSodaBtn) ui->useSodaBtn->AddComponent<game::Drink>()->highLight = hud.Node("sodaHighlight");
  OnClick(hud, "sodaButton", [flow] { flow->UseSoda(); });

  BuildTreadmill(scene, flow);
  BuildVendingMachine(scene, hud, data, flow);
}

}  // namespace scenes
