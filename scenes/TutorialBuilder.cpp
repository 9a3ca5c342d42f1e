/*
 * Builds the tutorial's guides and hands their pointers to the components that show them later.
 * The parts in the world come first: the arrow, the guide line, the floor spots and the two
 * controllers. The parts on the screen follow and need a canvas; without one the function returns
 * what it has by then. The arrow, line, spots, pointer, hints and popups start switched off, so
 * nothing of them shows until other code turns it on. Props named as a spot's parent must be in
 * the scene before this runs.
 */
#include "scenes/TutorialBuilder.h"

#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Ui.h"
#include "game/missions/ArrowMarker.h"
#include "game/missions/DrawLineToTarget.h"
#include "game/missions/TungTungUI.h"
#include "game/missions/TutControl.h"
#include "game/missions/UiTutPos.h"
#include "engine/ui/HideWhileModal.h"
#include "scenes/Hud.h"
#include "scenes/SceneAssets.h"
#include "scenes/SceneData.h"
#include "scenes/SceneParts.h"

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <memory>

namespace scenes {
namespace {

using nlohmann::json;
using engine::render::Mesh;

// The default for the arrow and the guide line when the data names no colour. The zone marker
// writes out the same yellow with its own alpha, so a change here does not reach it.
const glm::vec4 kYellow{1.f, 0.86f, 0.1f, 1.f};

// Bright whatever the lighting: markers must read in the dark shaft and at night.
engine::Material* Unlit(engine::Scene& scene, glm::vec4 color) {
  // The same find-or-create step as in NewMaterial, so lit and unlit materials end up with one
  // owner.
  auto* assets = scene.FindObjectOfType<SceneAssets>();
  if (!assets) assets = scene.CreateObject("SceneAssets")->AddComponent<SceneAssets>();
  auto* m = assets->Add(std::make_unique<engine::Material>("unlit"));
  m->SetColor("_Color", color);
  return m;
}

// A cone with its tip at the origin pointing down and its base `height` above, capped.
Mesh DownCone(float radius, float height, int segments) {
  // Each triangle gets three vertices of its own, so the faces are flat shaded and share no
  // normals. With 16 segments that makes 32 triangles and 96 vertices. `segments` must be at least
  // 3 to enclose a volume.
  Mesh m;
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  auto ring = [&](int i) {
    // The remainder makes ring(segments) the very same point as ring(0), so the last side closes
    // without a rounding gap.
    float a = step * static_cast<float>(i % segments);
    return glm::vec3(std::cos(a) * radius, height, std::sin(a) * radius);
  };
  auto tri = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // The normal comes from the order of the corners. For the side, ring points at 0 and 90
    // degrees give (hr, -r*r, hr), which is outward and down; swapping two corners would turn the
    // face inside out.
    glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    for (glm::vec3 p : {a, b, c}) {
      m.indices.push_back(static_cast<uint32_t>(m.positions.size()));
      m.positions.push_back(p);
      m.normals.push_back(n);
      m.uvs.push_back({0.5f, 0.5f});
    }
  };
  const glm::vec3 tip(0.f), top(0.f, height, 0.f);
  for (int i = 0; i < segments; ++i) {
    tri(tip, ring(i), ring(i + 1));  // the side, facing out and down
    tri(top, ring(i + 1), ring(i));  // the cap, facing up
  }
  return m;
}

// Shaft and head under a child the marker bobs and turns; the root's origin is the tip.
engine::GameObject* MakeArrow(engine::Scene& scene, const json& d) {
  const float total = Value<float>(d, "size", 0.35f);
  // Splits the size into head and shaft. At 0.35 the head is 0.14 and the shaft 0.21 long; the
  // shaft's centre lies at 0.14 + 0.105 = 0.245, so it spans 0.14 to 0.35 and meets the cone's
  // cap.
  const float headH = total * 0.4f, shaftH = total - headH;
  auto* root = scene.CreateObject("TutArrow");
  auto* visual = scene.CreateObject("TutArrow/visual", root);
  engine::Material* mat = Unlit(scene, Vec4(d, "color", kYellow));
  MeshObject(scene, "TutArrow/head", visual, DownCone(total * 0.23f, headH, 16), mat);
  auto* shaft = MeshObject(scene, "TutArrow/shaft", visual, Mesh::Cylinder(total * 0.07f, shaftH, 12), mat);
  shaft->transform().SetLocalPosition({0.f, headH + shaftH * 0.5f, 0.f});
  auto* marker = root->AddComponent<game::ArrowMarker>();
  marker->visual = &visual->transform();
  marker->height = Value<float>(d, "height", marker->height);
  marker->bobAmplitude = Value<float>(d, "bobAmplitude", marker->bobAmplitude);
  marker->spinSpeed = Value<float>(d, "spinSpeed", marker->spinSpeed);
  marker->fullSizeDistance = Value<float>(d, "fullSizeDistance", marker->fullSizeDistance);
  marker->hideDistance = Value<float>(d, "hideDistance", marker->hideDistance);
  root->SetActive(false);
  return root;
}

game::DrawLineToTarget* MakeGuideLine(engine::Scene& scene, engine::Transform* player, const json& d) {
  auto* o = scene.CreateObject("TutGuideLine");
  auto* lr = o->AddComponent<engine::render::LineRenderer>();
  lr->width = Value<float>(d, "width", 0.06f);
  lr->color = Vec4(d, "color", kYellow);
  // The points are world positions, so the line does not depend on where its own object stands.
  lr->useWorldSpace = true;
  auto* line = o->AddComponent<game::DrawLineToTarget>();
  line->player = player;
  line->line = lr;
  line->offset = Value<float>(d, "offset", 0.05f);
  if (!player) engine::log::Warn("tutorial: no player given; the guide line is never drawn");
  o->SetActive(false);
  return line;
}

// A spot is null (or absent) for no spot, or {"at": [x, y, z], "radius": r}, optionally with
// "parent": the name of a scene object whose space "at" is in (so the spot follows the data
// of that prop). The spot is the floor marker itself.
engine::Transform* MakeSpot(engine::Scene& scene, const json& spots, const char* key, const std::string& name) {
  // No spot is a valid choice and passes without a message; the position in TutControl is then
  // null.
  if (!spots.is_object() || !spots.contains(key) || spots[key].is_null()) return nullptr;
  const json& s = spots[key];
  if (!s.is_object()) {
    engine::log::Error("scene data: tutorial spot '{}' is not an object ({}); left out", key, s.dump());
    return nullptr;
  }
  // A missing or malformed "at" gives the origin, which means the parent's own origin when a
  // parent is named.
  glm::vec3 at = Vec3(s, "at", glm::vec3(0.f));
  std::string parent = Value<std::string>(s, "parent", "");
  // The point is converted once, at build time, and the marker is not made a child of the prop, so
  // it does not follow a prop that moves later. For an unturned, unscaled prop at (2, 0, 3), "at"
  // (0, 0, 1) becomes (2, 0, 4).
  if (!parent.empty()) {
    if (engine::GameObject* p = scene.Find(parent))
      at = p->transform().TransformPoint(at);
    else
      engine::log::Warn("scene data: tutorial spot '{}' names unknown object '{}'; taken as a world position", key, parent);
  }
  return &MakeZoneMarker(scene, name, at, Value<float>(s, "radius", 0.5f))->transform();
}

// Only the "TutPointer" node itself is required; the area, arrow and visual are looked up by name
// without a message when one is absent. The margins and easing keep the component's defaults
// unless the data sets them.
game::UiTutPos* MakePointer(const Hud& hud, engine::GameObject* canvas, const json& d) {
  engine::GameObject* node = hud.Node("TutPointer");
  if (!node) {
    engine::log::Warn("gameplay scene: HUD node 'TutPointer' is missing; no screen-edge pointer");
    return nullptr;
  }
  auto* p = node->AddComponent<game::UiTutPos>();
  p->thisRect = node->GetComponent<engine::ui::RectWidget>();
  p->rectParent = hud.Part<engine::ui::RectWidget>("TutPointerArea");
  p->arrRect = hud.Part<engine::ui::RectWidget>("TutPointerArrow");
  p->VisualObj = hud.Node("TutPointerVisual");
  p->rootCanvas = canvas->GetComponent<engine::ui::Canvas>();
  p->isOverlay = true;
  p->marginTop = Value<float>(d, "marginTop", p->marginTop);
  p->marginBot = Value<float>(d, "marginBot", p->marginBot);
  p->marginLeft = Value<float>(d, "marginLeft", p->marginLeft);
  p->marginRight = Value<float>(d, "marginRight", p->marginRight);
  p->alwaysStickToBorderWhenFront = Value<bool>(d, "alwaysStickToBorderWhenFront", p->alwaysStickToBorderWhenFront);
  p->smooth = Value<bool>(d, "smooth", p->smooth);
  p->smoothSpeed = Value<float>(d, "smoothSpeed", p->smoothSpeed);
  // The negated comparison catches NaN as well as zero and negative speeds.
  if (!(p->smoothSpeed > 0)) {
    engine::log::Warn("scene data: pointer smoothSpeed {} is not positive; eased at 12", p->smoothSpeed);
    p->smoothSpeed = 12;
  }
  node->SetActive(false);
  return p;
}

}  // namespace

// `at` is the point on the floor, in world space. The marker is returned switched off and is never
// null, which MakeSpot relies on when it takes the transform.
engine::GameObject* MakeZoneMarker(engine::Scene& scene, const std::string& name, glm::vec3 at, float radius) {
  // NaN fails the first test and infinity the second, so neither reaches the cylinder's vertices.
  if (!(radius > 0) || !std::isfinite(radius)) {
    engine::log::Warn("tutorial: zone marker '{}' radius {} is not positive; drawn at 0.5", name, radius);
    radius = 0.5f;
  }
  // With this thickness the centre is lifted 0.005 + 0.005 = 0.01, which leaves the underside
  // 0.005 above the floor.
  const float thick = 0.01f;
  engine::Material* mat = Unlit(scene, {1.f, 0.86f, 0.1f, 0.35f});
  auto* o = MeshObject(scene, name, nullptr, Mesh::Cylinder(radius, thick, 40), mat);
  // Lifted by a hair over its own thickness, so it never flickers into the floor.
  o->transform().SetPosition(at + glm::vec3(0.f, thick * 0.5f + 0.005f, 0.f));
  o->SetActive(false);
  return o;
}

TutorialParts BuildTutorial(engine::Scene& scene, engine::GameObject* canvas, engine::Transform* player) {
  return BuildTutorial(scene, canvas, player, LoadData("tutorial.json"));
}

// `data` must be a JSON object, as value() throws on anything else. With an empty one the arrow
// and the line are still built from defaults, while no spots or HUD nodes are made.
TutorialParts BuildTutorial(engine::Scene& scene, engine::GameObject* canvas, engine::Transform* player,
                            const json& data) {
  TutorialParts parts;
  parts.arrow = MakeArrow(scene, data.value("arrow", json::object()));
  parts.line = MakeGuideLine(scene, player, data.value("line", json::object()));

  auto* tut = scene.CreateObject("TutControl")->AddComponent<game::TutControl>();
  parts.tut = tut;
  tut->lineTarget = parts.line;
  const json spots = data.value("spots", json::object());
  tut->posUpgrade = MakeSpot(scene, spots, "upgrade", "TutSpotUpgrade");
  tut->posDrink = MakeSpot(scene, spots, "drink", "TutSpotDrink");
  tut->posBoat = MakeSpot(scene, spots, "boat", "TutSpotBoat");

  auto* tung = scene.CreateObject("TungTungUI")->AddComponent<game::TungTungUI>();
  parts.tungTung = tung;

  // Checked only here, so that a scene without a canvas still gets its arrow, line, spots and both
  // controllers.
  if (!canvas) {
    engine::log::Error("gameplay scene: no canvas; the tutorial's pointer, hints and popups are left out");
    return parts;
  }
  Hud hud;
  const json nodes = data.value("hud", json::array());
  hud.Build(scene, canvas, nodes);

  parts.pointer = MakePointer(hud, canvas, data.value("pointer", json::object()));

  // Switches the node off and returns it, or logs and returns null, so the fields set below may be
  // null.
  auto hint = [&](const char* name) {
    engine::GameObject* o = hud.Node(name);
    if (!o) engine::log::Warn("gameplay scene: HUD node '{}' is missing; left out", name);
    else o->SetActive(false);
    return o;
  };
  // A hint stands aside while a dialog is open: it is drawn over the dialogs. The second upgrade
  // hint is the exception: it speaks about the upgrades panel while that panel is open.
  auto banner = [&](const char* name) {
    engine::GameObject* o = hint(name);
    if (o) o->AddComponent<engine::ui::HideWhileModal>();
    return o;
  };
  tut->uiUpgrade1 = banner("TutUpgrade1");
  tut->uiUpgrade2 = hint("TutUpgrade2");
  tut->uiDrink1 = banner("TutDrink1");
  tut->uiDrink2 = banner("TutDrink2");
  // No boat banner: there is no boat in the game to point at yet.

  tung->redMask = hud.Part<engine::ui::Image>("TungRedMask");
  // The mask starts fully transparent and lets touches through to the controls beneath it, so
  // switching it on neither flashes red nor blocks input.
  if (tung->redMask) {
    tung->redMask->color.a = 0.f;
    tung->redMask->raycastTarget = false;
    tung->redMask->gameObject()->SetActive(false);
  }
  // The popups go through hint() and not banner(), so they get no HideWhileModal.
  tung->popupRevive = hint("TungPopupRevive");
  tung->popupEnd = hint("TungPopupEnd");
  tung->popupTut = hint("TungPopupTut");
  return parts;
}

}  // namespace scenes
