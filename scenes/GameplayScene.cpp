#include "scenes/GameplayScene.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Ui.h"
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "ui/ButtonHold.h"
#include "ui/HoldButton.h"
#include "game/flow/FlowManager.h"
#include "game/missions/MissionManager.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "game/trade/TableSell.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/RandomObjectSpawner.h"
#include "scenes/SceneAssets.h"
#include "scenes/SceneData.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <map>

namespace scenes {
namespace {

using nlohmann::json;

glm::vec2 Vec2(const json& j, const char* key, glm::vec2 fallback) {
  auto v = Value<std::vector<float>>(j, key, {});
  return v.size() == 2 ? glm::vec2(v[0], v[1]) : fallback;
}

glm::vec3 Vec3(const json& j, const char* key, glm::vec3 fallback) {
  auto v = Value<std::vector<float>>(j, key, {});
  return v.size() == 3 ? glm::vec3(v[0], v[1], v[2]) : fallback;
}

game::DataLevel Level(const json& entries) {
  game::DataLevel level;
  if (!entries.is_array()) return level;
  for (const json& e : entries) {
    auto kind = engine::ParseEnum<game::ObjectType>(Value<std::string>(e, "type", ""));
    if (!kind) {
      engine::log::Warn("scene data: spawn entry {} names no ore kind; skipped", e.dump());
      continue;
    }
    level.objects.push_back({*kind, Value<int>(e, "count", 0)});
  }
  return level;
}

// Until the ores have their own meshes, a pooled ore is a bare object named for its kind.
game::ItemCollect* MakeOre(engine::Scene& scene, game::ObjectType kind, glm::vec3 pos, engine::Transform* parent) {
  auto* o = scene.CreateObject(std::string("Ore_") + std::string(engine::NameOf(kind)),
                               parent ? parent->gameObject() : nullptr);
  o->transform().SetPosition(pos);
  auto* c = o->AddComponent<game::ItemCollect>();
  c->oreType = kind;
  return c;
}

glm::vec4 Vec4(const json& j, const char* key, glm::vec4 fallback) {
  auto v = Value<std::vector<float>>(j, key, {});
  return v.size() == 4 ? glm::vec4(v[0], v[1], v[2], v[3]) : fallback;
}

// HUD nodes in file order; a node names its parent, which must come earlier.
std::map<std::string, engine::GameObject*> BuildHud(engine::Scene& scene, engine::GameObject* canvas, const json& nodes) {
  std::map<std::string, engine::GameObject*> byName;
  if (!nodes.is_array()) return byName;
  for (const json& n : nodes) {
    std::string name = Value<std::string>(n, "name", "");
    if (name.empty()) {
      engine::log::Warn("scene data: a HUD node without a name is skipped");
      continue;
    }
    std::string parentName = Value<std::string>(n, "parent", "");
    engine::GameObject* parent = canvas;
    if (!parentName.empty()) {
      auto it = byName.find(parentName);
      if (it == byName.end()) {
        engine::log::Warn("scene data: HUD node '{}' names unknown parent '{}'; put under the canvas", name, parentName);
      } else {
        parent = it->second;
      }
    }
    auto* o = scene.CreateObject(name, parent);
    auto* rect = o->AddComponent<engine::ui::RectWidget>();
    rect->SetBox(Vec2(n, "anchor", {0.5f, 0.5f}), Vec2(n, "centre", {0, 0}), Vec2(n, "size", {100, 40}));
    if (n.contains("image")) {
      auto* img = o->AddComponent<engine::ui::Image>();
      img->color = Vec4(n, "image", glm::vec4(1.f));
      img->texture = Value<std::string>(n, "texture", "");
      std::string fill = Value<std::string>(n, "fill", "");
      if (fill == "horizontal") img->fillMethod = engine::ui::FillMethod::Horizontal;
      if (fill == "radial") img->fillMethod = engine::ui::FillMethod::Radial360;
    }
    std::string control = Value<std::string>(n, "control", "");
    if (control == "joystick") o->AddComponent<engine::ui::Joystick>();
    if (control == "hold") o->AddComponent<game::ButtonHold>();
    if (control == "button") o->AddComponent<engine::ui::Button>();
    if (control == "holdbutton") o->AddComponent<game::HoldButton>();
    if (n.contains("text")) {
      auto* t = o->AddComponent<engine::ui::Text>();
      t->text = Value<std::string>(n, "text", "");
      t->fontSize = Value<float>(n, "fontSize", 32.f);
      t->color = Vec4(n, "color", glm::vec4(1.f));
    }
    o->SetActive(Value<bool>(n, "active", true));
    byName[name] = o;
  }
  return byName;
}

template <typename T>
T* PartOf(const std::map<std::string, engine::GameObject*>& hud, const char* name) {
  auto it = hud.find(name);
  if (it == hud.end()) {
    engine::log::Warn("gameplay scene: HUD node '{}' is missing", name);
    return nullptr;
  }
  return it->second->GetComponent<T>();
}

engine::GameObject* NodeOf(const std::map<std::string, engine::GameObject*>& hud, const char* name) {
  auto it = hud.find(name);
  return it == hud.end() ? nullptr : it->second;
}

}  // namespace

void BuildGameplay(engine::Scene& scene) {
  json data = LoadData("gameplay.json");

  auto* assetsObj = scene.CreateObject("SceneAssets");
  auto* assets = assetsObj->AddComponent<SceneAssets>();
  auto* sky = assets->Add(std::make_unique<engine::Material>("sky"));
  sky->SetFloat("_time", Value<float>(data.value("sky", json::object()), "dayTime", 0.5f));
  engine::RenderSettings::skybox = sky;

  for (const json& c : data.value("colliders", json::array())) {
    auto* o = scene.CreateObject(Value<std::string>(c, "name", "Collider"));
    o->tag = Value<std::string>(c, "tag", "Untagged");
    o->transform().SetPosition(Vec3(c, "center", glm::vec3(0.f)));
    o->AddComponent<engine::physics::BoxCollider>()->size = Vec3(c, "size", glm::vec3(1.f));
  }

  auto* canvasObj = scene.CreateObject("Canvas");
  canvasObj->AddComponent<engine::ui::Canvas>();
  canvasObj->AddComponent<engine::ui::EventSystem>();
  auto hud = BuildHud(scene, canvasObj, data.value("hud", json::array()));
  if (auto* base = NodeOf(hud, "JoystickBase"))
    if (auto* knob = NodeOf(hud, "JoystickKnob"))
      base->GetComponent<engine::ui::Joystick>()->knob = knob->GetComponent<engine::ui::RectWidget>();

  const json& pl = data.value("player", json::object());
  auto* playerObj = scene.CreateObject("Player");
  playerObj->tag = "Player";
  playerObj->transform().SetPosition(Vec3(pl, "spawn", glm::vec3(0.f)));
  playerObj->transform().SetEulerAngles({0, Value<float>(pl, "yaw", 0.f), 0});
  auto* cc = playerObj->AddComponent<engine::physics::CharacterController>();
  cc->height = Value<float>(pl, "height", 1.8f);
  cc->radius = Value<float>(pl, "radius", 0.35f);
  cc->center = {0, cc->height * 0.5f, 0};  // the body's origin is at its feet
  cc->stepOffset = Value<float>(pl, "stepOffset", cc->stepOffset);
  cc->slopeLimit = Value<float>(pl, "slopeLimit", cc->slopeLimit);
  auto* cameraObj = scene.CreateObject("Main Camera", playerObj);
  cameraObj->tag = "MainCamera";
  cameraObj->transform().localPosition = {0, Value<float>(pl, "camStandY", 1.6f), 0};
  auto* move = playerObj->AddComponent<game::MovementController>();
  move->m_Camera = &cameraObj->transform();
  move->m_RunSpeed = Value<float>(pl, "runSpeed", move->m_RunSpeed);
  move->m_WalkSpeed = Value<float>(pl, "walkSpeed", move->m_WalkSpeed);
  move->m_Gravity = Value<float>(pl, "gravity", move->m_Gravity);
  move->m_CrouchHeight = Value<float>(pl, "crouchHeight", move->m_CrouchHeight);
  move->m_StandHeight = Value<float>(pl, "standHeight", move->m_StandHeight);
  move->m_CrouchDelay = Value<float>(pl, "crouchDelay", move->m_CrouchDelay);
  move->m_CamStandY = Value<float>(pl, "camStandY", move->m_CamStandY);
  move->m_CamCrouchY = Value<float>(pl, "camCrouchY", move->m_CamCrouchY);
  move->groundHeight = Value<float>(pl, "groundHeight", move->groundHeight);
  move->m_FootStepSounds = Value<int>(pl, "footsteps", move->m_FootStepSounds);
  move->SpeedChangeRate = Value<float>(pl, "speedChangeRate", move->SpeedChangeRate);
  if (auto* o = NodeOf(hud, "JoystickBase")) move->m_Joystick = o->GetComponent<engine::ui::Joystick>();
  if (auto* o = NodeOf(hud, "jetPack")) move->jetPack = o->GetComponent<game::ButtonHold>();
  move->heightText = PartOf<engine::ui::Text>(hud, "DepthText");
  auto* look = playerObj->AddComponent<game::CameraLook>();
  const json& lk = pl.value("look", json::object());
  look->m_CameraTransform = &cameraObj->transform();
  look->m_Sensitivity = Vec2(lk, "sensitivity", look->m_Sensitivity);
  look->m_TopClamp = Value<float>(lk, "topClamp", look->m_TopClamp);
  look->m_BottomClamp = Value<float>(lk, "bottomClamp", look->m_BottomClamp);
  look->smoothTime = Value<float>(lk, "smoothTime", look->smoothTime);

  auto* uiObj = scene.CreateObject("UIManager");
  auto* ui = uiObj->AddComponent<game::UIManager>();
  using engine::ui::Text;
  ui->cross = NodeOf(hud, "cross");
  ui->fillImage = PartOf<engine::ui::Image>(hud, "fillImage");
  ui->crosshairUI = PartOf<engine::ui::RectWidget>(hud, "crosshairUI");
  ui->digButton = PartOf<game::ButtonHold>(hud, "digButton");
  ui->breakButton = PartOf<game::ButtonHold>(hud, "breakButton");
  ui->collectButton = PartOf<engine::ui::Button>(hud, "collectButton");
  ui->openButton = PartOf<game::HoldButton>(hud, "openButton");
  if (ui->openButton) ui->openButton->fillImage = ui->fillImage;
  ui->sellUi = NodeOf(hud, "SellUi");
  ui->sellPriceText = PartOf<Text>(hud, "SellPriceText");
  ui->buyUi = NodeOf(hud, "BuyUi");
  ui->buyNameText = PartOf<Text>(hud, "BuyNameText");
  ui->buyPriceText = PartOf<Text>(hud, "BuyPriceText");
  ui->buyDescriptionText = PartOf<Text>(hud, "BuyDescriptionText");
  ui->busted = NodeOf(hud, "Busted");
  ui->bustedText = PartOf<Text>(hud, "BustedText");
  ui->sellDonePrice = PartOf<Text>(hud, "SellDonePrice");
  if (auto* pop = NodeOf(hud, "SellDonePop")) ui->sellDonePop = pop->AddComponent<game::AutoHidePanel>();
  ui->oreNameText = PartOf<Text>(hud, "OreNameText");
  if (auto* pop = NodeOf(hud, "OreInfoPanel")) ui->oreInfoPanel = pop->AddComponent<game::AutoHidePanel>();
  ui->notice = NodeOf(hud, "Notice");
  ui->numSodaText = PartOf<engine::ui::Text>(hud, "SodaText");
  ui->popupRate = NodeOf(hud, "PopupRate");
  if (auto* panelObj = NodeOf(hud, "PanelEvent")) {
    auto* panel = panelObj->AddComponent<game::PanelEvent>();
    panel->panelMain = NodeOf(hud, "PanelMain");
    panel->panelAdd = NodeOf(hud, "PanelAdd");
    ui->panelEvent = panel;
  }

  auto* currencyObj = scene.CreateObject("CurrencyManager");
  auto* currency = currencyObj->AddComponent<game::CurrencyManager>();
  currency->moneyText = PartOf<Text>(hud, "MoneyText");
  currency->DollarText = PartOf<Text>(hud, "DollarText");
  currency->alert = NodeOf(hud, "AlertMoney");
  currency->alertDollar = NodeOf(hud, "AlertDollar");
  currency->hud = ui;
  auto anim = [&](const char* node, const char* text) -> game::AnimMoney* {
    auto* o = NodeOf(hud, node);
    if (!o) return nullptr;
    auto* a = o->AddComponent<game::AnimMoney>();
    a->mText = PartOf<Text>(hud, text);
    return a;
  };
  currency->anim = anim("AnimMoney", "AnimMoneyText");
  currency->animDollar = anim("AnimDollar", "AnimDollarText");

  auto* energyObj = scene.CreateObject("EnergyManager");
  auto* energy = energyObj->AddComponent<game::EnergyManager>();
  const json& e = data.value("energy", json::object());
  energy->startEnergy = Value<float>(e, "startEnergy", energy->startEnergy);
  energy->energyDepletionPerDig = Value<float>(e, "energyDepletionPerDig", energy->energyDepletionPerDig);
  energy->energyDrainRate = Value<float>(e, "energyDrainRate", energy->energyDrainRate);
  energy->energyImage = PartOf<engine::ui::Image>(hud, "EnergyBar");
  energy->energyText = PartOf<Text>(hud, "EnergyText");
  energy->enegyAddedTxt = PartOf<Text>(hud, "EnergyAddedText");
  energy->rewardRefill = NodeOf(hud, "RewardRefill");
  if (auto* o = NodeOf(hud, "EnergyDepleted")) energy->energyDepletedPanel = o->AddComponent<game::AutoHidePanel>();
  if (auto* o = NodeOf(hud, "EnergyAdded")) energy->energyAdded = o->AddComponent<game::AutoHidePanel>();
  energy->hud = ui;
  energy->wallet = currency;

  auto* bagObj = scene.CreateObject("InventoryManager");
  auto* bag = bagObj->AddComponent<game::InventoryManager>();
  bag->inventoryText = PartOf<Text>(hud, "InventoryText");
  if (auto* o = NodeOf(hud, "InventoryFull")) bag->inventoryFullAlert = o->AddComponent<game::AutoHidePanel>();

  const json& u = data.value("underground", json::object());
  auto* oresRoot = scene.CreateObject("Ores");
  auto* spawner = scene.CreateObject("RandomObjectSpawner")->AddComponent<game::RandomObjectSpawner>();
  spawner->offsetGround = Value<float>(u, "offsetGround", spawner->offsetGround);
  spawner->checkDis = Value<float>(u, "checkDis", spawner->checkDis);
  spawner->cubeSize = std::max(1, Value<int>(u, "cubeSize", spawner->cubeSize));
  spawner->minBounds2 = Vec3(u, "minBounds", spawner->minBounds2);
  spawner->maxBounds2 = Vec3(u, "maxBounds", spawner->maxBounds2);
  spawner->minWall = Vec3(u, "minWall", spawner->minWall);
  spawner->maxWall = Vec3(u, "maxWall", spawner->maxWall);
  spawner->objectSpawnInWall = Level(u.value("wall", json::array()));
  for (const json& l : u.value("layers", json::array())) spawner->objectsToSpawn.push_back(Level(l));
  spawner->par = &oresRoot->transform();
  spawner->player = &playerObj->transform();
  spawner->_cam = &cameraObj->transform();
  spawner->oreTemplates = [&scene](game::ObjectType k, glm::vec3 p, engine::Transform* parent) {
    return MakeOre(scene, k, p, parent);
  };

  const json& t = data.value("table", json::object());
  auto* tableObj = scene.CreateObject("TableSell");
  auto* table = tableObj->AddComponent<game::TableSell>();
  table->minPos = Vec3(t, "minPos", table->minPos);
  table->maxPos = Vec3(t, "maxPos", table->maxPos);
  auto* collectPoint = scene.CreateObject("PosCollect");
  collectPoint->transform().SetPosition(Vec3(t, "posCollect", glm::vec3(0.f)));
  bag->posCollect = &collectPoint->transform();

  auto* missionsObj = scene.CreateObject("MissionManager");
  auto* missions = missionsObj->AddComponent<game::MissionManager>();

  auto* flowObj = scene.CreateObject("FlowManager");
  auto* flow = flowObj->AddComponent<game::FlowManager>();
  const json& f = data.value("flow", json::object());
  flow->gameTimeMultiplier = Value<float>(f, "gameTimeMultiplier", flow->gameTimeMultiplier);
  flow->timeGuardBack = Value<float>(f, "timeGuardBack", flow->timeGuardBack);
  flow->timeLetOut = Value<float>(f, "timeLetOut", flow->timeLetOut);
  flow->timeLunch = Value<float>(f, "timeLunch", flow->timeLunch);
  flow->timeAfterLunch = Value<float>(f, "timeAfterLunch", flow->timeAfterLunch);
  flow->timeToBackRoom = Value<float>(f, "timeToBackRoom", flow->timeToBackRoom);
  flow->maxSoda = Value<int>(f, "maxSoda", flow->maxSoda);
  flow->timeText = PartOf<engine::ui::Text>(hud, "TimeText");
  flow->dayCountText = PartOf<engine::ui::Text>(hud, "DayCountText");
  flow->timeEventText = PartOf<engine::ui::Text>(hud, "TimeEventText");
  flow->eventText = PartOf<engine::ui::Text>(hud, "EventText");
  flow->missionManager = missions;
  flow->wallet = currency;
  flow->tableSell = table;
}

}  // namespace scenes
