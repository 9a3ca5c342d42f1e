/*
 * Builds the ball game around the hoop and lays out loose ores, all from JSON. BuildBall checks
 * for the camera and canvas before it creates anything, then builds the HUD, the hoop's shapes,
 * its tagged trigger volumes and the ball. The ball comes after the HUD because it links to the
 * throw button; its rest and throw points are empty objects whose transforms it keeps. Ores go
 * under an object of their own. A bad volume or ore entry is logged and skipped while the others
 * are built.
 */
#include "scenes/BallBuilder.h"

#include "engine/core/EnumNames.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "game/Layers.h"
#include "game/minigames/Ball.h"
#include "game/underground/ItemCollect.h"
#include "game/underground/ItemPickup.h"
#include "scenes/Hud.h"
#include "scenes/OreMeshes.h"
#include "scenes/SceneData.h"
#include "scenes/SceneParts.h"

#include <cmath>
#include <string>

namespace scenes {
namespace {

using nlohmann::json;
using engine::render::Mesh;

engine::Material* Paint(engine::Scene& scene, const json& j, glm::vec4 fallback) {
  return NewMaterial(scene, "", Vec4(j, "color", fallback), 0);
}

// A box that shows and, when `solid`, stops the ball.
engine::GameObject* Block(engine::Scene& scene, const std::string& name, engine::GameObject* parent, const json& j,
                          glm::vec4 color, bool solid) {
  glm::vec3 size = Vec3(j, "size", glm::vec3(0.1f));
  auto* o = MeshObject(scene, name, parent, Mesh::Box(size), Paint(scene, j, color));
  o->transform().SetPosition(Vec3(j, "at", glm::vec3(0.f)));
  // The collider takes the mesh's own size, so the ball bounces where the block is seen.
  if (solid) o->AddComponent<engine::physics::BoxCollider>()->SetSize(size);
  return o;
}

void BuildHoop(engine::Scene& scene, engine::GameObject* root, const json& h) {
  Block(scene, "Canteen/Hoop/Board", root, h.value("board", json::object()), {0.92f, 0.92f, 0.9f, 1}, true);
  Block(scene, "Canteen/Hoop/Square", root, h.value("square", json::object()), {0.8f, 0.15f, 0.12f, 1}, false);
  Block(scene, "Canteen/Hoop/Rack", root, h.value("rack", json::object()), {0.35f, 0.35f, 0.4f, 1}, true);
  // The rim: short solid bars around a circle, so a ball off the middle bounces off it.
  const json& r = h.value("rim", json::object());
  glm::vec3 centre = Vec3(r, "centre", glm::vec3(0.f));
  float radius = Value<float>(r, "radius", 0.24f);
  // At least 6 bars: 0 would divide by zero below, and 2 would ask for the tangent of a quarter
  // turn, which has no finite value.
  int pieces = std::max(6, Value<int>(r, "pieces", 12));
  auto* paint = Paint(scene, r, {0.85f, 0.3f, 0.1f, 1});
  // The side of a regular polygon drawn around the circle, plus 0.01 so that neighbouring bars
  // overlap at the corners. For radius 0.24 and 12 pieces, 2 * 0.24 * tan(15 degrees) = 0.129, so
  // each bar is 0.139 long.
  float len = 2.f * radius * std::tan(3.14159265f / static_cast<float>(pieces)) + 0.01f;
  for (int i = 0; i < pieces; ++i) {
    // The angle starts at +Z and grows toward +X. With 12 pieces, bar 3 is at 90 degrees: it sits
    // at centre + (radius, 0, 0), and the same yaw turns its length from the X axis to the Z axis.
    float a = 2.f * 3.14159265f * static_cast<float>(i) / static_cast<float>(pieces);
    auto* bar = MeshObject(scene, "Canteen/Hoop/Rim" + std::to_string(i), root, Mesh::Box({len, 0.02f, 0.02f}), paint);
    bar->transform().SetPosition(centre + glm::vec3(std::sin(a), 0, std::cos(a)) * radius);
    bar->transform().SetEulerAngles({0, glm::degrees(a), 0});  // its length along the circle
    bar->AddComponent<engine::physics::BoxCollider>()->SetSize({len, 0.02f, 0.02f});
  }
}

void BuildVolumes(engine::Scene& scene, engine::GameObject* root, const json& list) {
  int n = 0;
  for (const json& v : list) {
    std::string tag = Value<std::string>(v, "tag", "");
    // Only the three tags that game::Ball defines are let through, so a misspelt one shows up in
    // the log.
    if (tag != game::Ball::kZoneTag && tag != game::Ball::kScoreTag && tag != game::Ball::kScoreEndTag) {
      engine::log::Warn("scene data: hoop volume {} has no ball tag; skipped", v.dump());
      continue;
    }
    // The counter is shared by the tags and moves only for volumes that are built, so names stay
    // unique: ballScore0, ballScoreEnd1, ballZone2.
    auto* o = scene.CreateObject("Canteen/Hoop/" + tag + std::to_string(n++), root);
    o->tag = tag;
    o->layer = game::layers::kIgnoreRaycast;  // out of the interaction ray's way
    o->transform().SetPosition(Vec3(v, "centre", glm::vec3(0.f)));
    auto* box = o->AddComponent<engine::physics::BoxCollider>();
    box->SetSize(Vec3(v, "size", glm::vec3(0.3f)));
    box->SetTrigger(true);
  }
}

void BuildTheBall(engine::Scene& scene, engine::GameObject* root, const json& b, const Hud& hud,
                  engine::render::Camera* camera) {
  float radius = Value<float>(b, "radius", 0.12f);
  auto* rest = scene.CreateObject("Canteen/Hoop/BallRest", root);
  rest->transform().SetPosition(Vec3(b, "rest", glm::vec3(0.f)));
  auto* hand = scene.CreateObject("Main Camera/ThrowPoint", camera->gameObject());
  // A local position under the camera, so the throw point moves and turns with the view.
  hand->transform().SetLocalPosition(Vec3(b, "hand", {0.3f, -0.32f, 0.8f}));

  auto* o = MeshObject(scene, "Canteen/Ball", root, Mesh::Sphere(radius, 16, 12), Paint(scene, b, {0.93f, 0.45f, 0.12f, 1}));
  o->layer = game::layers::kInteractable;
  // The rest marker must be placed before this, for the ball takes its starting position from it.
  o->transform().SetPosition(rest->transform().position());
  auto* sphere = o->AddComponent<engine::physics::SphereCollider>();
  sphere->SetRadius(radius);
  auto* body = o->AddComponent<engine::physics::Rigidbody>();
  body->SetMass(Value<float>(b, "mass", 1.f));
  auto* ball = o->AddComponent<game::Ball>();
  ball->col = sphere;
  ball->sphereCollider = sphere;
  ball->ballRb = body;
  ball->startPos = &rest->transform();
  ball->throwPoint = &hand->transform();
  ball->mainCam = camera;
  ball->throwForce = Value<float>(b, "throwForce", ball->throwForce);
  ball->upAmount = Value<float>(b, "upAmount", ball->upAmount);
  // The check also covers the component's own value when the data gives none. 1.5 becomes 7, while
  // exactly 2 is kept.
  if (ball->throwForce < 2) {
    engine::log::Warn("scene data: ball throwForce {} is below 2; thrown at 7", ball->throwForce);
    ball->throwForce = 7;
  }
  ball->btnThrow = hud.Node("throwButton");
  // Without a throw button in the data the ball is still built, but no click is wired to it.
  if (auto* button = hud.Part<engine::ui::Button>("throwButton")) button->onClick.AddListener([ball] { ball->ThrowBall(); });
}

// A hand-laid ore: the pooled ore's look and trigger for the ray, plus a solid box it lands on
// once it is free, frozen until then.
void BuildLaidOre(engine::Scene& scene, engine::GameObject* root, const json& e, engine::render::Camera* camera) {
  auto kind = engine::ParseEnum<game::ObjectType>(Value<std::string>(e, "type", ""));
  if (!kind) {
    engine::log::Warn("scene data: hand-laid ore {} names no ore kind; skipped", e.dump());
    return;
  }
  auto* o = MeshObject(scene, "LaidOres/" + std::string(engine::NameOf(*kind)), root, *OreMesh(*kind),
                       NewMaterial(scene, "", OreColor(*kind), 0));
  o->transform().SetPosition(Vec3(e, "at", glm::vec3(0.f)));
  o->layer = game::layers::kInteractable;
  // Two boxes on one object: a 0.3 trigger, easier to aim at, and a 0.14 solid one. Each is linked
  // by hand, the trigger to ItemCollect and the solid one to ItemPickup, since a lookup by type
  // could not tell them apart. Keep the links this way round.
  auto* reach = o->AddComponent<engine::physics::BoxCollider>();
  reach->SetSize(glm::vec3(0.3f));
  reach->SetTrigger(true);
  auto* solid = o->AddComponent<engine::physics::BoxCollider>();
  solid->SetSize(glm::vec3(0.14f));
  auto* body = o->AddComponent<engine::physics::Rigidbody>();
  body->SetMass(0.3f);
  auto* collect = o->AddComponent<game::ItemCollect>();
  collect->oreType = *kind;
  collect->col = reach;
  auto* setup = o->AddComponent<game::ItemPickSetup>();
  auto* pickup = o->AddComponent<game::ItemPickup>();
  pickup->oreType = *kind;
  pickup->rb = body;
  pickup->boxCollider = solid;
  pickup->setup = setup;
  pickup->beachLayerMask = engine::physics::LayerBit(game::layers::kDefault);
  pickup->_cam = camera->transform();
}

}  // namespace

void BuildBall(engine::Scene& scene, engine::GameObject* canvas) { BuildBall(scene, canvas, LoadData("ball.json")); }

void BuildBall(engine::Scene& scene, engine::GameObject* canvas, const json& data) {
  auto* camObj = scene.Find("Main Camera");
  auto* camera = camObj ? camObj->GetComponent<engine::render::Camera>() : nullptr;
  if (!camera || !canvas) {
    engine::log::Error("gameplay scene: no main camera or canvas; the ball and the hand-laid ores are left out");
    return;
  }
  Hud hud;
  hud.Build(scene, canvas, data.value("hud", json::array()));
  // With no Canteen object in the scene the hoop is placed at the top level.
  auto* hoop = scene.CreateObject("Canteen/Hoop", scene.Find("Canteen"));
  BuildHoop(scene, hoop, data.value("hoop", json::object()));
  BuildVolumes(scene, hoop, data.value("volumes", json::array()));
  BuildTheBall(scene, hoop, data.value("ball", json::object()), hud, camera);
  auto* stand = scene.CreateObject("Canteen/Hoop/BallStand", hoop);
  stand->transform().SetPosition(Vec3(data, "stand", glm::vec3(0.f)));
  auto* ores = scene.CreateObject("LaidOres");
  for (const json& e : data.value("ores", json::array())) BuildLaidOre(scene, ores, e, camera);
}

}  // namespace scenes
