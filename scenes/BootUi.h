#pragma once
// What the three start-up scenes (splash, loading, main menu) share: a camera that only clears
// to the data's "background" colour (no sky: a material of a scene gone must not be drawn), a
// canvas with its event system, and the screen's nodes from assets/data/boot.json in the HUD's
// node format (scenes/Hud.h). A node may name an "action": the builder's table maps it to a
// call, wired to the node's button; an action the table lacks is logged.
#include "engine/core/Scene.h"
#include "scenes/Hud.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>

namespace scenes {

using BootActions = std::map<std::string, std::function<void()>>;

// Builds the camera, the canvas and the nodes of `screen` ("background", "ui"); returns the canvas.
engine::GameObject* BuildBootScreen(engine::Scene& scene, const nlohmann::json& screen, Hud& hud);
// Wires each node's "action" of `screen`'s "ui" to `actions`.
void WireBootActions(const nlohmann::json& screen, const Hud& hud, const BootActions& actions);
// The boot data (assets/data/boot.json), read once per scene load.
nlohmann::json LoadBootData();

}  // namespace scenes
