#pragma once
// Navigation: a mesh baked with Recast from the scene's static triangles, Detour queries on it
// (paths, nearest points, surface rays), doorways that open and close, and agents that walk it
// together (Detour's crowd: they steer around each other, keep to the mesh and stop within
// their stopping distance).
//
// Use: collect the scene's static colliders (CollectNavGeometry, leaving out the doors and
// whatever moves), bake them into the scene's NavWorld with a NavDoorVolume per doorway, add
// NavAgent components to the characters and open and close doors through NavWorld::SetDoorOpen
// as the door objects move.
// Ownership: the scene owns one NavWorld (a FrameSystem it adds to the Runtime), which owns
// the mesh, the queries and the crowd; NavAgent components join the current world when they
// are enabled and leave it when disabled, and a world that goes first leaves them standing.
// Timing: the world moves agents once per frame in the tween step, on scaled time (a paused
// game stops them); path requests complete over the next frame or few (pathPending). Door
// changes take effect for queries at once and turn the agents they concern at once.
// Not allowed: using a NavWorld off the main thread, or keeping pointers into its mesh across
// a Bake. Failures are logged and nothing throws: bad geometry leaves no mesh (Bake false), a
// query off the mesh answers NavPathStatus::Invalid, an unreachable destination is walked
// toward as far as it can be (Partial), one with no mesh near is refused (false).
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSceneGeometry.h"
#include "engine/nav/NavTypes.h"
#include "engine/nav/NavWorld.h"
