/*
 * Builds the people of the prison from JSON: the guard, the prisoners with the goods they hold
 * out, and the door the player knocks on. BuildPrisonLife makes the guard first, then for each
 * prisoner his body, standing spots, lunch tray, items and trigger volume, and registers him with
 * the FlowManager. The components get plain pointers to one another and callbacks into the flow,
 * which is looked up once at the start. The player, the flow, the digger and the cell door must
 * therefore be in the scene beforehand. Without a flow the characters are still built, but nothing
 * registers them and the callbacks do nothing.
 */
#include "scenes/PrisonLife.h"
#include "scenes/Usable.h"

#include "audio/AudioControl.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Mesh.h"
#include "game/Layers.h"
#include "game/flow/FlowManager.h"
#include "game/npc/Guard.h"
#include "game/npc/ObjectToBuy.h"
#include "game/npc/Prisoner.h"
#include "game/npc/TriggerPrison.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/CellProps.h"
#include "game/prison/Doors.h"
#include "game/trade/WaterToTake.h"
#include "scenes/FlowerBuilder.h"
#include "scenes/SceneData.h"
#include "scenes/SceneParts.h"
#include "scenes/UpgradeData.h"
#include "scenes/characters/CharacterLooks.h"
#include "scenes/characters/Humanoid.h"

#include <glm/gtc/quaternion.hpp>

namespace scenes {
namespace {

using nlohmann::json;
using engine::render::Mesh;

engine::Transform* Spot(engine::Scene& scene, engine::GameObject* parent, const std::string& name, glm::vec3 at, float yaw) {
  auto* o = scene.CreateObject(name, parent);
  o->transform().SetPosition(at);
  o->transform().SetEulerAngles({0, yaw, 0});
  return &o->transform();
}

// One key gives the name, position and facing: "idle" reads "idle" and "idleYaw" and names the
// object "idle". A missing yaw is 0, even when the position falls back to another spot.
engine::Transform* Spot(engine::Scene& scene, engine::GameObject* parent, const json& j, const char* key, glm::vec3 fallback) {
  return Spot(scene, parent, key, Vec3(j, key, fallback), Value<float>(j, (std::string(key) + "Yaw").c_str(), 0.f));
}


// The little models of the items a prisoner holds out.
engine::GameObject* ItemModel(engine::Scene& scene, engine::GameObject* hand, const std::string& name, const std::string& model) {
  auto* o = scene.CreateObject(name, hand);
  // The models stand on +Y; in the hand "up" is out of the palm (-X, the fingers along -Y).
  o->transform().SetLocalPosition({-0.03f, -0.05f, 0.f});
  // A turn of +90 degrees about Z carries +Y to -X, which stands the model out of the palm.
  o->transform().SetLocalEulerAngles({0, 0, 90});
  // Offsets and angles are relative to the holder object, so the holder's turn into the hand
  // carries all the parts with it.
  auto part = [&](Mesh mesh, glm::vec4 color, glm::vec3 at, glm::vec3 euler = glm::vec3(0.f)) {
    auto* p = MeshObject(scene, name + "/part", o, std::move(mesh), NewMaterial(scene, "", color, 0));
    p->transform().SetLocalPosition(at);
    p->transform().SetLocalEulerAngles(euler);
  };
  if (model == "pen") {
    // Laid along Z, the 0.15 long barrel reaches from -0.035 to 0.115. The tip is 0.02 long and
    // centred at 0.125, so it starts exactly where the barrel ends.
    part(Mesh::Cylinder(0.008f, 0.15f, 8), {0.15f, 0.3f, 0.85f, 1}, {0, 0, 0.04f}, {90, 0, 0});
    part(Mesh::Cylinder(0.004f, 0.02f, 6), {0.85f, 0.85f, 0.85f, 1}, {0, 0, 0.125f}, {90, 0, 0});
  } else if (model == "shovel") {
    // The handle ends at 0.1 + 0.16 = 0.26 and the blade begins at 0.31 - 0.07 = 0.24, so they
    // overlap by 0.02 and no gap shows.
    part(Mesh::Cylinder(0.012f, 0.32f, 8), {0.55f, 0.38f, 0.2f, 1}, {0, 0, 0.1f}, {90, 0, 0});
    part(Mesh::Box({0.12f, 0.01f, 0.14f}), {0.7f, 0.72f, 0.75f, 1}, {0, 0, 0.31f});
  } else if (model == "apple") {
    part(Mesh::Sphere(0.045f, 10, 8), {0.8f, 0.1f, 0.1f, 1}, {0, 0.03f, 0.04f});
  } else if (model == "food") {
    part(Mesh::Box({0.16f, 0.02f, 0.12f}), {0.7f, 0.7f, 0.72f, 1}, {0, 0.01f, 0.05f});
    part(Mesh::Box({0.1f, 0.04f, 0.07f}), {0.85f, 0.65f, 0.35f, 1}, {0, 0.04f, 0.05f});
  } else if (model == "bag") {
    part(Mesh::Box({0.18f, 0.22f, 0.08f}), {0.55f, 0.5f, 0.4f, 1}, {0, 0.05f, 0.05f});
  } else if (model == "bar") {
    part(Mesh::Box({0.04f, 0.025f, 0.12f}), {0.25f, 0.6f, 0.9f, 1}, {0, 0.02f, 0.05f});
  } else if (model == "shoes") {
    part(Mesh::Box({0.08f, 0.06f, 0.22f}), {0.9f, 0.9f, 0.92f, 1}, {-0.05f, 0.03f, 0.06f});
    part(Mesh::Box({0.08f, 0.06f, 0.22f}), {0.9f, 0.9f, 0.92f, 1}, {0.05f, 0.03f, 0.06f});
  } else {
    // An empty or unknown model name still gives something to take: a plain 10 cm box.
    part(Mesh::Box(glm::vec3(0.1f)), {0.8f, 0.8f, 0.2f, 1}, {0, 0.05f, 0.05f});
  }
  MakeReachable(*o, glm::vec3(0.4f));  // generous around a small held thing
  o->SetActive(false);
  return o;
}

// A canteen tray with the meal on it, a child of the character's root, hidden until lunch.
engine::Transform* LunchTray(engine::Scene& scene, engine::GameObject* root, const std::string& name) {
  // The parts are children of the tray, so moving or hiding the tray takes the whole meal along.
  auto* tray = MeshObject(scene, name + "/Tray", root, Mesh::Box({0.42f, 0.02f, 0.3f}), NewMaterial(scene, "metal", {0.72f, 0.74f, 0.76f, 1}, 0));
  auto part = [&](Mesh mesh, glm::vec4 color, glm::vec3 at) {
    MeshObject(scene, name + "/Tray/part", tray, std::move(mesh), NewMaterial(scene, "", color, 0))->transform().SetLocalPosition(at);
  };
  part(Mesh::Cylinder(0.09f, 0.015f, 14), {0.93f, 0.93f, 0.9f, 1}, {-0.07f, 0.018f, 0.02f});   // the plate
  // The plate's top is at 0.018 + 0.0075 = 0.0255 and the bread's underside at 0.04 - 0.015 =
  // 0.025, so it rests on the plate.
  part(Mesh::Box({0.1f, 0.03f, 0.07f}), {0.78f, 0.55f, 0.3f, 1}, {-0.08f, 0.04f, 0.02f});      // bread on it
  part(Mesh::Cylinder(0.055f, 0.05f, 12), {0.85f, 0.35f, 0.2f, 1}, {0.12f, 0.035f, 0.06f});    // the soup bowl
  part(Mesh::Cylinder(0.03f, 0.08f, 10), {0.95f, 0.95f, 0.97f, 1}, {0.13f, 0.05f, -0.08f});    // a cup
  tray->SetActive(false);
  return &tray->transform();
}

// The character's legs keep pace with its agent: the walk cycle fits 2.2 m/s at rate 1.
engine::nav::NavAgent* Walker(const Character& c, float speed) {
  // A prisoner at the default 1.6 m/s gets a rate of about 0.73. Changing the agent's speed later
  // does not touch this rate, so both have to be set together.
  if (c.animator) c.animator->SetFloat("walkRate", speed / 2.2f);
  auto* agent = c.root->AddComponent<engine::nav::NavAgent>();
  agent->speed = speed;
  agent->radius = 0.3f;
  agent->height = 1.8f;
  agent->stoppingDistance = 0.08f;
  agent->angularSpeed = 360;
  return agent;
}

game::Guard* BuildGuard(engine::Scene& scene, const json& g, engine::GameObject* playerObj, game::FlowManager* flow) {
  auto* spots = scene.CreateObject("GuardSpots");
  Character c = BuildCharacter(scene, "Guard", GuardLook());
  auto* guard = c.root->AddComponent<game::Guard>();
  guard->posSpawn = Spot(scene, spots, g, "spawn", {-3.6f, 0, -1.6f});
  guard->posTarget = Spot(scene, spots, g, "target", {2.35f, 0, -0.95f});
  guard->posLunch = Spot(scene, spots, g, "lunch", {16.4f, 0, -2.2f});
  // The player object is used without a check here and again in BuildPrisonLife, so the caller
  // must pass a real one.
  guard->Player = &playerObj->transform();
  guard->posCollect = c.hand;
  guard->damping = Value<float>(g, "damping", guard->damping);
  guard->animator = c.animator;
  // He is put on his spawn spot before Walker adds the agent, so the agent is added to a body
  // already in place.
  c.root->transform().SetPosition(guard->posSpawn->position());
  c.root->transform().SetRotation(guard->posSpawn->rotation());
  guard->agent = Walker(c, Value<float>(g, "speed", 2.2f));

  // The takings: a pack of bottles he holds out after a sale.
  if (auto* take = BuildTakings(scene, c.hand->gameObject())) {
    // BuildTakings may return null, and the guard then keeps his giveObj as it was. The callback
    // holds the flow pointer itself, so the flow must live as long as the takings do.
    take->claim = [flow] {
      if (flow) flow->ClaimGuardGiving();
    };
    guard->giveObj = take->gameObject();
  }

  // The sense is inverted: data without "startActive" gives false, so by default he is marked as
  // gone at the start.
  guard->goneAtStart = !Value<bool>(g, "startActive", false);
  return guard;
}

}  // namespace

PrisonLife BuildPrisonLife(engine::Scene& scene, const json& data, engine::GameObject* playerObj) {
  PrisonLife life;
  auto* flow = scene.FindObjectOfType<game::FlowManager>();
  life.guard = BuildGuard(scene, data.value("guard", json::object()), playerObj, flow);

  // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
  // of the function.
  const json& tracks = data.value("tracks", json::object());
  auto* move = playerObj->GetComponent<game::MovementController>();
  auto* spots = scene.CreateObject("PrisonerSpots");
  int index = 0;
  for (const json& p : data.value("prisoners", json::array())) {
    // The running index stands in for a missing name and a missing look, so reordering the list
    // changes those prisoners.
    std::string name = Value<std::string>(p, "name", "Prisoner" + std::to_string(index));
    auto track = engine::ParseEnum<game::UpdateThingsType>(Value<std::string>(p, "track", "none"));
    if (!track) {
      engine::log::Warn("prisoners data: '{}' names no upgrade track; he trades nothing", name);
      // Replacing the empty result lets the code below dereference track freely; the prisoner is
      // still built with his spots and trigger.
      track = game::UpdateThingsType::none;
    }
    Character c = BuildCharacter(scene, name, PrisonerLook(Value<int>(p, "look", index)));
    auto* pr = c.root->AddComponent<game::Prisoner>();
    auto* mine = scene.CreateObject(name + "Spots", spots);
    pr->posIdle = Spot(scene, mine, p, "idle", {0, 0, 0});
    // The idle spot has to exist first, since its position is the fallback for the sell, lunch and
    // lie spots.
    pr->posSell = Spot(scene, mine, p, "sell", pr->posIdle->position());
    pr->posLunch = Spot(scene, mine, p, "lunch", pr->posIdle->position());
    pr->posLie = Spot(scene, mine, p, "lie", pr->posIdle->position());
    // The seat is optional and posSeat is left alone without it. It shares the lunch spot's yaw,
    // so he faces the same way standing and seated.
    if (p.contains("seat")) pr->posSeat = Spot(scene, mine, "seat", Vec3(p, "seat", glm::vec3(0.f)), Value<float>(p, "lunchYaw", 0.f));
    pr->posCollect = c.hand;
    pr->tray = LunchTray(scene, c.root, name);
    pr->trayCarried = Vec3(p, "trayCarried", pr->trayCarried);
    pr->trayOnTable = Vec3(p, "trayOnTable", pr->trayOnTable);
    pr->typeUpdate = *track;
    pr->moveControl = move;
    pr->animator = c.animator;
    c.root->transform().SetPosition(pr->posIdle->position());
    c.root->transform().SetRotation(pr->posIdle->rotation());
    pr->agent = Walker(c, Value<float>(p, "speed", 1.6f));

    // The parsed track is turned back into its name to find its levels. A name absent from
    // "tracks" gives an empty array.
    const json& levels = tracks.value(std::string(engine::NameOf(*track)), json::array());
    game::UpdateTrack props = ParseTrack(levels);
    for (size_t i = 0; i < props.size(); ++i) {
      // The model name is read from the raw JSON by the same index as the parsed level. The checks
      // give an empty name when levels is no array or is shorter than props.
      std::string model = levels.is_array() && i < levels.size() ? Value<std::string>(levels[i], "model", "") : "";
      auto* itemObj = ItemModel(scene, c.hand->gameObject(), name + "/Item" + std::to_string(i + 1), model);
      auto* item = itemObj->AddComponent<game::ObjectToBuy>();
      item->prison = pr;
      item->updateProperties = props[i];
      item->col = itemObj->GetComponent<engine::physics::Collider>();
      // Pushed in level order, so objectToBuys[0] carries the first level's properties and is the
      // object named "Item1".
      pr->objectToBuys.push_back(item);
    }

    const json& t = p.value("trigger", json::object());
    // Created without a parent, so the volume stays where it is when the prisoner walks off.
    // Unless the data says otherwise it is centred on his selling spot, 1 by 2 by 1 in size.
    auto* trig = scene.CreateObject(name + "Trigger");
    trig->layer = game::layers::kIgnoreRaycast;
    trig->transform().SetPosition(Vec3(t, "center", pr->posSell->position()));
    auto* box = trig->AddComponent<engine::physics::BoxCollider>();
    box->SetSize(Vec3(t, "size", glm::vec3(1.f, 2.f, 1.f)));
    box->SetTrigger(true);
    trig->AddComponent<game::TriggerPrison>()->prison = pr;

    std::string role = Value<std::string>(p, "role", "");
    if (flow) {
      flow->prisoners.push_back(pr);
      // The flow has a single place for each role, so with two prisoners of the same role the
      // later one in the data replaces the earlier.
      if (role == "shovel") {
        flow->shovelPrisoner = c.root;
        flow->triggerShovel = trig;
      } else if (role == "break") {
        flow->breakPrisoner = c.root;
        flow->triggerBreak = trig;
      }
    }
    // The shovel trader comes only once the shovel is owned (the flow swaps the two).
    if (role == "shovel") {
      // Switched off last, after he and his trigger are complete and registered, and also when
      // there is no flow.
      c.root->SetActive(false);
      trig->SetActive(false);
    }
    life.prisoners.push_back(pr);
    ++index;
  }
  // The digger tells when it starts with the shovel already owned, and when it is picked up.
  if (auto* digger = scene.FindObjectOfType<game::PlayerDigger>(); digger && flow) digger->claimedShovel = [flow] { flow->ClaimedShovel(); };

  // Knocking on the cell door calls the guard now.
  if (auto* doorObj = scene.Find("PlayerCell/Door")) {
    const json& k = data.value("knockDoor", json::object());
    // As a child of the door, the knocking area moves along with the leaf. By default it is 2.2
    // tall around a centre at 1.2, so it spans 0.1 to 2.3 in the door's own space.
    auto* knockObj = scene.CreateObject("KnockDoor", doorObj);
    knockObj->transform().SetLocalPosition(Vec3(k, "localCenter", glm::vec3(0, 1.2f, 0.02f)));
    MakeReachable(*knockObj, Vec3(k, "size", glm::vec3(1.1f, 2.2f, 0.12f)));
    auto* knock = knockObj->AddComponent<game::KnockDoor>();
    // Read after MakeReachable, which has to come first for there to be a collider to find.
    knock->col = knockObj->GetComponent<engine::physics::Collider>();
    knock->isHold = true;
    knock->door = doorObj->GetComponent<game::SlideDoor>();
    knock->callGuardCheck = [flow] {
      if (flow) flow->CallGuardCheck();
    };
  }
  return life;
}

}  // namespace scenes
