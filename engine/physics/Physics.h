#pragma once
// engine/physics: colliders (box, sphere, capsule, triangle mesh), trigger volumes, rigid
// bodies, a character controller, and ray and sphere queries with layer masks, on Bullet.
//
// Ownership: PhysicsWorld (a FrameSystem, created and added to the Runtime by whoever runs
// the frame) owns the Bullet world, broadphase and solver. Each component owns its own Bullet
// pieces: a Collider its shape and collision object, a Rigidbody its body, a MeshCollider its
// triangles and their tree. Components join PhysicsWorld::current() when enabled and leave
// when disabled or destroyed; the world releases the ones still in it when it goes.
// Callbacks: OnTriggerEnter / OnTriggerExit right after each fixed step (see PhysicsWorld.h).
// Not allowed: Bullet types in game code (they stay inside this module), two worlds stepping
// the same scene, calling into physics from another thread.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
