/*
 * Fills the mission manager from missions.json and builds the props the lessons point at: a second
 * knocking spot, a ladder, target spots, zone markers and the mission bar. BuildMissions first
 * gathers objects, spots and zones into tables by name, then resolves each lesson's names against
 * them, so everything a lesson can refer to must exist before the lesson loop. The manager reaches
 * the player, the flow and the UI through callbacks that look up the current instance when they
 * run. WireTutorialHints separately connects play events to the tutorial's hints.
 */
#include "scenes/MissionBuilder.h"

#include "audio/AudioControl.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Mesh.h"
#include "engine/ui/HideWhileModal.h"
#include "engine/ui/Ui.h"
#include "game/Layers.h"
#include "game/flow/FlowManager.h"
#include "game/missions/MissionManager.h"
#include "game/missions/TutControl.h"
#include "game/missions/UiTutPos.h"
#include "game/prison/VendingMachine.h"
#include "game/trade/UpdateThings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/CellProps.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "game/trade/TableSell.h"
#include "scenes/SceneData.h"
#include "scenes/SceneParts.h"
#include "scenes/Usable.h"
#include "ui/PanelEvent.h"
#include "ui/UIManager.h"

#include <map>

namespace scenes {
namespace {

using nlohmann::json;

// Gives null both for a path that finds nothing and for an object lacking the component, so
// callers need only one check.
template <typename T> T* Comp(engine::Scene& scene, const char* path) {
  auto* o = scene.Find(path);
  return o ? o->GetComponent<T>() : nullptr;
}

// A second place to knock, on the bars beside the door: the selling lesson brings it out while
// the cell's props are all switched off, so the guard can be called before knocking is taught.
game::KnockDoor* BuildKnockBars(engine::Scene& scene, const json& k) {
  auto* bars = scene.Find("PlayerCell/Bars");
  auto* o = scene.CreateObject("KnockBars", bars);
  o->transform().SetLocalPosition(Vec3(k, "localCenter", glm::vec3(0.6f, 1.85f, 0.12f)));
  auto* box = MakeReachable(*o, Vec3(k, "size", glm::vec3(0.9f, 0.7f, 0.2f)));
  auto* knock = o->AddComponent<game::KnockDoor>();
  // The component is told which collider is its own; MakeReachable has just made it, so this order
  // is fixed.
  knock->col = box;
  knock->isHold = true;
  // The instance is looked up on each knock, so nothing is tied to the flow manager that existed
  // at build time, and a knock without one does nothing.
  knock->callGuardCheck = [] {
    if (auto* f = game::FlowManager::instance) f->CallGuardCheck();
  };
  o->SetActive(false);
  return knock;
}

// A wooden ladder leaning under the canteen window: climbing it is leaving the cell block.
void BuildLadder(engine::Scene& scene, const json& l) {
  auto* o = scene.CreateObject("Ladder");
  o->transform().SetPosition(Vec3(l, "position", glm::vec3(24.f, 0.f, -2.75f)));
  float h = Value<float>(l, "height", 2.2f), w = Value<float>(l, "width", 0.5f);
  auto* frame = scene.CreateObject("Frame", o);
  // Only the frame tilts. The reach box below belongs to the upright parent, so it does not lean
  // with the rails.
  frame->transform().SetLocalEulerAngles({-12, 0, 0});  // leaning back against the wall
  auto* wood = NewMaterial(scene, "wood", glm::vec4(1.f), 1.f);
  for (float x : {-w / 2, w / 2})
    MeshObject(scene, "Rail", frame, engine::render::Mesh::Box({0.05f, h, 0.05f}), wood)
        ->transform()
        .SetLocalPosition({x, h / 2, 0});
  // Rungs start 0.3 up and stop short of the top 0.1. With a height of 2.0 the limit is 1.9,
  // giving six rungs from 0.3 to 1.8; the next, at 2.1, is past it. A height of 0.4 or less gives
  // none.
  for (float y = 0.3f; y < h - 0.1f; y += 0.3f)
    MeshObject(scene, "Rung", frame, engine::render::Mesh::Box({w, 0.04f, 0.04f}), wood)
        ->transform()
        .SetLocalPosition({0, y, 0});
  // The object's origin is at the ladder's foot, so the box is raised by half its height to cover
  // it from the ground up.
  auto* box = MakeReachable(*o, {w + 0.1f, h, 0.5f}, {0, h / 2, -0.1f});
  auto* ladder = o->AddComponent<game::Ladder>();
  ladder->col = box;
  ladder->isHold = true;
  ladder->bustOutside = [] {
    if (auto* f = game::FlowManager::instance) f->Die(game::ReasonDie::outside);
  };
}

// The mission bar at the bottom of the screen, over the play controls.
engine::ui::Text* BuildPanel(engine::Scene& scene, engine::GameObject* canvas, const json& p, engine::GameObject** barOut) {
  // Without a canvas the caller gets no text and barOut is not written, so the bar pointer keeps
  // whatever it held.
  if (!canvas) return nullptr;
  // Between the stick and the break button, and out of the way while a dialog is open.
  const glm::vec2 size = Vec2(p, "size", {580, 64});
  auto* panelObj = scene.CreateObject("PanelMission", canvas);
  panelObj->AddComponent<engine::ui::RectWidget>()->SetBox(Vec2(p, "anchor", {0.5f, 1.f}), Vec2(p, "centre", {-10, -44}),
                                                           size);
  panelObj->AddComponent<engine::ui::HideWhileModal>();
  auto* bar = scene.CreateObject("MissionBar", panelObj);
  *barOut = bar;
  bar->AddComponent<engine::ui::RectWidget>()->SetBox({0.5f, 0.5f}, {0, 0}, size);
  bar->AddComponent<engine::ui::Image>()->color = {0.05f, 0.06f, 0.1f, 0.72f};
  // The bar lies over the play controls, so it must let touches through to them.
  bar->GetComponent<engine::ui::Image>()->raycastTarget = false;
  auto* textObj = scene.CreateObject("MissionText", bar);
  // The text is 16 narrower than the bar and centred in it: a bar 580 wide holds text 564 wide,
  // with 8 free at each side.
  textObj->AddComponent<engine::ui::RectWidget>()->SetBox({0.5f, 0.5f}, {0, 0}, size - glm::vec2(16.f, 0.f));
  auto* text = textObj->AddComponent<engine::ui::Text>();
  text->fontSize = Value<float>(p, "fontSize", 21.f);
  text->wrap = true;
  text->color = {1.f, 1.f, 1.f, 1.f};
  // The collapsed state keeps the bar; the main part is the panel's expanded look, unused here.
  auto* main = scene.CreateObject("MissionMain", panelObj);
  main->AddComponent<engine::ui::RectWidget>()->SetBox({0.5f, 0.5f}, {0, 0}, {0, 0});
  main->SetActive(false);
  auto* panel = panelObj->AddComponent<game::PanelEvent>();
  panel->panelMain = main;
  if (auto* ui = scene.FindObjectOfType<game::UIManager>())
    ui->panelMission = panel;
  return text;
}

}  // namespace

// Appends to the manager's lesson list without clearing it, so a second call on the same manager
// would add the lessons again. The canvas may be null, as may the arrow and the pointer in the
// tutorial parts.
void BuildMissions(engine::Scene& scene, engine::GameObject* canvas, game::MissionManager& missions,
                   const TutorialParts& tut) {
  json data = LoadData("missions.json");
  missions.countPick = Value<int>(data, "countPick", missions.countPick);
  missions.arrowHeight = Value<float>(data, "arrowHeight", missions.arrowHeight);
  missions.arrow = tut.arrow ? &tut.arrow->transform() : nullptr;
  missions.line = tut.line;
  missions.uiTutPos = tut.pointer;
  // The callback is set only when there is a pointer, and captures the pointer itself, not the
  // parts structure passed in. A null target means there is nothing to point at and switches the
  // pointer off.
  if (auto* pointer = tut.pointer)
    missions.onPointAt = [pointer](engine::Transform* t) {
      if (t)
        pointer->SetTarget(t);
      else
        pointer->Deactive();
    };
  missions.rotateTo = [](glm::vec3 p) {
    if (auto* d = game::PlayerDigger::instance) d->RotateTo(p);
  };
  // With no flow manager the answer is false, so it is never lunch.
  missions.isLunch = [] {
    auto* f = game::FlowManager::instance;
    return f && f->currentTimeEvent == game::TimeDurationEventName::lunch;
  };
  missions.collapsePanel = [] {
    if (auto* ui = game::UIManager::instance; ui && ui->panelMission) ui->panelMission->HideMain();
  };
  missions.openRate = [] {
    if (auto* ui = game::UIManager::instance) ui->ShowRate();
  };
  // The buying period starts before the closing screen is shown; each step is skipped on its own
  // if its manager is absent.
  missions.tutorialDone = [] {
    if (auto* f = game::FlowManager::instance) f->StartTimeEvent(game::TimeDurationEventName::buying);
    if (auto* ui = game::UIManager::instance) ui->ShowUiDoneTut();
  };
  // These links must be set before the table of usable objects below, which copies their values.
  missions.box = Comp<game::MoveObj>(scene, "PlayerCell/Box");
  missions.table = Comp<game::TableSell>(scene, "PlayerCell/Table");
  missions.bed = Comp<game::HideBed>(scene, "PlayerCell/Bed");
  missions.toilet = Comp<game::ToiletDirt>(scene, "PlayerCell/Toilet");
  missions.door = Comp<game::KnockDoor>(scene, "KnockDoor");
  missions.missionText = BuildPanel(scene, canvas, data.value("panel", json::object()), &missions.missionBar);

  // The names on the left are what a lesson may write in "objInteract". An object not found in the
  // scene still has its entry here, holding null, so a lesson naming it gets null with no warning;
  // only a name outside this list is reported.
  std::map<std::string, game::IUsable*> usable{{"bed", missions.bed},     {"box", missions.box},
                                                    {"table", missions.table}, {"toilet", missions.toilet},
                                                    {"door", missions.door},
                                                    {"knockBars", BuildKnockBars(scene, data.value("knockBars", json::object()))}};
  BuildLadder(scene, data.value("ladder", json::object()));

  auto* spotsRoot = scene.CreateObject("MissionSpots");
  std::map<std::string, engine::Transform*> spots;
  const json& s = data.value("spots", json::object());
  if (s.is_object())
    for (auto it = s.begin(); it != s.end(); ++it) {
      auto* o = scene.CreateObject(it.key(), spotsRoot);
      o->transform().SetPosition(Vec3(s, it.key().c_str(), glm::vec3(0.f)));
      // The table keeps the address of the transform, so the spot object has to stay alive as long
      // as a lesson uses it.
      spots[it.key()] = &o->transform();
    }
  std::map<std::string, engine::GameObject*> zones;
  const json& z = data.value("zones", json::object());
  if (z.is_object())
    for (auto it = z.begin(); it != z.end(); ++it)
      zones[it.key()] = MakeZoneMarker(scene, "Zone_" + it.key(), Vec3(*it, "at", glm::vec3(0.f)), Value<float>(*it, "radius", 0.5f));

  // Serves all three tables; the return type follows the table's value type, and its empty value
  // is a null pointer. A lesson that leaves the key out gets null silently, as not every lesson
  // needs an object, a spot and a zone. A misspelt name also gives null, but with a warning.
  auto lookup = [](const auto& table, const json& m, const char* key, const char* what) {
    std::string name = Value<std::string>(m, key, "");
    if (name.empty()) return typename std::decay_t<decltype(table)>::mapped_type{};
    auto it = table.find(name);
    if (it != table.end()) return it->second;
    engine::log::Warn("missions: unknown {} '{}'; the lesson goes without it", what, name);
    return typename std::decay_t<decltype(table)>::mapped_type{};
  };
  for (const json& m : data.value("missions", json::array())) {
    auto type = engine::ParseEnum<game::missionType>(Value<std::string>(m, "type", ""));
    // An unknown type drops the whole lesson, while an unknown object, spot or zone only leaves
    // that link null. The remaining lessons keep their file order.
    if (!type) {
      engine::log::Error("missions: unknown mission type '{}'; the lesson is left out", Value<std::string>(m, "type", ""));
      continue;
    }
    game::MissionItem item;
    item.type = *type;
    item.des = Value<std::string>(m, "des", "");
    item.objInteract = lookup(usable, m, "objInteract", "object");
    item.posTut = lookup(spots, m, "posTut", "spot");
    item.zoneObj = lookup(zones, m, "zone", "zone");
    item.isRotate = Value<bool>(m, "isRotate", false);
    item.delayTime = Value<float>(m, "delayTime", 0.f);
    missions.missionItems.push_back(std::move(item));
  }
  if (missions.missionItems.empty()) engine::log::Warn("missions: no lessons; the chain is over from the start");
}

void WireTutorialHints(engine::Scene& scene, const TutorialParts& tut) {
  game::TutControl* t = tut.tut;
  // Without a tutorial there is nothing to call, so no hooks are placed; past this point the
  // lambdas use the pointer unchecked.
  if (!t) return;
  if (auto* things = scene.FindObjectOfType<game::UpdateThings>()) things->startTutDrink = [t] { t->StartTutDrink(); };
  if (auto* machine = scene.FindObjectOfType<game::VendingMachine>()) machine->onUse = [t] { t->InteracDrink(); };
  // This listener joins those already on the button, so the hint moves on without displacing what
  // the button does. A missing control or one without a Button is passed over.
  if (auto* o = engine::ui::FindControl(scene, "upgradesButton"))
    if (auto* b = o->GetComponent<engine::ui::Button>()) b->onClick.AddListener([t] { t->InteracUpgrade(); });
  // The panel's hint asks for a purchase: it goes once one is made or the panel closes.
  for (const char* name : {"upgradeShovelButton", "upgradeBagButton", "upgradeEnergyButton", "upgradeJetpackButton",
                           "closeUpgrades"})
    if (auto* o = engine::ui::FindControl(scene, name))
      if (auto* b = o->GetComponent<engine::ui::Button>()) b->onClick.AddListener([t] { t->EndUpgrade(); });
}

}  // namespace scenes
