/*
 * Turns a JSON array of nodes into UI objects in one forward pass, adding to each the components
 * its keys ask for. The finished object is then stored under its name, which is how later nodes
 * find their parent and how Node and Part answer afterwards. The map holds plain pointers to
 * objects created in the scene, so a lookup is good only while those objects live.
 */
#include "scenes/Hud.h"

#include "engine/ui/Button.h"
#include "engine/ui/HideWhileModal.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Ui.h"
#include "scenes/SceneData.h"
#include "ui/ButtonHold.h"
#include "ui/HoldButton.h"
#include "ui/Switch.h"

namespace scenes {

using nlohmann::json;

void Hud::Build(engine::Scene& scene, engine::GameObject* canvas, const json& nodes) {
  // Anything but an array creates nothing and leaves the map as it was.
  if (!nodes.is_array()) return;
  for (const json& n : nodes) {
    std::string name = Value<std::string>(n, "name", "");
    if (name.empty()) {
      engine::log::Warn("scene data: a HUD node without a name is skipped");
      continue;
    }
    std::string parentName = Value<std::string>(n, "parent", "");
    engine::GameObject* parent = canvas;
    if (!parentName.empty()) {
      // Only nodes already stored can match, so a parent listed after its child counts as unknown.
      if (engine::GameObject* p = Node(parentName))
        parent = p;
      else
        engine::log::Warn("scene data: HUD node '{}' names unknown parent '{}'; put under the canvas", name, parentName);
    }
    auto* o = scene.CreateObject(name, parent);
    auto* rect = o->AddComponent<engine::ui::RectWidget>();
    if (Value<bool>(n, "stretch", false)) {  // the whole parent, whatever its shape
      rect->anchorMin = glm::vec2(0.f);
      rect->anchorMax = glm::vec2(1.f);
    } else {
      rect->SetBox(Vec2(n, "anchor", {0.5f, 0.5f}), Vec2(n, "centre", {0, 0}), Vec2(n, "size", {100, 40}));
    }
    // The key that asks for the image also holds its colour, so a node with only a "texture" gets
    // no image.
    if (n.contains("image")) {
      auto* img = o->AddComponent<engine::ui::Image>();
      img->color = Vec4(n, "image", glm::vec4(1.f));
      img->texture = Value<std::string>(n, "texture", "");
      img->raycastTarget = Value<bool>(n, "raycast", true);
      std::string fill = Value<std::string>(n, "fill", "");
      if (fill == "horizontal") img->fillMethod = engine::ui::FillMethod::Horizontal;
      if (fill == "radial") img->fillMethod = engine::ui::FillMethod::Radial360;
    }
    std::string control = Value<std::string>(n, "control", "");
    // At most one of these matches, so a node carries one control; an unlisted name adds none and
    // is not reported.
    if (control == "joystick") o->AddComponent<engine::ui::Joystick>();
    if (control == "hold") o->AddComponent<game::ButtonHold>();
    if (control == "button") o->AddComponent<engine::ui::Button>();
    if (control == "holdbutton") o->AddComponent<game::HoldButton>();
    if (control == "slider") o->AddComponent<engine::ui::Slider>();
    if (control == "switch") o->AddComponent<game::Switch>();
    if (n.contains("text")) {
      auto* t = o->AddComponent<engine::ui::Text>();
      t->text = Value<std::string>(n, "text", "");
      t->fontSize = Value<float>(n, "fontSize", 32.f);
      t->color = Vec4(n, "color", glm::vec4(1.f));
      t->wrap = Value<bool>(n, "wrap", false);
      std::string align = Value<std::string>(n, "align", "center");
      if (align == "left") t->align = engine::ui::Align::Left;
      else if (align == "right") t->align = engine::ui::Align::Right;
      else if (align != "center") engine::log::Warn("scene data: HUD node '{}' align '{}' is not left, center or right; centred", name, align);
      t->outlineWidth = Value<float>(n, "outlineWidth", 0.f);
      t->outlineColor = Vec4(n, "outlineColor", t->outlineColor);
    }
    if (Value<bool>(n, "modal", false)) o->AddComponent<engine::ui::ModalPanel>();
    if (Value<bool>(n, "standAside", false)) o->AddComponent<engine::ui::HideWhileModal>();
    // Comes after the components, so a node that starts hidden already has all its parts.
    o->SetActive(Value<bool>(n, "active", true));
    // A repeated name replaces the earlier entry: both objects stay in the scene, but lookups and
    // later children reach only the second.
    nodes_[name] = o;
  }
}

}  // namespace scenes
