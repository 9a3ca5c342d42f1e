#pragma once
// The HUD as data: nodes in file order, each a named rectangle under the canvas or an earlier
// node, with an optional image, text and control ("button", "hold", "holdbutton", "joystick",
// "slider", "switch"). Scene builders look nodes up by name to wire them. Lengths are reference
// pixels of a 1280x720 screen (engine/ui/Ui.h scales them); a "stretch" node covers its parent. A text
// may "wrap" at its width, "align" left, center or right, and have an "outlineWidth" and
// "outlineColor"; a node marked "modal" is a panel that the lesson
// bar, the hint banners and nodes marked "standAside" (the hold ring) give way to while it is
// shown.
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>

namespace scenes {

class Hud {
 public:
  void Build(engine::Scene& scene, engine::GameObject* canvas, const nlohmann::json& nodes);

  engine::GameObject* Node(const std::string& name) const {
    auto it = nodes_.find(name);
    return it == nodes_.end() ? nullptr : it->second;
  }
  // A part of a node; a missing node is logged, since the data and the code disagree.
  template <typename T> T* Part(const std::string& name) const {
    engine::GameObject* o = Node(name);
    if (!o) {
      engine::log::Warn("gameplay scene: HUD node '{}' is missing", name);
      return nullptr;
    }
    return o->GetComponent<T>();
  }

 private:
  std::map<std::string, engine::GameObject*> nodes_;
};

}  // namespace scenes
