/*
 * Builds one billboard for each usable entry of the data. BuildBillboards reads the timing values
 * once, then hands each entry to BuildOne with the set of placements already used. BuildOne checks
 * the entry before creating anything, makes the board and fills its component, then hangs face,
 * frame and title on it as children. Component and face share one material, so a picture set on it
 * shows on the face.
 */
#include "scenes/BillboardBuilder.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "scenes/SceneAssets.h"
#include "scenes/SceneData.h"
#include "scenes/SceneParts.h"
#include "services/billboards/Billboard.h"

#include <memory>
#include <set>

namespace scenes {
namespace {

using nlohmann::json;
using engine::render::Mesh;

// Each call makes a new material, so that boards can show different pictures. The scene's
// SceneAssets owns it; that holder is created if there is none and reused afterwards.
engine::Material* ScreenMaterial(engine::Scene& scene) {
  auto* assets = scene.FindObjectOfType<SceneAssets>();
  if (!assets) assets = scene.CreateObject("SceneAssets")->AddComponent<SceneAssets>();
  return assets->Add(std::make_unique<engine::Material>("unlit"));
}

struct Times {
  double hold, unseen, retry;
};

// Each time has a floor: a creative must be able to stay up for its second, and a refused load
// must not be asked again every frame.
Times ReadTimes(const json& common) {
  const services::billboards::Billboard defaults;
  auto seconds = [&](const char* key, double fallback, double least) {
    const double v = Value<double>(common, key, fallback);
    // NaN fails this test as well and falls back. The floor for retrySeconds is 1: 0.2 gives the
    // default, exactly 1 is kept.
    if (v >= least) return v;
    engine::log::Warn("scene data: billboards' {} {} is below {} s; using {}", key, v, least, fallback);
    return fallback;
  };
  return {seconds("holdAfterImpression", defaults.holdAfterImpression, 0),
          seconds("maxCreativeSeconds", defaults.maxCreativeSeconds, 2 * services::billboards::kViewableSeconds),
          seconds("retrySeconds", defaults.retrySeconds, 1)};
}

void BuildOne(engine::Scene& scene, const json& common, const Times& times, const json& e,
              std::set<std::string>& placements) {
  const std::string placement = Value<std::string>(e, "placement", "");
  const glm::vec2 size = Vec2(e, "size", glm::vec2(0.f));
  // Tested before the placement is recorded, so a faulty entry does not use up the name for a good
  // one that follows. A missing size reads as 0 and fails here.
  if (placement.empty() || size.x <= 0 || size.y <= 0) {
    engine::log::Warn("scene data: billboard {} needs a placement and a positive size; skipped", e.dump());
    return;
  }
  // The placement names the picture too: two of one name would show each other's.
  if (!placements.insert(placement).second) {
    engine::log::Warn("scene data: a second billboard at placement '{}' skipped", placement);
    return;
  }
  const std::string group = Value<std::string>(e, "parent", "");
  engine::GameObject* parent = group.empty() ? nullptr : scene.Find(group);
  if (!group.empty() && !parent) engine::log::Warn("scene data: billboard '{}': no group '{}'; placed at the top", placement, group);
  // The group prefix stays in the name even when no such group was found: group "Canteen" and
  // placement "menu" give "Canteen/Billboardmenu" either way.
  const std::string name = (group.empty() ? std::string() : group + "/") + "Billboard" + placement;
  auto* o = scene.CreateObject(name, parent);
  o->transform().SetPosition(Vec3(e, "at", glm::vec3(0.f)));
  o->transform().SetEulerAngles({0, Value<float>(e, "yaw", 0.f), 0});

  auto* board = o->AddComponent<services::billboards::Billboard>();
  board->placement = placement;
  board->size = size;
  // The entry's own unit wins, then the common one, then the component's default.
  board->unit = Value<std::string>(e, "unit", Value<std::string>(common, "unit", board->unit));
  board->pictureWidth = Value<int>(common, "pictureWidth", board->pictureWidth);
  board->holdAfterImpression = times.hold;
  board->maxCreativeSeconds = times.unseen;
  board->retrySeconds = times.retry;
  board->titleHeight = Value<float>(e, "titleHeight", board->titleHeight);
  board->material = ScreenMaterial(scene);
  MeshObject(scene, name + "/Face", o, Mesh::Picture(size), board->material);

  const json& f = common.value("frame", json::object());
  const float border = Value<float>(f, "border", 0.06f), depth = Value<float>(f, "depth", 0.025f);
  // The border is added on both sides: a 2 by 1 board with border 0.06 gets a 2.12 by 1.12 frame.
  // Moved back by half its depth plus 0.005, the frame keeps its front 0.005 behind the face
  // whatever the depth.
  auto* frame = MeshObject(scene, name + "/Frame", o, Mesh::Box({size.x + 2 * border, size.y + 2 * border, depth}),
                           NewMaterial(scene, "white", Vec4(f, "color", {0.08f, 0.08f, 0.09f, 1.f}), 0));
  // Just behind the face, so the two never fight over the same depth.
  frame->transform().SetLocalPosition({0, 0, 0.005f + depth * 0.5f});

  auto* titleObj = scene.CreateObject(name + "/Title", o);
  titleObj->transform().SetLocalPosition({0, size.y * 0.1f, -0.01f});
  auto* title = titleObj->AddComponent<engine::render::WorldText>();
  title->faceCamera = false;
  title->size = board->titleHeight;
  board->title = title;
}

}  // namespace

void BuildBillboards(engine::Scene& scene) { BuildBillboards(scene, LoadData("billboards.json")); }

void BuildBillboards(engine::Scene& scene, const json& data) {
  const Times times = ReadTimes(data);
  // Lives for this call only: duplicates are caught within one document, not between two calls.
  std::set<std::string> placements;
  for (const json& e : data.value("billboards", json::array())) BuildOne(scene, data, times, e, placements);
}

}  // namespace scenes
