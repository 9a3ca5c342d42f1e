#pragma once
// Finding HUD controls by object name, for scripts, keyboard bindings and tools: a control is
// an element under a Canvas that has a pointer handler (a button, slider, joystick, switch...).
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

// The control of that name in `scene`, preferring one active in the hierarchy; null if none.
GameObject* FindControl(const Scene& scene, std::string_view name);
// Names of every control in `scene`, in creation order, each once.
std::vector<std::string> ListControls(const Scene& scene);
// True when a finger at the control's centre would reach it (active, not covered).
bool IsControlReachable(GameObject& control);

}  // namespace engine::ui
