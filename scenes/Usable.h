#pragma once
// Makes a prop of the cell block usable through the interaction ray.
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"

namespace scenes {

// One box collider around all of the prop's parts, on the object that will carry the
// Interactable (so it can be switched off as one) instead of a collider per part, and the
// interactable layer.
void MakeUsable(engine::GameObject& o);

// A trigger box of `size` on the interactable layer: the ray finds the thing without the body
// bumping into it.
engine::physics::BoxCollider* MakeReachable(engine::GameObject& o, glm::vec3 size, glm::vec3 center = glm::vec3(0.f));

}  // namespace scenes
