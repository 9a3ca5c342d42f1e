#pragma once
// Navigation: a mesh baked with Recast from the scene's static triangles, Detour queries on it
// (paths, nearest points, surface rays), and agents that walk it together (Detour's crowd:
// they steer around each other, keep to the mesh and stop within their stopping distance).
//
// Ownership: the scene owns one NavWorld (a FrameSystem it adds to the Runtime), which owns
// the mesh, the queries and the crowd; NavAgent components join the current world when they
// are enabled and leave it when disabled, and a world that goes first leaves them standing.
// Timing: the world moves agents once per frame in the tween step, on scaled time (a paused
// game stops them); path requests complete over the next frame or few (pathPending).
// Not allowed: using a NavWorld off the main thread, or keeping pointers into its mesh across
// a Bake. Failures (bad geometry, a point off the mesh, an unreachable destination) are logged
// and answered with false or NavPathStatus::Invalid; nothing throws.
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavTypes.h"
#include "engine/nav/NavWorld.h"
