#pragma once
// Internal to engine/nav: how an agent's fields map onto the crowd's parameters.
#include "engine/nav/NavAgent.h"

#include <recastnavigation/DetourCrowd.h>

namespace engine::nav {

// `avoid`: steer around what lies ahead and keep a distance from neighbours. Off for the last
// stretch of a walk: the avoidance shies from walls ahead and the separation from agents
// standing metres away, so an agent whose destination lies against a wall, or near others,
// would hover short of it for ever. The crowd's collision handling still keeps bodies apart.
inline dtCrowdAgentParams CrowdParamsFor(const NavAgent& a, bool avoid = true) {
  dtCrowdAgentParams p{};
  p.radius = a.radius > 0 ? a.radius : 0.01f;
  p.height = a.height > 0 ? a.height : 0.01f;
  p.maxAcceleration = a.acceleration > 0 ? a.acceleration : 0.f;
  p.maxSpeed = a.speed > 0 ? a.speed : 0.f;
  p.collisionQueryRange = p.radius * 12.f;
  p.pathOptimizationRange = p.radius * 30.f;
  p.separationWeight = 2.f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (avoid) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  p.userData = const_cast<NavAgent*>(&a);
  return p;
}

}  // namespace engine::nav
