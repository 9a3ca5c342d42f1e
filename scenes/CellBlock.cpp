/*
 * Builds the prison's geometry, lights, doors and camera from one JSON document. BuildCellBlock
 * gives a Builder the templates and the scene's asset holder, applies the render settings,
 * registers the materials and only then builds the groups, since parts look materials up by name.
 * Group repeats its objects along a step; Object expands the template, places the object or hangs
 * it on a hinge, adds meshes and light, and calls itself for the children. The camera comes last
 * and is reused if the scene has one.
 */
#include "scenes/CellBlock.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/prison/Doors.h"
#include "scenes/CellBlockShapes.h"
#include "scenes/SceneAssets.h"
#include "scenes/SceneData.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <map>

namespace scenes {
namespace {

using nlohmann::json;
using engine::render::Mesh;

// A missing key gives the fallback silently; a list of the wrong length gives it with a warning.
glm::vec3 V3(const json& j, const char* key, glm::vec3 fallback) {
  auto v = Value<std::vector<float>>(j, key, {});
  if (v.size() == 3) return {v[0], v[1], v[2]};
  if (!v.empty()) engine::log::Warn("cell block: '{}' needs 3 numbers; using the default", key);
  return fallback;
}

// Three numbers get an alpha of 1, four are used as they are, and other counts fall back without a
// warning.
glm::vec4 Color(const json& j, const char* key, glm::vec4 fallback) {
  auto v = Value<std::vector<float>>(j, key, {});
  if (v.size() == 3) return {v[0], v[1], v[2], 1.f};
  if (v.size() == 4) return {v[0], v[1], v[2], v[3]};
  return fallback;
}

std::string Numbered(std::string pattern, int n) {
  // 3 is the length of "{n}". The loop ends because the digits put in cannot form a new mark:
  // "CellRow/Cell{n}" with 2 becomes "CellRow/Cell2".
  for (size_t p; (p = pattern.find("{n}")) != std::string::npos;) pattern.replace(p, 3, std::to_string(n));
  return pattern;
}

// State for one build. Set assets before Materials runs, and fill materials before the first
// AddParts. The map holds bare pointers; the asset holder owns the materials.
struct Builder {
  engine::Scene& scene;
  SceneAssets* assets = nullptr;
  std::map<std::string, engine::Material*> materials;
  json templates;
  engine::Material* Material(const std::string& name) {
    auto it = materials.find(name);
    if (it != materials.end()) return it->second;
    engine::log::Warn("cell block: unknown material '{}'", name);
    // The null is stored under the name, so the warning comes once per unknown name, not once per
    // use.
    return materials[name] = nullptr;  // drawn in the fallback colour
  }

  void Materials(const json& list) {
    if (!list.is_object()) return;
    for (auto& [name, m] : list.items()) {
      auto* mat = assets->Add(std::make_unique<engine::Material>(Value<std::string>(m, "shader", "lit")));
      mat->SetColor("_Color", Color(m, "color", glm::vec4(1.f)));
      mat->SetTexture(Value<std::string>(m, "texture", ""));
      for (const char* f : {"_UVScale", "_Emission", "_NightEmission", "_OcclusionStrength"})
        if (m.contains(f)) mat->SetFloat(f, Value<float>(m, f, 0.f));
      materials[name] = mat;
    }
  }

  // Parts grouped by material: the first group draws on the object itself, each further one
  // on a child named "<object>/<part name or material>".
  void AddParts(engine::GameObject* obj, const json& parts, const std::string& defaultMaterial) {
    // A list rather than a map, to keep the order of the data, which decides what material lands
    // on the object itself. Parts in steel, wood, steel give two groups: steel with two shapes on
    // the object, wood on a child.
    std::vector<std::pair<std::string, std::pair<std::string, Mesh>>> groups;  // material -> (child name, mesh)
    for (const json& p : parts) {
      std::string matName = Value<std::string>(p, "material", defaultMaterial);
      Mesh m;
      std::string err;
      if (!BuildShape(p, m, &err)) {
        engine::log::Warn("cell block: {}: {}; part skipped", obj->name, err);
        continue;
      }
      auto it = std::find_if(groups.begin(), groups.end(), [&](auto& g) { return g.first == matName; });
      if (it == groups.end()) {
        groups.push_back({matName, {Value<std::string>(p, "name", matName), Mesh()}});
        // push_back may move the storage, so the iterator is taken again.
        it = groups.end() - 1;
      }
      it->second.second.Append(m);
    }
    for (size_t i = 0; i < groups.size(); ++i) {
      engine::GameObject* target = obj;
      if (i > 0) target = scene.CreateObject(obj->name + "/" + groups[i].second.first, obj);
      target->AddComponent<engine::render::MeshRenderer>(std::make_shared<Mesh>(std::move(groups[i].second.second)),
                                                         Material(groups[i].first));
    }
  }

  // An entry with "template" starts from that template; its own keys win.
  json Expand(const json& o) {
    std::string t = Value<std::string>(o, "template", "");
    if (t.empty()) return o;
    auto it = templates.find(t);
    if (it == templates.end() || !it->is_object()) {
      engine::log::Warn("cell block: unknown template '{}'", t);
      return o;
    }
    json merged = *it;
    // The merge is one level deep: an entry's "parts" replaces the template's whole list. A
    // template named inside a template is not expanded.
    for (auto& [k, v] : o.items())
      if (k != "template") merged[k] = v;
    return merged;
  }

  engine::GameObject* Object(const json& entry, engine::GameObject* parent, const std::string& prefix, glm::vec3 offset) {
    const json o = Expand(entry);
    std::string name = Value<std::string>(o, "name", "");
    if (name.empty()) {
      engine::log::Warn("cell block: an object without a name in '{}' is skipped", prefix);
      return nullptr;
    }
    std::string full = prefix.empty() ? name : prefix + "/" + name;
    engine::GameObject* obj = nullptr;
    // A hinged object is placed by "at" and "along"; its "position" and "euler" are not read.
    if (o.contains("hinge")) {
      // The frame turns the door's local Z up and its X along the wall.
      const json& h = o["hinge"];
      auto* frame = scene.CreateObject(full + "Frame", parent);
      frame->transform().SetLocalPosition(V3(h, "at", glm::vec3(0.f)) + offset);
      glm::vec3 along = V3(h, "along", glm::vec3(1, 0, 0));
      along.y = 0;
      // With its height removed, a vertical direction has no length left and could not be
      // normalised, so it falls back to X.
      along = glm::length(along) > 1e-4f ? glm::normalize(along) : glm::vec3(1, 0, 0);
      // With along (1,0,0) and z (0,1,0) the cross product gives y = (0,0,-1). Taking z first
      // keeps the axes right-handed; the other order would give a mirror image, which a quaternion
      // cannot hold.
      glm::vec3 z(0, 1, 0), y = glm::cross(z, along);
      frame->transform().SetLocalRotation(glm::quat_cast(glm::mat3(along, y, z)));
      obj = scene.CreateObject(full, frame);
      // Open, it stands "opens" degrees round the hinge: a positive angle swings it toward its
      // local y (up x along), a negative one toward the other side.
      auto* door = obj->AddComponent<game::HingeDoor>();
      door->door = &obj->transform();
      float opens = Value<float>(h, "opens", door->openAngle);
      // NaN and infinity are refused too. 200 keeps the component's own angle, while -180 and 180
      // pass.
      if (std::isfinite(opens) && std::abs(opens) <= 180.f) door->openAngle = opens;
      else engine::log::Warn("cell block: {}: 'opens' must be -180..180 degrees; it opens by {}", full, door->openAngle);
    } else {
      obj = scene.CreateObject(full, parent);
      obj->transform().SetLocalPosition(V3(o, "position", glm::vec3(0.f)) + offset);
      obj->transform().SetLocalEulerAngles(V3(o, "euler", glm::vec3(0.f)));
    }
    obj->tag = Value<std::string>(o, "tag", "Untagged");
    std::string mat = Value<std::string>(o, "material", "");
    // When both keys are present "parts" wins. A bare "shape" makes the object its own single
    // part.
    if (o.contains("parts")) AddParts(obj, o["parts"], mat);
    else if (o.contains("shape")) AddParts(obj, json::array({o}), mat);
    // Children of a hinged object hang on the door, not on its frame, so they swing with it.
    for (const json& c : o.value("children", json::array())) Object(c, obj, full, glm::vec3(0.f));
    if (o.contains("light")) AddLight(obj, o["light"]);
    obj->SetActive(Value<bool>(o, "active", true));
    return obj;
  }

  void AddLight(engine::GameObject* obj, const json& l) {
    auto* light = obj->AddComponent<engine::render::Light>();
    light->type = Value<std::string>(l, "type", "point") == "directional" ? engine::render::LightType::Directional
                                                                           : engine::render::LightType::Point;
    light->color = glm::vec3(Color(l, "color", glm::vec4(1.f)));
    light->intensity = Value<float>(l, "intensity", 1.f);
    light->range = Value<float>(l, "range", 8.f);
    light->dayScale = std::clamp(Value<float>(l, "dayScale", 1.f), 0.f, 1.f);
  }

  void Group(const json& g) {
    std::string pattern = Value<std::string>(g, "name", "");
    if (pattern.empty()) {
      engine::log::Warn("cell block: a group without a name is skipped");
      return;
    }
    // A repeat of 0 or below still builds one. With repeat 3, first 1, origin (0,0,0) and step
    // (3,0,0), "Cell{n}" gives Cell1 at x 0, Cell2 at 3 and Cell3 at 6.
    int count = std::max(1, Value<int>(g, "repeat", 1));
    glm::vec3 origin = V3(g, "origin", glm::vec3(0.f)), step = V3(g, "step", glm::vec3(0.f));
    int first = Value<int>(g, "first", 1);
    for (int i = 0; i < count; ++i) {
      std::string name = Numbered(pattern, first + i);
      // "CellRow/Cell2": the parent "CellRow" is made once and shared.
      engine::GameObject* parent = nullptr;
      std::string leaf = name;
      if (auto slash = name.rfind('/'); slash != std::string::npos) {
        std::string parentName = name.substr(0, slash);
        parent = scene.Find(parentName);
        if (!parent) parent = scene.CreateObject(parentName);
      }
      auto* root = scene.CreateObject(name, parent);
      root->transform().SetLocalPosition(origin + step * static_cast<float>(i));
      for (const json& o : g.value("objects", json::array())) {
        // Copied so that each repeat can fill in its own number. Only a name written in the entry
        // itself is numbered, not one that comes from a template or belongs to a child.
        json inst = o;
        if (inst.contains("name")) inst["name"] = Numbered(inst["name"].get<std::string>(), first + i);
        Object(inst, root, name, glm::vec3(0.f));
      }
    }
  }
};

void ApplyRenderSettings(const json& r) {
  using engine::RenderSettings;
  if (!r.is_object()) return;
  // Each fallback is the value now in force. These settings are static and outlive a scene, so a
  // key left out keeps what was set before.
  RenderSettings::ambientLight = glm::vec3(Color(r, "ambient", glm::vec4(RenderSettings::ambientLight, 1)));
  RenderSettings::nightAmbientLight = glm::vec3(Color(r, "nightAmbient", glm::vec4(RenderSettings::nightAmbientLight, 1)));
  RenderSettings::fogColor = glm::vec3(Color(r, "fogColor", glm::vec4(RenderSettings::fogColor, 1)));
  RenderSettings::nightFogColor = glm::vec3(Color(r, "nightFogColor", glm::vec4(RenderSettings::nightFogColor, 1)));
  RenderSettings::fog = Value<bool>(r, "fog", RenderSettings::fog);
  RenderSettings::fogStartDistance = Value<float>(r, "fogStart", RenderSettings::fogStartDistance);
  RenderSettings::fogEndDistance = Value<float>(r, "fogEnd", RenderSettings::fogEndDistance);
  RenderSettings::nightSunScale = Value<float>(r, "nightSunScale", RenderSettings::nightSunScale);
}

}  // namespace

void BuildCellBlock(engine::Scene& scene, const json& data) {
  if (!data.is_object()) {
    engine::log::Error("cell block: the data is not an object; nothing built");
    return;
  }
  Builder b{scene, nullptr, {}, data.value("templates", json::object())};
  b.assets = scene.FindObjectOfType<SceneAssets>();
  if (!b.assets) b.assets = scene.CreateObject("CellBlockAssets")->AddComponent<SceneAssets>();
  if (!engine::RenderSettings::skybox) {
    auto* sky = b.assets->Add(std::make_unique<engine::Material>("sky"));
    sky->SetFloat("_time", 0.5f);
    engine::RenderSettings::skybox = sky;
  }
  ApplyRenderSettings(data.value("render", json::object()));
  b.Materials(data.value("materials", json::object()));
  for (const json& g : data.value("groups", json::array())) b.Group(g);

  const json& cam = data.value("camera", json::object());
  std::string camName = Value<std::string>(cam, "name", "Main Camera");
  engine::GameObject* camObj = scene.Find(camName);
  // An existing camera keeps its place and tag: "position" and "euler" apply only to one made
  // here, while the lens and background below are set on either.
  if (!camObj) {
    camObj = scene.CreateObject(camName);
    camObj->tag = "MainCamera";
    camObj->transform().SetPosition(V3(cam, "position", glm::vec3(1.5f, 1.6f, 1.f)));
    camObj->transform().SetEulerAngles(V3(cam, "euler", glm::vec3(0.f)));
  }
  auto* c = camObj->GetComponent<engine::render::Camera>();
  if (!c) c = camObj->AddComponent<engine::render::Camera>();
  c->fieldOfView = Value<float>(cam, "fov", c->fieldOfView);
  c->nearClipPlane = Value<float>(cam, "near", c->nearClipPlane);
  c->farClipPlane = Value<float>(cam, "far", c->farClipPlane);
  c->backgroundColor = Color(cam, "background", c->backgroundColor);
}

}  // namespace scenes
