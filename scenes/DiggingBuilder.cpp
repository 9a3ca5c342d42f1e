#include "scenes/DiggingBuilder.h"

#include <algorithm>
#include <functional>

#include "audio/AudioControl.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrainkit/TerrainKit.h"
#include "game/Layers.h"
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/CellProps.h"
#include "game/prison/ClickAbleObj.h"
#include "game/prison/InteractObjs.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "game/prison/Triggers.h"
#include "game/state/EnergyManager.h"
#include "game/flow/FlowManager.h"
#include "game/player/TunnelTriggers.h"
#include "game/prison/Doors.h"
#include "game/underground/Breakable.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/Pickups.h"
#include "game/underground/RandomObjectSpawner.h"
#include "scenes/Hud.h"
#include "scenes/Usable.h"
#include "scenes/SceneAssets.h"
#include "scenes/SceneParts.h"
#include "scenes/SceneData.h"
#include "ui/UIManager.h"

namespace scenes {
namespace {

using nlohmann::json;

engine::physics::Collider* ColliderOf(engine::GameObject* o) {
  return o ? o->GetComponent<engine::physics::Collider>() : nullptr;
}


// The terrain under the cell block: hidden under the floor slabs, seen (and dug) through the
// shaft opening in the cell's floor.
engine::terrainkit::TerrainKit* BuildTerrain(engine::Scene& scene, const json& t) {
  auto* obj = scene.CreateObject("Terrain");
  auto* kit = obj->AddComponent<engine::terrainkit::TerrainKit>();
  auto& s = kit->settings;
  s.origin = Vec3(t, "origin", s.origin);
  s.size = Vec3(t, "size", s.size);
  s.groundSurfaceY = Value<float>(t, "groundSurfaceY", s.groundSurfaceY);
  s.hardFloorY = Value<float>(t, "hardFloorY", s.hardFloorY);
  s.chunkVoxels = std::clamp(Value<int>(t, "chunkVoxels", s.chunkVoxels), 4, 32);
  glm::vec3 smin = Vec3(t, "shaftMin", {s.shaftMin.x, 0, s.shaftMin.y});
  glm::vec3 smax = Vec3(t, "shaftMax", {s.shaftMax.x, 0, s.shaftMax.y});
  s.shaftMin = {smin.x, smin.z};
  s.shaftMax = {smax.x, smax.z};
  kit->tag = "Beach";
  kit->layer = game::layers::kDefault;
  kit->material = NewMaterial(scene, "dirt", glm::vec4(1.f), Value<float>(t, "uvScale", 1.f));
  // The ground is the store's neighbour: a run with a store on disk keeps its tunnels.
  std::filesystem::path store = engine::Prefs().path();
  if (!store.empty()) kit->persistDir = store.parent_path() / "terrain";
  return kit;
}

// The tools in view: a holder under the camera for each, with its strike animation and a model.
void BuildTools(engine::Scene& scene, const json& t, engine::GameObject* camera, game::PlayerDigger& digger) {
  auto* tools = scene.CreateObject("Tools", camera);
  tools->transform().SetLocalPosition(Vec3(t, "inView", glm::vec3(0.28f, -0.3f, 0.55f)));
  digger.toolsObj = tools;
  auto* metal = NewMaterial(scene, "metal", glm::vec4(0.75f, 0.75f, 0.78f, 1), 0);
  auto* wood = NewMaterial(scene, "", glm::vec4(0.55f, 0.38f, 0.2f, 1), 0);
  auto* blue = NewMaterial(scene, "", glm::vec4(0.2f, 0.3f, 0.85f, 1), 0);

  auto* penObj = scene.CreateObject("Pen", tools);
  auto* pen = penObj->AddComponent<game::BreakBehaviour>();
  pen->parTools = &penObj->transform();
  auto* penHolder = scene.CreateObject("PenHolder", penObj);
  auto* penModel = MeshObject(scene, "PenModel", penHolder, engine::render::Mesh::Cylinder(0.012f, 0.16f, 10), blue);
  penModel->transform().SetLocalEulerAngles({70, 0, 0});
  game::AttachStrike(*penHolder, *pen);

  auto* shovelObj = scene.CreateObject("Shovel", tools);
  auto* shovel = shovelObj->AddComponent<game::ShovelBehavior>();
  shovel->parTools = &shovelObj->transform();
  auto* shovelHolder = scene.CreateObject("ShovelHolder", shovelObj);
  game::AttachStrike(*shovelHolder, *shovel);

  // Levels from data: size, speed, strength; the first level's holder is the one above.
  auto levels = [&](game::ToolBehaviour& tool, const char* key, engine::GameObject* holder, engine::GameObject* model) {
    for (const json& l : t.value(key, json::array()))
      tool.tools.push_back({model, holder, Value<float>(l, "size", 0.7f), Value<float>(l, "speed", 1.f),
                            Value<float>(l, "opacity", 1.f)});
    if (tool.tools.empty()) tool.tools.push_back({model, holder, 0.7f, 1.f, 1.f});
    tool.curParObj = holder;
    tool.curToolObj = model;
    tool.indexDig = Value<int>(t, "indexDig", 2);
  };
  levels(*pen, "pen", penHolder, penModel);
  levels(*shovel, "shovel", shovelHolder, nullptr);
  digger.breakBehaviour = pen;
  digger.shovel = shovel;

  // The drill bought on the upgrade panel: one level, wider and faster strikes than the shovel's.
  auto* drillObj = scene.CreateObject("Drill", tools);
  auto* drill = drillObj->AddComponent<game::DrillBehaviour>();
  drill->parTools = &drillObj->transform();
  auto* drillHolder = scene.CreateObject("DrillHolder", drillObj);
  auto* drillModel = scene.CreateObject("DrillModel", drillHolder);
  auto* yellow = NewMaterial(scene, "", glm::vec4(0.95f, 0.75f, 0.15f, 1), 0);
  MeshObject(scene, "DrillBody", drillModel, engine::render::Mesh::Box({0.06f, 0.08f, 0.16f}), yellow);
  auto* bit = MeshObject(scene, "DrillBit", drillModel, engine::render::Mesh::Cylinder(0.012f, 0.14f, 10), metal);
  bit->transform().SetLocalEulerAngles({90, 0, 0});
  bit->transform().SetLocalPosition({0, 0, 0.14f});
  game::AttachStrike(*drillHolder, *drill);
  const json& dl = t.value("drill", json::object());
  drill->size = Value<float>(dl, "size", 0.95f);
  drill->speed = Value<float>(dl, "speed", 1.7f);
  drill->opacity = Value<float>(dl, "opacity", 1.f);
  drill->indexDig = Value<int>(t, "indexDig", 2);
  drill->curParObj = drillHolder;
  drill->curToolObj = drillModel;
  digger.drill = drill;
  drillObj->SetActive(false);
  // The picked-up shovel sits in a grip that holds it the way a hand would: small in view,
  // blade forward and down. The holder above it is what the strike swings.
  auto* grip = scene.CreateObject("ShovelGrip", shovelHolder);
  grip->transform().SetLocalPosition({0, -0.05f, 0.1f});
  grip->transform().SetLocalEulerAngles({65, 0, 0});
  grip->transform().SetLocalScale(glm::vec3(0.45f));
  digger.parShovel = &grip->transform();

  // The shovel lying in the world until it is picked up.
  auto* lying = scene.CreateObject("ShovelPickup");
  lying->transform().SetPosition(Vec3(t, "shovelAt", glm::vec3(-2.f, 0.05f, -2.6f)));
  auto* model = scene.CreateObject("ShovelModel", lying);
  MeshObject(scene, "Handle", model, engine::render::Mesh::Cylinder(0.02f, 0.7f, 10), wood)
      ->transform()
      .SetLocalPosition({0, 0.35f, 0});
  MeshObject(scene, "Blade", model, engine::render::Mesh::Box({0.16f, 0.2f, 0.02f}), metal)
      ->transform()
      .SetLocalPosition({0, -0.08f, 0});
  model->transform().SetLocalEulerAngles({90, 0, 0});
  digger.shovelCollect = &model->transform();
  lying->layer = game::layers::kInteractable;
  auto* grab = lying->AddComponent<engine::physics::BoxCollider>();
  grab->SetSize({0.3f, 0.2f, 0.8f});
  grab->SetCenter({0, 0.1f, 0});
  grab->SetTrigger(true);  // like every pickup, never in the way of the body
  auto* pickup = lying->AddComponent<game::ShovelPickup>();
  pickup->col = grab;
  pickup->collectShovel = [&digger] { digger.CollectShovel(); };
  penObj->SetActive(false);
  shovelObj->SetActive(false);
}

// The wall section: the intact wall and its pieces, which burst apart when it breaks.
game::Breakable* BuildWall(engine::Scene& scene, const json& w, engine::GameObject* section) {
  if (!section) {
    engine::log::Warn("gameplay scene: no wall section to break");
    return nullptr;
  }
  auto* wallObj = scene.CreateObject("Wall" + std::to_string(Value<int>(w, "num", 1)));
  wallObj->transform().SetPosition(section->transform().position());
  section->transform().SetParent(&wallObj->transform(), true);
  section->tag = "break";
  auto* wall = wallObj->AddComponent<game::Breakable>();
  wall->num = Value<int>(w, "num", 1);
  wall->forceToBreak = Value<float>(w, "force", wall->forceToBreak);
  wall->radiusToBreak = Value<float>(w, "radius", wall->radiusToBreak);
  wall->startObj = section;
  wall->col = ColliderOf(section);
  if (auto* mr = section->GetComponent<engine::render::MeshRenderer>()) wall->breaking = mr->material;
  auto* pieces = scene.CreateObject("Pieces", wallObj);
  glm::vec3 size = Vec3(w, "size", glm::vec3(1.2f, 1.4f, 0.2f));
  glm::ivec2 grid{3, 3};
  glm::vec3 piece{size.x / grid.x, size.y / grid.y, size.z};
  engine::Material* mat = wall->breaking;
  for (int i = 0; i < grid.x; ++i)
    for (int j = 0; j < grid.y; ++j) {
      auto* p = MeshObject(scene, "Piece", pieces, engine::render::Mesh::Box(piece * 0.96f), mat);
      p->transform().SetLocalPosition({-size.x / 2 + piece.x * (i + 0.5f), -size.y / 2 + piece.y * (j + 0.5f), 0});
      p->AddComponent<engine::physics::BoxCollider>()->SetSize(piece * 0.96f);
      wall->rbs.push_back(p->AddComponent<engine::physics::Rigidbody>());
    }
  pieces->SetActive(false);
  wall->breakObj = pieces;
  return wall;
}

}  // namespace

void BuildDigging(engine::Scene& scene, const json& data, const Hud& hud, engine::GameObject* playerObj,
                  engine::GameObject* cameraObj) {
  const json& d = data.value("digging", json::object());
  auto* kit = BuildTerrain(scene, d.value("terrain", json::object()));

  auto* digger = playerObj->AddComponent<game::PlayerDigger>();
  digger->terrainKit = kit;
  digger->digLayer = game::layers::kRayMask;
  digger->toolLayer = game::layers::kTool;
  digger->brush = Value<int>(d, "brush", 0);
  digger->action = Value<int>(d, "action", 0);
  digger->rayLength = Value<float>(d, "rayLength", digger->rayLength);
  digger->editAsynchronously = Value<bool>(d, "editAsynchronously", true);
  digger->player = playerObj->GetComponent<game::MovementController>();
  digger->camLook = playerObj->GetComponent<game::CameraLook>();
  digger->collector = playerObj->GetComponent<game::InteractObjs>();
  digger->spawner = scene.FindObjectOfType<game::RandomObjectSpawner>();
  digger->mainCam = cameraObj->GetComponent<engine::render::Camera>();
  digger->crosshairUI = hud.Part<engine::ui::RectWidget>("crosshairUI");
  auto* collect = scene.CreateObject("ParCollect", cameraObj);
  collect->transform().SetLocalPosition({0, -0.2f, 0.6f});
  digger->parCollect = &collect->transform();
  if (auto* bag = scene.FindObjectOfType<game::InventoryManager>()) bag->posCollect = &collect->transform();
  auto* reset = scene.CreateObject("PosReset");
  reset->transform().SetPosition(Vec3(d, "posReset", glm::vec3(0.75f, -0.3f, 0.95f)));
  digger->posReset = &reset->transform();
  BuildTools(scene, d.value("tools", json::object()), cameraObj, *digger);

  // The cell's props. Usable things sit on the interactable layer, with the collider of their mesh.
  auto usable = [&](const char* name) -> engine::GameObject* {
    auto* o = scene.Find(name);
    if (!o) engine::log::Warn("gameplay scene: '{}' is missing", name);
    if (o) MakeUsable(*o);
    return o;
  };
  if (auto* bedObj = usable("PlayerCell/Bed")) {
    auto* bed = bedObj->AddComponent<game::HideBed>();
    bed->col = ColliderOf(bedObj);
    bed->isHold = true;
    auto* spot = scene.CreateObject("ToolSpot", bedObj);
    spot->transform().SetLocalPosition(Vec3(d, "toolUnderBed", glm::vec3(0, 0.15f, 0)));
    bed->posHide = &spot->transform();
    digger->hideBed = bed;
  }
  if (auto* toiletObj = usable("PlayerCell/Toilet")) {
    auto* toilet = toiletObj->AddComponent<game::ToiletDirt>();
    toilet->col = ColliderOf(toiletObj);
    toilet->isHold = true;
    auto* mound = MeshObject(scene, "Dirt", toiletObj, engine::render::Mesh::Cylinder(0.16f, 0.06f, 12),
                             NewMaterial(scene, "dirt", glm::vec4(1.f), 2));
    mound->transform().SetLocalPosition({0, 0.42f, 0.1f});
    mound->SetActive(false);
    toilet->dirt = &mound->transform();
    if (toilet->col) toilet->col->SetEnabled(false);  // clean: nothing to flush
    digger->toiletDirt = toilet;
  }
  if (auto* boxObj = usable("PlayerCell/Box")) {
    boxObj->tag = "move";
    auto* box = boxObj->AddComponent<game::MoveObj>();
    box->col = ColliderOf(boxObj);
    box->isHold = true;
    box->movePos = boxObj->transform().position() + Vec3(d, "boxMove", glm::vec3(-0.9f, 0, -0.3f));
    // The box is its own button too: pressing it offers the hold button even while the
    // crosshair's targeting is switched off (the run, the cups table).
    auto* press = boxObj->AddComponent<game::ClickAbleObj>();
    press->mask = game::layers::kRayMask;
    if (game::InteractObjs* collector = digger->collector)
      press->act = [collector] { collector->InteractMoveObj(); };
    else
      engine::log::Warn("gameplay scene: no InteractObjs on the player; pressing the box does nothing");
    box->moveTurn = Value<float>(d, "boxTurn", 0.f);
  }
  if (auto* wall = BuildWall(scene, d.value("wall", json::object()), scene.Find("PlayerCell/WallSection")))
    if (auto* spawner = scene.FindObjectOfType<game::RandomObjectSpawner>()) spawner->breaked = wall;
  // The second wall closes the end of the crawl space; the shovel lies in the pocket behind it.
  const json& w2 = d.value("wall2", json::object());
  BuildWall(scene, w2, scene.Find(Value<std::string>(w2, "section", "Tunnel/WallSection2")));

  // The hole in the wall: the player crouches through it; the jetpack button comes back when he
  // leaves it on the far side, into the crawl space (the trigger's local -x points that way). The
  // volume is the hole itself, a few centimetres deeper on each side than the wall, so that the
  // body pressing on the lintel from either side is already in it; standing up again happens
  // only once the body is clear of the wall.
  const json& tun = d.value("tunnel", json::object());
  auto* tunnel = scene.CreateObject("TriggerTunnel");
  tunnel->layer = game::layers::kIgnoreRaycast;
  tunnel->transform().SetPosition(Vec3(tun, "center", glm::vec3(1.5f, 0.7f, 4.1f)));
  tunnel->transform().SetEulerAngles({0, 90, 0});
  auto* tbox = tunnel->AddComponent<engine::physics::BoxCollider>();
  glm::vec3 tsize = Vec3(tun, "size", glm::vec3(1.2f, 1.4f, 0.3f));
  tbox->SetSize({tsize.z, tsize.y, tsize.x});  // in the turned frame
  tbox->SetTrigger(true);
  tunnel->AddComponent<game::TriggerTunnel>()->move = playerObj->GetComponent<game::MovementController>();

  // The crawl space behind the hole, the pocket behind the second wall and the shaft dug under
  // them: inside, the lesson's arrow, guide line, zone and edge pointer are out of the way (he is
  // where they point).
  const json& crawl = d.value("crawlSpace", json::object());
  auto* crawlObj = scene.CreateObject("TriggerShovel");
  crawlObj->layer = game::layers::kIgnoreRaycast;
  crawlObj->transform().SetPosition(Vec3(crawl, "center", glm::vec3(1.5f, -19.15f, 5.95f)));
  auto* cbox = crawlObj->AddComponent<engine::physics::BoxCollider>();
  cbox->SetSize(Vec3(crawl, "size", glm::vec3(1.2f, 42.7f, 3.5f)));
  cbox->SetTrigger(true);
  crawlObj->AddComponent<game::TriggerShovel>()->isCheck = Value<bool>(crawl, "isCheck", false);

  // Doors: the cells' sliding barred doors, the hinged cell-block and kitchen doors.
  auto* flow = scene.FindObjectOfType<game::FlowManager>();
  const json& doors = d.value("doors", json::object());
  for (const json& sd : doors.value("sliding", json::array())) {
    auto* o = scene.Find(Value<std::string>(sd, "name", ""));
    if (!o) continue;
    auto* door = o->AddComponent<game::SlideDoor>();
    door->door = &o->transform();
    door->startX = Value<float>(sd, "startX", o->transform().localPosition().x);
    door->x = Value<float>(sd, "x", door->startX);
    if (flow && Value<bool>(sd, "player", false)) flow->playerDoor = door;
    if (flow && !Value<bool>(sd, "player", false)) flow->doors.push_back(door);
  }
  // The cell block builds its hinged doors, each with how far it opens.
  auto hinge = [&](const char* key) -> game::HingeDoor* {
    auto* o = scene.Find(Value<std::string>(doors, key, ""));
    if (!o) return nullptr;
    auto* door = o->GetComponent<game::HingeDoor>();
    if (!door) engine::log::Error("gameplay scene: '{}' is not hinged in the cell block; the {} door never opens", o->name, key);
    return door;
  };
  if (auto* jail = hinge("jail"); jail && flow) flow->jailDoor = jail;
  if (auto* kitchen = hinge("kitchen"); kitchen && flow) flow->kitchenDoor = kitchen;

  // The volume that tells whether the player is inside the cell.
  const json& cell = d.value("cellVolume", json::object());
  auto* inside = scene.CreateObject("TriggerInside");
  inside->layer = game::layers::kIgnoreRaycast;
  inside->transform().SetPosition(Vec3(cell, "center", glm::vec3(1.5f, 1.5f, 2.f)));
  auto* box = inside->AddComponent<engine::physics::BoxCollider>();
  box->SetSize(Vec3(cell, "size", glm::vec3(2.8f, 3.f, 3.8f)));
  box->SetTrigger(true);
  inside->AddComponent<game::TriggerInside>();
}

}  // namespace scenes
