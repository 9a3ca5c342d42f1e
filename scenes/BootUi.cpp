/*
 * Sets up the camera, canvas and nodes of a start-up screen, then connects its buttons. Call
 * BuildBootScreen first: it fills the Hud in which WireBootActions looks up each button by node
 * name, so give both the same screen data.
 */
#include "scenes/BootUi.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Ui.h"
#include "scenes/SceneData.h"

namespace scenes {

using nlohmann::json;

json LoadBootData() { return LoadData("boot.json"); }

engine::GameObject* BuildBootScreen(engine::Scene& scene, const json& screen, Hud& hud) {
  // Clearing this shared setting also lets BuildCellBlock create a sky of its own later, as it
  // does so only when none is set.
  engine::RenderSettings::skybox = nullptr;
  auto* camObj = scene.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->AddComponent<engine::render::Camera>();
  cam->backgroundColor = Vec4(screen, "background", glm::vec4(0.05f, 0.05f, 0.07f, 1.f));

  auto* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  canvas->AddComponent<engine::ui::EventSystem>();
  // value() throws on JSON that is not an object, hence the test; such a screen passes an empty
  // node list.
  hud.Build(scene, canvas, screen.is_object() ? screen.value("ui", json::array()) : json::array());
  return canvas;
}

void WireBootActions(const json& screen, const Hud& hud, const BootActions& actions) {
  if (!screen.is_object()) return;
  for (const json& n : screen.value("ui", json::array())) {
    std::string action = Value<std::string>(n, "action", "");
    if (action.empty()) continue;
    std::string name = Value<std::string>(n, "name", "");
    auto it = actions.find(action);
    auto* button = hud.Part<engine::ui::Button>(name);
    // A bad node is logged and passed over, and the rest are still wired.
    if (it == actions.end() || !button) {
      engine::log::Error("boot screen: node '{}' names action '{}' that {}", name, action,
                         it == actions.end() ? "this screen does not have" : "needs a button");
      continue;
    }
    button->onClick.AddListener(it->second);
  }
}

}  // namespace scenes
