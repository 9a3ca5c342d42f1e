#pragma once
// The object layers of the game (GameObject::layer) and the masks its rays use.
#include "engine/physics/PhysicsTypes.h"

namespace game::layers {

inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kInteractable = 6;  // usable objects: the interaction ray targets them
inline constexpr int kTool = 7;          // the tool models held in view
inline constexpr int kPlayer = 8;        // the player's own capsule

// What the crosshair and interaction rays may hit: everything but the player and his tools.
inline constexpr engine::physics::LayerMask kRayMask =
    engine::physics::kAllLayers & ~engine::physics::LayerBit(kPlayer) & ~engine::physics::LayerBit(kTool) &
    ~engine::physics::LayerBit(kIgnoreRaycast);

}  // namespace game::layers
