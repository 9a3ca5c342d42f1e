/*
 * Walks a character by steering its slot in Detour's crowd and copying the result back to the
 * transform. SetDestination plans a route to learn where the walk can end and gives the crowd that
 * target. PushParams passes on changed settings and the stop flag; AfterStep takes over the new
 * position, turns the body, measures the distance left and decides arrival. Attach gets the slot
 * through NavWorld::Join, and PushParams and AfterStep use world_ and index_ unchecked, so they
 * must run only while the agent is in the crowd.
 */
#include "engine/nav/NavAgent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/CrowdParams.h"
#include "engine/nav/NavWorld.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>

namespace engine::nav {

namespace {

// Closer than this to the end counts as there: the crowd eases in and never quite lands.
constexpr float kArrived = 0.05f;
constexpr int kMaxCorners = 256;

glm::vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

bool Pending(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

void NavAgent::OnEnable() { Attach(); }

// A later enable does not resume the walk: the agent stands until it is given a destination again.
void NavAgent::OnDisable() {
  if (world_) world_->Leave(this);
  world_ = nullptr;
  moving_ = arrived_ = heldStopped_ = partial_ = false;
  remaining_ = 0;
}

void NavAgent::Update() {
  if (index_ < 0) Attach();
}

// Also runs from Update while there is no slot, so an agent enabled before its mesh is baked can
// join later. warned_ keeps those retries from logging the same message every frame.
void NavAgent::Attach() {
  NavWorld* w = NavWorld::current();
  if (!w || !w->crowd() || index_ >= 0) return;
  if (w->Join(this)) {
    warned_ = false;
    return;
  }
  if (!warned_)
    log::Warn("NavAgent '{}': no navigation mesh near ({:.2f}, {:.2f}, {:.2f})", gameObject()->name,
              transform()->position().x, transform()->position().y, transform()->position().z);
  warned_ = true;
}

// Compares with the values last sent, so an edit to speed or radius reaches the crowd without a
// setter and unchanged values are not sent again.
void NavAgent::PushParams() {
  dtCrowd* crowd = world_->crowd();
  float now[4] = {speed, acceleration, radius, height};
  bool avoid = !nearEnd_;
  if (now[0] != pushed_[0] || now[1] != pushed_[1] || now[2] != pushed_[2] ||
      now[3] != pushed_[3] || avoid != pushedAvoid_) {
    dtCrowdAgentParams p = CrowdParamsFor(*this, avoid);
    crowd->updateAgentParameters(index_, &p);
    for (int i = 0; i < 4; ++i) pushed_[i] = now[i];
    pushedAvoid_ = avoid;
  }
  // A velocity request replaces the crowd's target, so it is made once on stopping, and on release
  // the destination has to be planned again.
  if (isStopped && !heldStopped_) {
    const float zero[3] = {0, 0, 0};
    crowd->requestMoveVelocity(index_, zero);
    heldStopped_ = true;
  } else if (!isStopped && heldStopped_) {
    heldStopped_ = false;
    if (moving_ && !arrived_) RequestTarget();
  }
}

void NavAgent::RequestTarget() {
  if (!world_ || index_ < 0) return;
  if (!Plan()) ResetPath();
}

void NavAgent::Warn(Said what, std::string_view text) {
  // A caller that repeats the same request every frame hears about it once.
  if (said_ == what && warnedTarget_ == destination_) return;
  said_ = what;
  warnedTarget_ = destination_;
  log::Warn("NavAgent '{}': destination ({:.2f}, {:.2f}, {:.2f}) {}", gameObject()->name,
            destination_.x, destination_.y, destination_.z, text);
}

// Searches here before asking the crowd, so the caller learns of a failure at once. A failure
// leaves the current walk untouched; both callers then end it with ResetPath.
bool NavAgent::Plan() {
  const NavMesh& mesh = world_->mesh();
  dtNavMeshQuery* q = mesh.query();
  const dtCrowdAgent* ag = world_->crowd()->getAgent(index_);
  dtPolyRef endRef = 0;
  float end[3];
  if (dtStatusFailed(q->findNearestPoly(&destination_.x, &mesh.snapExtents.x, &mesh.agentFilter(),
                                        &endRef, end)) ||
      !endRef) {
    Warn(Said::NoMesh, "has no navigation mesh near it; the agent stays where it is");
    return false;
  }
  dtPolyRef startRef = ag->corridor.getFirstPoly();
  // Scratch space kept between calls. Of the path found here just the last polygon matters, since
  // the crowd searches its own way to the target.
  static thread_local std::vector<dtPolyRef> polys(1024);
  int n = 0;
  dtStatus st = q->findPath(startRef, endRef, ag->npos, end, &mesh.agentFilter(), polys.data(), &n,
                            static_cast<int>(polys.size()));
  if (dtStatusFailed(st) || n == 0) {
    Warn(Said::NoMesh, "has no path to it; the agent stays where it is");
    return false;
  }
  partial_ = polys[n - 1] != endRef;
  if (partial_) {
    // The search ends on the reachable polygon nearest the destination: walk to its closest
    // point and arrive there like anywhere else.
    endRef = polys[n - 1];
    q->closestPointOnPoly(endRef, end, end, nullptr);
    auto tidy = [](float v) { return std::abs(v) < 0.005f ? 0.f : v; };  // no "-0.00"
    Warn(Said::Unreachable,
         fmt::format("cannot be reached; walking to the nearest reachable point ({:.2f}, {:.2f}, "
                     "{:.2f})",
                     tidy(end[0]), tidy(end[1]), tidy(end[2])));
  } else {
    said_ = Said::Nothing;
  }
  world_->crowd()->requestMoveTarget(index_, endRef, end);
  snapped_ = V(end);
  moving_ = true;
  arrived_ = false;
  nearEnd_ = false;
  heldStopped_ = false;  // the request replaced any hold; the next step holds again if stopped
  remaining_ = glm::distance(V(ag->npos), snapped_);
  return true;
}

// A partial route counts as success. A refused target also ends a walk already under way.
bool NavAgent::SetDestination(const glm::vec3& target) {
  if (!world_ || index_ < 0) {
    log::Warn("NavAgent '{}': SetDestination needs an active agent placed on a navigation mesh",
              gameObject() ? gameObject()->name : std::string("?"));
    return false;
  }
  destination_ = target;
  if (Plan()) return true;
  ResetPath();
  return false;
}

void NavAgent::ResetPath() {
  moving_ = arrived_ = partial_ = false;
  remaining_ = 0;
  if (!world_ || index_ < 0) return;
  world_->crowd()->resetMoveTarget(index_);
  SetVelocity(glm::vec3(0.f));
}

// The mesh is checked before anything changes, so when that check fails the agent stays where it
// is and keeps walking. Otherwise it gives up its slot and its walk and joins anew, with the
// position set first because Join is handed nothing but the agent.
bool NavAgent::Warp(const glm::vec3& pos) {
  NavWorld* w = world_ ? world_ : NavWorld::current();
  if (!w || !w->mesh().baked() ||
      !w->mesh().FindNearestPoint(pos, glm::length(w->mesh().snapExtents))) {
    log::Warn("NavAgent '{}': cannot warp to ({:.2f}, {:.2f}, {:.2f}): no navigation mesh there",
              gameObject()->name, pos.x, pos.y, pos.z);
    return false;
  }
  if (world_) world_->Leave(this);
  moving_ = arrived_ = heldStopped_ = partial_ = false;
  remaining_ = 0;
  transform()->SetPosition(pos);
  return w->Join(this);
}

bool NavAgent::pathPending() const {
  if (!world_ || index_ < 0 || !moving_) return false;
  return Pending(world_->crowd()->getAgent(index_)->targetState);
}

bool NavAgent::hasPath() const { return moving_ && index_ >= 0; }

NavPathStatus NavAgent::pathStatus() const {
  if (!hasPath()) return NavPathStatus::Invalid;
  const dtCrowdAgent* ag = world_->crowd()->getAgent(index_);
  if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavPathStatus::Invalid;
  // Plan moves an unreachable target onto reachable ground, so the crowd can see a complete path;
  // partial_ remembers that the real destination was out of reach.
  return partial_ || ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float NavAgent::remainingDistance() const {
  if (!hasPath()) return 0;
  if (pathPending()) return glm::distance(V(world_->crowd()->getAgent(index_)->npos), snapped_);
  return remaining_;
}

glm::vec3 NavAgent::velocity() const {
  if (!world_ || index_ < 0) return glm::vec3(0.f);
  return V(world_->crowd()->getAgent(index_)->vel);
}

void NavAgent::SetVelocity(const glm::vec3& v) {
  if (!world_ || index_ < 0) return;
  dtCrowdAgent* ag = world_->crowd()->getEditableAgent(index_);
  // Actual, avoidance-adjusted and desired velocity are set together, so nothing of the old motion
  // remains in one of them.
  for (int i = 0; i < 3; ++i) ag->vel[i] = ag->nvel[i] = ag->dvel[i] = v[i];
}

void NavAgent::AfterStep(float dt) {
  dtCrowd* crowd = world_->crowd();
  const dtCrowdAgent* ag = crowd->getAgent(index_);
  glm::vec3 pos = V(ag->npos);
  if (updatePosition) {
    transform()->SetPosition(pos);
    written_ = pos;
  }
  glm::vec3 vel = V(ag->vel);
  // Below a walking pace (a nudge from a neighbour) the agent keeps its heading.
  if (updateRotation && vel.x * vel.x + vel.z * vel.z > 0.01f) {
    glm::vec3 f = transform()->forward();
    float cur = std::atan2(f.x, f.z);
    float want = std::atan2(vel.x, vel.z);
    // Takes the short way round: from 170 to -170 degrees is +20, not -340. At an angularSpeed of
    // 120 and a step of 0.1 s the turn is then limited to 12 degrees.
    float d = std::remainder(want - cur, glm::two_pi<float>());
    float maxTurn = glm::radians(std::max(0.f, angularSpeed)) * dt;
    d = std::clamp(d, -maxTurn, maxTurn);
    transform()->SetRotation(glm::angleAxis(cur + d, glm::vec3(0, 1, 0)));
  }
  if (!moving_) return;
  // moving_ stays set after arrival, so the agent still has a path and holds its spot: with
  // stoppingDistance 0.5 and radius 0.4 it walks back once it is more than 0.9 away.
  if (arrived_) {
    remaining_ = glm::distance(pos, snapped_);
    if (remaining_ < kArrived) remaining_ = 0;
    // Pushed well away by others while waiting: walk back.
    if (remaining_ > std::max(stoppingDistance, kArrived) + radius && !isStopped) {
      arrived_ = false;
      RequestTarget();
    }
    return;
  }
  // While a path is pending or the agent is held by a velocity request, the corridor is no route
  // to the target, so the straight line serves as the estimate.
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
    remaining_ = glm::distance(pos, snapped_);
    return;
  }
  const NavMesh& mesh = world_->mesh();
  float corners[kMaxCorners * 3];
  int n = 0;
  mesh.query()->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                 ag->corridor.getPathCount(), corners, nullptr, nullptr, &n,
                                 kMaxCorners);
  // Adds up the walk along the corners: from (0,0,0) by (3,0,0) to (3,0,4) is 7, where the
  // straight line would give 5.
  float d = 0;
  glm::vec3 prev = pos;
  for (int i = 0; i < n; ++i) {
    glm::vec3 c = V(&corners[i * 3]);
    d += glm::distance(prev, c);
    prev = c;
  }
  if (n == 0) d = glm::distance(pos, snapped_);
  remaining_ = d < kArrived ? 0 : d;
  // PushParams reads this to turn avoidance off for the last stretch, which with radius 0.4 begins
  // inside 0.8.
  nearEnd_ = remaining_ < 2 * radius;  // the crowd's slow-down distance
  if (remaining_ <= stoppingDistance || remaining_ == 0) {
    // Halt here rather than coast on: the walk is over for whoever waits on it.
    arrived_ = true;
    // The request drops the crowd's target, which would otherwise set the agent walking again on
    // the next step; zeroing the velocity as well stops it without a braking distance.
    const float zero[3] = {0, 0, 0};
    crowd->requestMoveVelocity(index_, zero);
    SetVelocity(glm::vec3(0.f));
  }
}

}  // namespace engine::nav
