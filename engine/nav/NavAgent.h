#pragma once
// A character that walks the navigation mesh: give it a destination and it finds the way,
// steers along it (around other agents too), keeps to the mesh, turns toward where it goes
// and stops within `stoppingDistance`. It writes its object's position (and yaw) each frame
// while `updatePosition` (`updateRotation`) hold; moving the object by hand warps the agent.
// It joins NavWorld::current() when enabled and leaves it when disabled. On the last stretch
// of a walk (within twice its radius of the end) it heads straight in, no longer shying from
// walls ahead or from neighbours, so destinations against a wall or beside others standing
// are reached; bodies still do not overlap. A door that closes across its way, or opens onto
// a destination it could not reach, makes it plan again (see NavWorld::SetDoorOpen).
#include "engine/core/Component.h"
#include "engine/nav/NavTypes.h"

#include <glm/vec3.hpp>

#include <string_view>

namespace engine::nav {

class NavWorld;

class NavAgent : public Component {
 public:
  // Read every frame; changes take effect on the next step.
  float speed = 3.5f;          // m/s
  float acceleration = 8.f;    // m/s²
  float angularSpeed = 120.f;  // deg/s of turning toward the travel direction
  float stoppingDistance = 0;  // m: the agent halts this close to the destination
  float radius = 0.4f;
  float height = 1.8f;
  bool updatePosition = true;
  bool updateRotation = true;
  bool isStopped = false;  // holds still, keeping the path; clearing it walks on

  // Starts a walk to the closest mesh point to `target` and returns true. A target that cannot
  // be reached (on a part of the mesh not joined to the agent's: a closed room, behind a closed
  // door) still starts a walk, to the reachable point nearest it: pathStatus() is Partial, one
  // warning names the object and the target, and arriving there reads like any arrival
  // (!pathPending() && remainingDistance() <= stoppingDistance). With no mesh near `target`
  // the agent warns once and stands: no path, pathPending() false, remainingDistance() 0, and
  // false is returned. An agent not on a mesh returns false and does nothing.
  // The same unreachable target asked for again (every frame, say) is not warned about again.
  bool SetDestination(const glm::vec3& target);
  // Ends the walk at once: no path, no velocity.
  void ResetPath();
  // Puts the agent at the mesh point nearest `pos` and ends its walk; false (and no move)
  // when no mesh is near.
  bool Warp(const glm::vec3& pos);

  glm::vec3 destination() const { return destination_; }
  // A path is being computed: remainingDistance is then only the straight distance left.
  bool pathPending() const;
  bool hasPath() const;
  // Invalid without a path; Partial while walking to (or standing at) the nearest reachable
  // point short of an unreachable destination.
  NavPathStatus pathStatus() const;
  // Along the path to the destination; 0 without a path (and once within 5 cm of the end).
  float remainingDistance() const;
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  bool isOnNavMesh() const { return index_ >= 0; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  friend class NavWorld;
  void Attach();
  void AfterStep(float dt);  // called by the world once the crowd has moved
  void PushParams();
  // Plans the way to destination_ again (after a warp, a re-bake, a door); ends the walk
  // when there is none.
  void RequestTarget();
  // Finds the way from where the agent stands to destination_ (or the nearest reachable point)
  // and hands it to the crowd; false, with a warning, when there is no mesh near it.
  bool Plan();
  enum class Said { Nothing, NoMesh, Unreachable };  // about warnedTarget_
  void Warn(Said what, std::string_view text);

  NavWorld* world_ = nullptr;
  int index_ = -1;  // in the world's crowd
  glm::vec3 destination_{0.f};
  glm::vec3 snapped_{0.f};
  glm::vec3 written_{0.f};  // the position last written to the transform
  bool moving_ = false;     // a walk is under way (it may be held by stoppingDistance)
  bool arrived_ = false;    // held within stoppingDistance
  bool heldStopped_ = false;
  bool nearEnd_ = false;  // on the last stretch: steered straight in, see CrowdParamsFor
  bool pushedAvoid_ = true;
  bool partial_ = false;  // walking to the nearest reachable point, not to the destination
  bool warned_ = false;   // off-mesh already reported
  Said said_ = Said::Nothing;
  glm::vec3 warnedTarget_{0.f};
  float remaining_ = 0;
  float pushed_[4] = {-1, -1, -1, -1};  // speed, acceleration, radius, height sent to the crowd
};

}  // namespace engine::nav
