#pragma once
// Gives every drawn static piece under `root` a collider of its own triangles, so the player
// walks the same geometry he sees. Pieces that already have a collider, and pieces without a
// mesh, are left as they are.
#include "engine/core/GameObject.h"

namespace scenes {

// Returns how many colliders were added.
int AddStaticColliders(engine::GameObject& root);

}  // namespace scenes
