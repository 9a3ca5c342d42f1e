#pragma once
// Makes a prop of the cell block usable through the interaction ray.
#include "engine/core/GameObject.h"

namespace scenes {

// One box collider around all of the prop's parts, on the object that will carry the
// Interactable (so it can be switched off as one) instead of a collider per part, and the
// interactable layer.
void MakeUsable(engine::GameObject& o);

}  // namespace scenes
