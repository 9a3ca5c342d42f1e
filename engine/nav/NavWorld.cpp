/*
 * Keeps a Detour crowd in step with a baked mesh and with the transforms of its agents. The Tweens
 * phase runs Step, which replans for changed doors, rejoins agents moved from outside, updates the
 * crowd and lets the joined agents take up the result. Join and Leave pair an agent's index_ with
 * its place in agents_, and a bake takes the joined agents through both because it replaces the
 * crowd those indices refer to.
 */
#include "engine/nav/NavWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/CrowdParams.h"
#include "engine/nav/NavAgent.h"

#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>

namespace engine::nav {

void NavWorld::CrowdDeleter::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

// previous_ is read from current_ before the body replaces it, so a world built while another is
// current can hand the role back when destroyed.
NavWorld::NavWorld(NavWorldSettings settings) : previous_(current_), settings_(settings) {
  current_ = this;
}

NavWorld::~NavWorld() {
  // Joined agents may outlive the world: clearing both fields leaves them no pointer to it and no
  // index into its crowd.
  for (NavAgent* a : agents_) {
    a->world_ = nullptr;
    a->index_ = -1;
  }
  agents_.clear();
  crowd_.reset();
  if (current_ == this) current_ = previous_;
}

void NavWorld::OnPhase(FramePhase p, Runtime& rt) {
  if (p == FramePhase::Tweens) Step(rt.time.deltaTime);
}

void NavWorld::ResetCrowd() {
  crowd_.reset();
  if (!mesh_.baked()) return;
  crowd_.reset(dtAllocCrowd());
  if (!crowd_ || !crowd_->init(std::max(1, settings_.maxAgents),
                               std::max(0.1f, settings_.maxAgentRadius), mesh_.detourMesh())) {
    log::Warn("nav: the crowd could not start; agents will not move");
    crowd_.reset();
    return;
  }
  dtObstacleAvoidanceParams oa = *crowd_->getObstacleAvoidanceParams(0);
  oa.velBias = 0.5f;
  oa.adaptiveDivs = 5;
  oa.adaptiveRings = 2;
  oa.adaptiveDepth = 2;
  crowd_->setObstacleAvoidanceParams(0, &oa);
  // The crowd plans with its own filter: it must shut closed doors out like the mesh's queries.
  *crowd_->getEditableFilter(0) = mesh_.agentFilter();
}

bool NavWorld::Bake(std::span<const glm::vec3> vertices, std::span<const int> indices,
                    const NavBakeSettings& settings) {
  // A copy, since Leave erases from agents_ and Join appends to it.
  std::vector<NavAgent*> was = agents_;
  for (NavAgent* a : was) Leave(a);
  bool ok = mesh_.Bake(vertices, indices, settings);
  ResetCrowd();
  for (NavAgent* a : was) {
    a->world_ = this;
    if (Join(a) && a->moving_) a->RequestTarget();
  }
  doorsSeen_ = mesh_.doorVersion();
  return ok;
}

bool NavWorld::SetDoorOpen(int door, bool open) {
  if (!mesh_.SetDoorOpen(door, open)) return false;
  if (mesh_.doorVersion() != doorsSeen_) DoorsChanged();
  return true;
}

void NavWorld::DoorsChanged() {
  doorsSeen_ = mesh_.doorVersion();
  if (!crowd_) return;
  const dtNavMesh* nav = mesh_.detourMesh();
  const dtQueryFilter& f = mesh_.agentFilter();
  // Applies the agent filter's flag test to one polygon: some included flag set and no excluded
  // one.
  auto passable = [&](dtPolyRef ref) {
    unsigned short flags = 0;
    return dtStatusSucceed(nav->getPolyFlags(ref, &flags)) &&
           (flags & f.getIncludeFlags()) != 0 && (flags & f.getExcludeFlags()) == 0;
  };
  std::vector<NavAgent*> list = agents_;
  for (NavAgent* a : list) {
    if (a->index_ < 0 || !a->moving_) continue;
    const dtCrowdAgent* ag = crowd_->getAgent(a->index_);
    bool replan = a->partial_;  // an opened door may now reach the destination
    // An arrived agent has no way left to be cut, so only a partial path makes it plan again.
    if (!a->arrived_) {
      replan |= ag->targetState != DT_CROWDAGENT_TARGET_VALID;  // planned before the change
      const dtPolyRef* path = ag->corridor.getPath();
      for (int i = 0; i < ag->corridor.getPathCount() && !replan; ++i) replan = !passable(path[i]);
    }
    if (replan) a->RequestTarget();
  }
}

bool NavWorld::Join(NavAgent* a) {
  if (!crowd_) return false;
  glm::vec3 at = a->transform()->position();
  auto* q = mesh_.query();
  dtPolyRef ref = 0;
  float snapped[3];
  // The search can succeed with a zero ref when no polygon lies within snapExtents, so both are
  // checked.
  if (dtStatusFailed(
          q->findNearestPoly(&at.x, &mesh_.snapExtents.x, &mesh_.filter(), &ref, snapped)) ||
      !ref)
    return false;
  dtCrowdAgentParams p = CrowdParamsFor(*a);
  int idx = crowd_->addAgent(snapped, &p);
  if (idx < 0) {
    log::Warn("nav: the crowd is full ({} agents); '{}' does not walk", settings_.maxAgents,
              a->gameObject()->name);
    return false;
  }
  a->world_ = this;
  a->index_ = idx;
  a->pushed_[0] = a->speed;
  a->pushed_[1] = a->acceleration;
  a->pushed_[2] = a->radius;
  a->pushed_[3] = a->height;
  a->pushedAvoid_ = true;
  a->nearEnd_ = false;
  // Step compares the transform with this to detect a move made from outside.
  a->written_ = glm::vec3(snapped[0], snapped[1], snapped[2]);
  if (a->updatePosition) a->transform()->SetPosition(a->written_);
  agents_.push_back(a);
  return true;
}

void NavWorld::Leave(NavAgent* a) {
  if (a->index_ >= 0 && crowd_) crowd_->removeAgent(a->index_);
  a->index_ = -1;
  std::erase(agents_, a);
}

void NavWorld::Step(float dt) {
  // Written as !(dt > 0) so that a NaN is refused along with zero and negative steps.
  if (!crowd_ || !(dt > 0)) return;
  if (mesh_.doorVersion() != doorsSeen_) DoorsChanged();
  // Copy: a warp below leaves and rejoins, which reorders the list.
  std::vector<NavAgent*> list = agents_;
  for (NavAgent* a : list) {
    if (a->index_ < 0) continue;
    glm::vec3 now = a->transform()->position();
    // More than 1 mm off on some axis counts as a warp: from x = 2.000, 2.0005 stays joined, while
    // 2.002 leaves and rejoins at the new spot.
    if (a->updatePosition &&
        glm::any(glm::greaterThan(glm::abs(now - a->written_), glm::vec3(1e-3f)))) {
      bool walking = a->moving_ && !a->arrived_;
      Leave(a);
      if (Join(a) && walking) a->RequestTarget();
      if (a->index_ < 0) continue;
    }
    a->PushParams();
  }
  crowd_->update(dt, nullptr);
  for (NavAgent* a : agents_) a->AfterStep(dt);
}

}  // namespace engine::nav
