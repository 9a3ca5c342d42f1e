/*
 * Builds the sunflower, its display and popups, and two sets of water bottles from procedural
 * meshes and the values in flower.json, then links the components by pointers and callbacks. Small
 * mesh functions compose parts through Add and At; Part and Label hang them in the scene, with
 * materials shared by name through SceneAssets. BuildFlower creates the Flower component first,
 * lets BuildPanel fill in its display links, and joins it to the popups in both directions when
 * there is a canvas. BuildWaterBottles and BuildTakings use the same bottle shape on different
 * layers. The display, the holder and the bundle start hidden.
 */
#include "scenes/FlowerBuilder.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Button.h"
#include "game/Layers.h"
#include "game/trade/Flower.h"
#include "game/trade/WaterToGive.h"
#include "game/trade/WaterToTake.h"
#include "scenes/Hud.h"
#include "scenes/SceneAssets.h"
#include "scenes/SceneData.h"
#include "ui/FlowerPopups.h"
#include "ui/HudEffects.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>

namespace scenes {
namespace {

using nlohmann::json;
using engine::render::Mesh;

// --- low-poly meshes, in metres

Mesh Colored(Mesh m, glm::vec4 c) {
  // One colour is needed per vertex, so the count comes from positions; colours the mesh already
  // had are replaced.
  m.colors.assign(m.positions.size(), c);
  return m;
}

// Mesh::Append drops the source's colours when the destination starts out empty; a first
// part is therefore copied with its colours.
void Add(Mesh& dst, const Mesh& src, const glm::mat4& m = glm::mat4(1.f)) {
  // Emptiness is read before Append, because afterwards dst holds vertices and a first part could
  // no longer be told from a later one.
  bool first = dst.positions.empty();
  dst.Append(src, m);
  if (first && !src.colors.empty()) dst.colors = src.colors;
}

// The product is translation, rotation, scale, so a point is scaled first, then turned, then moved
// to p. Two results are chained when a part must be offset first and then turned about its
// parent's axis, as the leaves are.
glm::mat4 At(glm::vec3 p, glm::vec3 eulerDeg = glm::vec3(0.f), glm::vec3 scale = glm::vec3(1.f)) {
  glm::mat4 m = glm::translate(glm::mat4(1.f), p);
  m = m * glm::mat4_cast(glm::quat(glm::radians(eulerDeg)));
  return glm::scale(m, scale);
}

// A round body from radius r0 at y = 0 to r1 at y = h (r1 = 0: a cone).
Mesh Frustum(float r0, float r1, float h, int seg) {
  // The unit cylinder is centred on its origin, so t runs from 0 at the base to 1 at the top. For
  // the stem (0.014, 0.009, 0.58) a vertex at y = 0.5 gets t = 1, radius 0.009 and height 0.58. h
  // must not be zero, since the normals divide by it.
  Mesh m = Mesh::Cylinder(1.f, 1.f, seg);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    glm::vec3& p = m.positions[i];
    float t = p.y + 0.5f, r = r0 + (r1 - r0) * t;
    p = {p.x * r, t * h, p.z * r};
    glm::vec3& n = m.normals[i];
    // Side normals lie flat and pass this test; cap normals point up or down and stay as they are.
    // A body that narrows upwards needs its side normals tipped up by the slope, about 0.0086 for
    // the stem, or it would be lit like a straight cylinder.
    if (std::abs(n.y) < 0.5f) n = glm::normalize(glm::vec3(n.x, (r0 - r1) / h, n.z));
  }
  return m;
}

// A sunflower head in the XY plane, its face towards -Z, `s` times the ripe plant's size.
Mesh SunflowerHeadMesh(float s) {
  Mesh m;
  const glm::vec4 brown{0.36f, 0.2f, 0.07f, 1}, green{0.25f, 0.5f, 0.16f, 1};
  const glm::vec4 yellow{1.f, 0.8f, 0.1f, 1}, orange{0.96f, 0.62f, 0.08f, 1};
  // A cylinder stands along Y, so 90 degrees about X lays the disc into the XY plane. The brown
  // centre sits at negative z, on the face side, with the wider green disc behind it.
  Add(m, Colored(Mesh::Cylinder(0.062f * s, 0.028f * s, 12), brown), At({0, 0, -0.012f * s}, {90, 0, 0}));
  Add(m, Colored(Mesh::Cylinder(0.07f * s, 0.02f * s, 12), green), At({0, 0, 0.012f * s}, {90, 0, 0}));
  Mesh petal = Mesh::Sphere(0.5f, 6, 4);
  for (int ring = 0; ring < 2; ++ring)
    for (int i = 0; i < 12; ++i) {
      // Petals stand 30 degrees apart and the second ring is shifted by 15, so it shows in the
      // gaps of the first. For ring 0 and i = 3 the angle is 90: the centre lies straight up at
      // 0.092, and the same turn points the petal's long side outwards.
      float deg = 30.f * static_cast<float>(i) + 15.f * static_cast<float>(ring);
      float a = glm::radians(deg), r = (0.092f + 0.01f * ring) * s;
      // The petal sphere has a diameter of 1, so the scale is the petal's size in metres when s is
      // 1. The orange ring lies a little further back, z 0.006 against -0.002, which keeps the
      // rings out of one shared plane.
      Add(m, Colored(petal, ring ? orange : yellow),
               At({std::cos(a) * r, std::sin(a) * r, (ring ? 0.006f : -0.002f) * s}, {0, 0, deg},
                  glm::vec3(0.075f, 0.032f, 0.012f) * s));
    }
  return m;
}

// The ripe plant with its base at the origin, at 1/100 of its size: the flower's stage scale
// (25 to 100) grows it to a sprout first and to its full height when ripe.
Mesh SunflowerMesh(float headYaw) {
  Mesh m;
  const glm::vec4 stem{0.3f, 0.56f, 0.18f, 1}, leaf{0.32f, 0.62f, 0.2f, 1};
  Add(m, Colored(Frustum(0.014f, 0.009f, 0.58f, 6), stem));
  Mesh blade = Mesh::Sphere(0.5f, 6, 4);
  for (int i = 0; i < 4; ++i) {
    // Each leaf is turned 100 degrees on from the one below, 0.1 higher and 0.02 shorter: i = 0
    // gives yaw 45, height 0.12, length 0.17, and i = 3 gives 345, 0.42 and 0.11.
    float yaw = 45.f + 100.f * static_cast<float>(i), y = 0.12f + 0.1f * static_cast<float>(i);
    float len = 0.17f - 0.02f * static_cast<float>(i);
    // The right-hand transform acts first: it stretches the blade, tilts it and pushes it out by
    // 0.45 of its length, which brings its inner end to the stem's axis. Only then does the left
    // one swing it round the stem and lift it.
    glm::mat4 place = At({0, y, 0}, {0, yaw, 0}) * At({len * 0.45f, 0, 0}, {0, 0, 25}, {len, 0.012f, 0.07f});
    Add(m, Colored(blade, leaf), place);
  }
  // The tilt acts before the yaw, so the head leans towards its own face whatever headYaw is.
  // Minus 15 degrees about X turns a face that looks along -Z slightly downwards.
  Add(m, SunflowerHeadMesh(1.f), At({0, 0.6f, 0}, {0, headYaw, 0}) * At({0, 0, 0}, {-15, 0, 0}));
  Mesh out;
  // The reduction is baked into the vertices: the head's centre at 0.6 is stored at 0.006, and a
  // scale of 25 shows it at 0.15. Changing this factor means changing the stage scales with it.
  Add(out, m, glm::scale(glm::mat4(1.f), glm::vec3(0.01f)));
  return out;
}

Mesh WaterDropMesh(float r) {
  Mesh m = Mesh::Sphere(r, 10, 6);
  Add(m, Frustum(r * 0.92f, 0, r * 1.5f, 10), At({0, r * 0.35f, 0}));
  return m;
}

// A box from x = 0 to x = size.x, so scaling x grows it from its left end.
Mesh BarMesh(glm::vec3 size) {
  Mesh m;
  Add(m, Mesh::Box(size), At({size.x * 0.5f, 0, 0}));
  return m;
}

// A small plastic water bottle standing on its base: the clear body, then the cap and label.
Mesh BottleBodyMesh() {
  // The parts stack without gaps: barrel from 0 to 0.15, shoulder to 0.19, neck to 0.21. Cylinders
  // are centred and so are placed at their mid-height, while a Frustum is placed by its base.
  Mesh m;
  Add(m, Mesh::Cylinder(0.027f, 0.15f, 8), At({0, 0.075f, 0}));
  Add(m, Frustum(0.027f, 0.011f, 0.04f, 8), At({0, 0.15f, 0}));
  Add(m, Mesh::Cylinder(0.011f, 0.02f, 8), At({0, 0.2f, 0}));
  return m;
}

// A mesh of its own, because the body's material is see-through and this one is not. The label
// (0.0285) and cap (0.013) are slightly wider than the barrel (0.027) and neck (0.011), so the
// surfaces do not coincide and flicker.
Mesh BottleTrimMesh() {
  Mesh m;
  Add(m, Colored(Mesh::Cylinder(0.013f, 0.018f, 8), {0.12f, 0.35f, 0.9f, 1}), At({0, 0.215f, 0}));
  Add(m, Colored(Mesh::Cylinder(0.0285f, 0.05f, 8), {0.9f, 0.95f, 1.f, 1}), At({0, 0.075f, 0}));
  return m;
}

// Reuses the scene's holder or makes one, so the builders here do not depend on another having
// created it.
SceneAssets* Assets(engine::Scene& scene) {
  if (auto* a = scene.FindObjectOfType<SceneAssets>()) return a;
  return scene.CreateObject("SceneAssets")->AddComponent<SceneAssets>();
}

// The name is the key: a second call with a known name returns the existing material and ignores
// the shader and colour passed. SceneAssets owns it; the caller only borrows the pointer.
engine::Material* Mat(engine::Scene& scene, const std::string& name, const char* shader, glm::vec4 color) {
  SceneAssets* assets = Assets(scene);
  if (auto* m = assets->Find(name)) return m;
  auto* m = assets->Add(std::make_unique<engine::Material>(shader), name);
  m->SetColor("_Color", color);
  return m;
}

// The mesh moves into a shared pointer of its own, so each call has a separate mesh. Bottles
// attach their MeshRenderer directly instead, to share one mesh among many.
engine::GameObject* Part(engine::Scene& scene, const std::string& name, engine::GameObject* parent, Mesh mesh,
                         engine::Material* mat, glm::vec3 at = glm::vec3(0.f)) {
  auto* o = scene.CreateObject(name, parent);
  o->transform().SetLocalPosition(at);
  o->AddComponent<engine::render::MeshRenderer>(std::make_shared<Mesh>(std::move(mesh)), mat);
  return o;
}

engine::render::WorldText* Label(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                                 glm::vec3 at, float size, const std::string& text, glm::vec4 color) {
  auto* o = scene.CreateObject(name, parent);
  o->transform().SetLocalPosition(at);
  auto* t = o->AddComponent<engine::render::WorldText>();
  t->text = text;
  t->size = size;
  t->color = color;
  t->faceCamera = false;  // the whole panel turns to the camera
  return t;
}

// Reaches only the children attached at the time of the call, so call it after the last part has
// been added.
void SetLayer(engine::GameObject* o, int layer) {
  o->layer = layer;
  for (engine::Transform* c : o->transform().children()) SetLayer(c->gameObject(), layer);
}

// The display over the pot: icons on the left, the timer on the right, the bar along the
// bottom. It lies in its local XY plane and is read from its -Z side.
void BuildPanel(engine::Scene& scene, engine::GameObject* pot, const json& f, engine::Transform* camera,
                game::Flower* flower) {
  // value returns a copy, which the const reference keeps alive to the end of the function.
  // Without a "panel" entry the object is empty and each lookup takes its default.
  const json& p = f.value("panel", json::object());
  glm::vec2 size = Vec2(p, "size", {0.46f, 0.26f});
  auto* panel = scene.CreateObject("PanelSunFlower", pot);
  panel->transform().SetLocalPosition(Vec3(p, "at", {0, 1.2f, 0}));
  if (camera) panel->AddComponent<game::RotateText>()->cam = camera;
  // The board fills z from 0.005 to 0.015. The reader is on the -Z side, so the icons and the
  // timer at z = -0.01 stand in front of it.
  Part(scene, "PanelSunFlower/Board", panel, Mesh::Box({size.x, size.y, 0.01f}),
       Mat(scene, "flower_board", "unlit", {0.06f, 0.09f, 0.06f, 0.78f}), {0, 0, 0.01f});

  // Measured from the board's edge so that the layout follows its size: a width of 0.46 gives
  // -0.14.
  float iconX = -size.x * 0.5f + 0.09f;
  auto* water = scene.CreateObject("WaterIcon", panel);
  water->transform().SetLocalPosition({iconX, 0.03f, -0.01f});
  Part(scene, "WaterIcon/Drop", water, WaterDropMesh(0.032f), Mat(scene, "flower_water", "unlit", {0.35f, 0.65f, 1, 1}));
  Label(scene, "WaterIcon/Label", water, {0, -0.085f, -0.002f}, 0.032f, "WATER", {0.6f, 0.85f, 1, 1});

  // A ripe flower shows no timer, so the harvest icon takes the middle of the board.
  auto* claim = scene.CreateObject("ClaimIcon", panel);
  claim->transform().SetLocalPosition({0, 0.025f, -0.01f});
  Part(scene, "ClaimIcon/Head", claim, SunflowerHeadMesh(0.6f), Mat(scene, "flower_icon", "unlit", glm::vec4(1.f)));
  Label(scene, "ClaimIcon/Label", claim, {0, -0.09f, -0.002f}, 0.045f, "HARVEST", {1, 0.85f, 0.25f, 1});

  auto* time = scene.CreateObject("PanelTime", panel);
  time->transform().SetLocalPosition({0, 0, -0.01f});
  auto* text = Label(scene, "TimeFlowerText", time, {0.07f, 0.035f, 0}, 0.08f, "00:00", glm::vec4(1.f));
  float barWidth = Value<float>(f, "barWidth", 0.38f);
  float barY = -size.y * 0.5f + 0.035f;
  Part(scene, "TimeFlowerBarBack", time, Mesh::Box({barWidth, 0.028f, 0.004f}),
       Mat(scene, "flower_bar_back", "unlit", {0.02f, 0.03f, 0.02f, 1}), {0, barY, 0});
  // The bar's mesh starts at its origin, so its x scale grows it from the left end.
  auto* bar = Part(scene, "TimeFlowerBar", time, BarMesh({1.f, 0.022f, 0.004f}),
                   Mat(scene, "flower_bar", "unlit", {0.35f, 0.85f, 0.25f, 1}), {-barWidth * 0.5f, barY, -0.004f});
  // Starts empty. The mesh is one metre long, so the x scale is the bar's length in metres, and
  // widthFull is the scale of a full bar.
  bar->transform().SetLocalScale({0, bar->transform().localScale().y, bar->transform().localScale().z});

  flower->panelSunFlower = panel;
  flower->panelTime = time;
  flower->waterIc = water;
  flower->claimIc = claim;
  flower->textTimeFlower = text;
  flower->imageTimeFlower = &bar->transform();
  flower->widthFull = barWidth;
  // Hidden separately from the panel, so that showing the panel does not bring up the harvest icon
  // over the timer.
  claim->SetActive(false);
  panel->SetActive(false);  // shown at lunch
}

game::FlowerPopups* BuildPopups(engine::Scene& scene, engine::GameObject* canvas, const json& data) {
  Hud hud;
  hud.Build(scene, canvas, data.value("hud", json::array()));
  auto* popups = scene.CreateObject("FlowerPopups")->AddComponent<game::FlowerPopups>();
  popups->ClaimFLower = hud.Node("ClaimFLower");
  popups->SpeedFlower = hud.Node("SpeedFlower");
  // Capturing hud by reference works because bind runs only inside this function. The listeners
  // outlive it and therefore hold just the popups pointer. A button that the data does not define
  // is skipped.
  auto bind = [&hud](const char* name, std::function<void()> fn) {
    if (auto* b = hud.Part<engine::ui::Button>(name)) b->onClick.AddListener(std::move(fn));
  };
  bind("claimFlowerButton", [popups] { popups->OnClaimFlower(false); });
  bind("claimFlowerX10Button", [popups] { popups->OnClaimFlower(true); });
  bind("speedFlowerButton", [popups] { popups->OnSpeedUp(); });
  bind("closeSpeedFlower", [popups] { popups->HideSpeedFlower(); });
  return popups;
}

}  // namespace

FlowerParts BuildFlower(engine::Scene& scene, engine::GameObject* canvas, engine::Transform* camera) {
  json data = LoadData("flower.json");
  const json& f = data.value("flower", json::object());
  std::string place = Value<std::string>(f, "place", "Canteen/FlowerPlace/Pot");
  engine::GameObject* pot = scene.Find(place);
  if (!pot) {
    engine::log::Warn("flower: no '{}' in the scene; the flower stands at its fallback position", place);
    pot = scene.CreateObject("FlowerPot");
    pot->transform().SetPosition(Vec3(f, "fallbackPosition", {26.3f, 0.8f, 8.2f}));
  }

  auto* root = scene.CreateObject("Flower", pot);
  root->transform().SetLocalPosition(Vec3(f, "soil", {0, 0.26f, 0}));
  root->layer = game::layers::kInteractable;
  auto* model = Part(scene, "Flower/Plant", root, SunflowerMesh(Value<float>(f, "headYaw", 0.f)),
                     Mat(scene, "flower_plant", "lit", glm::vec4(1.f)));
  model->layer = game::layers::kInteractable;
  const json& b = f.value("box", json::object());
  auto* box = root->AddComponent<engine::physics::BoxCollider>();
  box->SetCenter(Vec3(b, "center", {0, 0.28f, 0}));
  box->SetSize(Vec3(b, "size", {0.42f, 0.8f, 0.42f}));
  box->SetTrigger(true);  // reached by the interaction ray, never in the way of the body

  auto* flower = root->AddComponent<game::Flower>();
  flower->col = box;
  flower->flower = &model->transform();
  // The field's current value is the fallback, so a key absent from the data keeps the default set
  // in Flower.
  flower->timeClaim = Value<float>(f, "timeClaim", flower->timeClaim);
  flower->timeSkip = Value<float>(f, "timeSkip", flower->timeSkip);
  flower->scaleTime = Value<int>(f, "scaleTime", flower->scaleTime);
  flower->index = Value<int>(f, "index", flower->index);
  // Without this scale the hundredth-size mesh would show as a plant less than a centimetre tall.
  model->transform().SetLocalScale(glm::vec3(game::Flower::kStageScale));
  // Has to come after the Flower component exists and before panelSunFlower is read below, because
  // BuildPanel sets that field.
  BuildPanel(scene, pot, f, camera, flower);

  FlowerParts parts;
  parts.flower = flower;
  parts.panelSunFlower = flower->panelSunFlower;
  if (canvas) {
    parts.popups = BuildPopups(scene, canvas, data);
    game::FlowerPopups* popups = parts.popups;
    // These callbacks hold raw pointers, so flower and popups must both live for as long as either
    // may call the other. Without a canvas they stay unset and parts.popups stays null.
    flower->showSpeedFlower = [popups] { popups->ShowSpeedFlower(); };
    flower->hideSpeedFlower = [popups] { popups->HideSpeedFlower(); };
    flower->showClaimFlower = [popups] { popups->ShowClaimFlower(); };
    popups->speedUp = [flower] { flower->SpeedUp(); };
  } else {
    engine::log::Warn("flower: no canvas; the flower's popups are not built");
  }
  return parts;
}

BottleParts BuildWaterBottles(engine::Scene& scene, engine::GameObject* camera) {
  json data = LoadData("flower.json");
  const json& b = data.value("bottles", json::object());
  if (!camera) engine::log::Warn("water: no camera; the bottle holder is built at the origin");
  auto* giveObj = scene.CreateObject("WaterToGive", camera);
  auto* holder = scene.CreateObject("WaterHolder", giveObj);
  glm::vec3 at = Vec3(b, "holder", {0.1f, game::WaterToGive::kHiddenY, 0.7f});
  // The y from the data is overridden, so the holder starts at the hidden height whatever the file
  // says; x and z are kept.
  at.y = game::WaterToGive::kHiddenY;
  holder->transform().SetLocalPosition(at);
  holder->transform().SetLocalEulerAngles({Value<float>(b, "tilt", -25.f), 0, 0});
  Part(scene, "WaterHolder/Tray", holder, Mesh::Box({0.4f, 0.02f, 0.17f}),
       Mat(scene, "bottle_tray", "lit", {0.2f, 0.22f, 0.26f, 1}), {0, -0.01f, 0});

  auto* give = giveObj->AddComponent<game::WaterToGive>();
  give->holder = holder;
  // A negative count becomes 0, and columns is at least 1 because it divides below.
  int count = std::max(0, Value<int>(b, "count", 10));
  int columns = std::max(1, Value<int>(b, "columns", 5));
  glm::vec2 spacing = Vec2(b, "spacing", {0.075f, 0.075f});
  // Rounds up: 10 bottles in 5 columns give 2 rows, 7 also give 2, and 0 give none, in which case
  // the loop does not run.
  int rows = (count + columns - 1) / columns;
  auto body = std::make_shared<Mesh>(BottleBodyMesh());
  auto trim = std::make_shared<Mesh>(BottleTrimMesh());
  auto* plastic = Mat(scene, "bottle_plastic", "lit", {0.62f, 0.85f, 1.f, 0.55f});
  auto* trimMat = Mat(scene, "bottle_trim", "lit", glm::vec4(1.f));
  for (int i = 0; i < count; ++i) {
    int row = i / columns, col = i % columns;
    auto* bottle = scene.CreateObject("Water" + std::to_string(i + 1), holder);
    // The front row (nearest the eye) comes first, so a small price shows bottles in front.
    bottle->transform().SetLocalPosition(
        {(col - (columns - 1) * 0.5f) * spacing.x, 0, (row - (rows - 1) * 0.5f) * spacing.y});
    bottle->AddComponent<engine::render::MeshRenderer>(body, plastic);
    scene.CreateObject("Water" + std::to_string(i + 1) + "/Trim", bottle)
        ->AddComponent<engine::render::MeshRenderer>(trim, trimMat);
    // Hidden one by one as well as through the holder, so that showing the holder alone shows an
    // empty tray.
    bottle->SetActive(false);
    give->waters.push_back(bottle);
  }
  SetLayer(giveObj, game::layers::kTool);  // in view, never in the way of a ray
  holder->SetActive(false);
  return {give, holder};
}

game::WaterToTake* BuildTakings(engine::Scene& scene, engine::GameObject* parent) {
  auto* o = scene.CreateObject("WaterToTake", parent);
  auto body = std::make_shared<Mesh>(BottleBodyMesh());
  auto trim = std::make_shared<Mesh>(BottleTrimMesh());
  // The names match those in BuildWaterBottles, so whichever runs first creates the materials and
  // the other reuses them.
  auto* plastic = Mat(scene, "bottle_plastic", "lit", {0.62f, 0.85f, 1.f, 0.55f});
  auto* trimMat = Mat(scene, "bottle_trim", "lit", glm::vec4(1.f));
  // Two side by side and one behind. The centres are at least 0.0599 apart, more than the label's
  // 0.057 diameter, so the bottles do not overlap.
  const glm::vec3 spots[] = {{-0.033f, 0, 0}, {0.033f, 0, 0}, {0, 0, 0.05f}};
  int n = 0;
  for (glm::vec3 at : spots) {
    auto* bottle = scene.CreateObject("WaterToTake/Bottle" + std::to_string(++n), o);
    bottle->transform().SetLocalPosition(at);
    bottle->AddComponent<engine::render::MeshRenderer>(body, plastic);
    scene.CreateObject("WaterToTake/Bottle" + std::to_string(n) + "/Trim", bottle)
        ->AddComponent<engine::render::MeshRenderer>(trim, trimMat);
  }
  SetLayer(o, game::layers::kInteractable);
  auto* box = o->AddComponent<engine::physics::BoxCollider>();
  // One box covers the bundle, which is claimed as a unit: y from -0.01 to 0.23 around bottles
  // about 0.224 high.
  box->SetCenter({0, 0.11f, 0.02f});
  box->SetSize({0.16f, 0.24f, 0.14f});
  box->SetTrigger(true);
  auto* take = o->AddComponent<game::WaterToTake>();
  take->col = box;
  o->SetActive(false);  // held out by the guard after a sale
  return take;
}

}  // namespace scenes
