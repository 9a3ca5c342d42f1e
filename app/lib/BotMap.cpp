/*
 * Answers the bot's questions about space: which boxes and walls make up the cell, how a body gets
 * from one point to another, and where it can stand to use a thing. A successful Read must come
 * before the other BotMap calls, since they use the pieces it stores without checking them. Stand
 * ties the rest together: it spreads candidate spots around a point, drops those that Cost, Sees
 * or Clear refuse, and ranks the others by penalty plus the walk FindRoute measures. Positions are
 * looked up again at each question, so answers can change between frames.
 */
#include "app/lib/BotMap.h"

#include "engine/nav/NavWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Layers.h"
#include "game/npc/TriggerPrison.h"
#include "game/player/PlayerDigger.h"
#include "game/player/TunnelTriggers.h"
#include "game/prison/InteractObjs.h"
#include "game/prison/Interactable.h"
#include "game/prison/Triggers.h"
#include "game/underground/Breakable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app {
namespace {

float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Rings of candidate stands around the point: from close by out to the reach.
constexpr float kNearest = 0.55f;
constexpr float kRingStep = 0.2f;
// Spots 15 degrees apart: about 0.14 m between neighbours on the innermost ring, 0.39 m at a reach
// of 1.5 m.
constexpr int kAround = 24;
// When no stand is all a stand should be: a little farther than the reach, or with the body's
// edge over a box to keep out of (its middle never is), each costs as much as a detour.
constexpr float kStretch = 1.4f;
constexpr float kDetour = 3.f;
// What the body bumps into: everything solid but itself and the tool in its hand.
constexpr auto kSolid = engine::physics::kAllLayers & ~engine::physics::LayerBit(game::layers::kPlayer) &
                        ~engine::physics::LayerBit(game::layers::kTool);

}  // namespace

// Turns the collider's eight corners into world space and takes their extremes, so a rotated box
// yields a larger upright one: a 2 by 2 square turned 45 degrees comes out about 2.83 wide.
std::optional<Box> BoxOf(const engine::GameObject* o) {
  auto* box = o ? o->GetComponent<engine::physics::BoxCollider>() : nullptr;
  if (!box) return std::nullopt;
  glm::mat4 m = o->transform().WorldMatrix();
  glm::vec3 half = box->size() * 0.5f;
  Box b{glm::vec3(INFINITY), glm::vec3(-INFINITY)};
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick the sides: i = 5 is +x, -y, +z.
    glm::vec3 corner = box->center() + half * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.f));
    b.lo = glm::min(b.lo, w);
    b.hi = glm::max(b.hi, w);
  }
  return b;
}

// Prefers the collider's own bounds and falls back to the box computed from its size, then to the
// object's position. Null gives the world origin.
glm::vec3 AimPoint(const game::Interactable* thing) {
  if (!thing) return glm::vec3(0.f);
  if (thing->col) {
    auto b = thing->col->bounds();
    if (b.valid) return b.center();
    if (auto box = BoxOf(thing->col->gameObject())) return box->centre();
  }
  return thing->transform()->position();
}

bool ClearWay(glm::vec3 from, glm::vec3 to, float radius) {
  // Spheres a little narrower than the body (it may stand touching a wall) all along the way, at
  // the knees and at the chest; bars with gaps between them stop it as they stop the body.
  float len = Flat(from, to);
  // Samples lie at most half a radius apart, so neighbouring spheres overlap: with a radius of
  // 0.3, a 1 m way takes 7 steps and 8 samples. At least one step keeps the division below valid
  // when both ends coincide.
  int steps = std::max(1, static_cast<int>(std::ceil(len / (radius * 0.5f))));
  for (int i = 0; i <= steps; ++i) {
    glm::vec3 p = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps));
    // Both heights are measured from the start's floor, so the way is tested as if it were level.
    for (float h : {radius + 0.05f, 1.2f})
      if (!engine::physics::OverlapSphere({p.x, from.y + h, p.z}, radius * 0.9f, kSolid,
                                          engine::physics::QueryTriggers::Ignore)
               .empty())
        return false;
  }
  return true;
}

Route FindRoute(glm::vec3 from, glm::vec3 to, float radius, float nearEnough) {
  using K = Route::Kind;
  auto* nav = engine::nav::NavWorld::current();
  if (!nav) return {K::Straight, {to}, Flat(from, to)};
  const auto& mesh = nav->mesh();
  auto p = mesh.FindPath(from, to);
  // An invalid answer is treated like having no mesh: straight ahead, without asking ClearWay.
  if (p.status == engine::nav::NavPathStatus::Invalid) return {K::Straight, {to}, Flat(from, to)};
  // A path may stop short of the place. WalkTo accepts a gap of 1 m, while Stand passes 0.1
  // because the body has to reach the very spot.
  if (!p.corners.empty() && Flat(p.corners.back(), to) <= nearEnough)
    return {K::Mesh, p.corners, p.Length() + Flat(p.corners.back(), to)};
  if (ClearWay(from, to, radius)) return {K::Straight, {to}, Flat(from, to)};
  // Searched backwards, from the place to the body, so the last corner is where the mesh comes
  // closest to the body on that path. The body goes there first, and the length counts both parts.
  auto back = mesh.FindPath(to, from);
  if (!back.corners.empty() && ClearWay(from, back.corners.back(), radius))
    return {K::Via, {back.corners.back()}, Flat(from, back.corners.back()) + back.Length()};
  // A default Route is Shut, with no corners and zero length, so callers must check the kind
  // before using either.
  return {};
}

bool BotMap::Read(engine::Scene& scene, std::string& error) {
  if (scene_ == &scene) return true;
  auto* inside = scene.FindObjectOfType<game::TriggerInside>();
  if (!inside || !BoxOf(inside->gameObject())) return error = "the scene has no cell volume (TriggerInside)", false;
  auto* tunnel = scene.FindObjectOfType<game::TriggerTunnel>();
  if (!tunnel || !BoxOf(tunnel->gameObject()))
    return error = "the scene has no passage through the cell wall (TriggerTunnel)", false;
  inside_ = inside->gameObject();
  tunnel_ = tunnel->gameObject();
  walls_ = scene.FindObjectsOfType<game::Breakable>();
  // Has to precede crawlDir, which dereferences wall 1.
  if (!wall(1)) return error = "the scene has no breakable cell wall (Breakable 1)", false;
  glm::vec3 out = crawlDir();
  // crawlDir returns a unit vector or zero, so 0.5 merely tells the two apart; the negated test
  // also rejects NaN.
  if (!(glm::length(out) > 0.5f)) return error = "the cell's breakable wall stands in the cell's middle", false;

  auto* digger = game::PlayerDigger::instance;
  auto* capsule = digger ? digger->gameObject()->GetComponent<engine::physics::CharacterController>() : nullptr;
  ray_ = scene.FindObjectOfType<game::InteractObjs>();
  if (!capsule || !digger->mainCam || !ray_) return error = "the player has no capsule, camera or interaction ray", false;
  body_ = digger->gameObject();
  bodyRadius_ = capsule->radius();
  eye_ = digger->mainCam->transform();
  traders_.clear();
  for (auto* t : scene.FindObjectsOfType<game::TriggerPrison>()) traders_.push_back(t->gameObject());
  // Set last, so that a read that failed halfway is not taken for done and the next call searches
  // again.
  scene_ = &scene;
  return true;
}

Box BotMap::cell() const { return *BoxOf(inside_); }

// Starts from the volume's bottom, and keeps that point when no mesh lies within 1 m of it.
glm::vec3 BotMap::cellMiddle() const {
  Box c = cell();
  glm::vec3 m{c.centre().x, c.lo.y, c.centre().z};
  auto* nav = engine::nav::NavWorld::current();
  if (auto p = nav ? nav->mesh().FindNearestPoint(m, 1.f) : std::nullopt) return *p;
  return m;
}

glm::vec3 BotMap::crawlDir() const {
  glm::vec3 w = wall(1)->transform()->position(), c = BoxOf(inside_)->centre();
  glm::vec2 out{w.x - c.x, w.z - c.z};
  if (glm::length(out) < 1e-3f) return glm::vec3(0.f);
  out = glm::normalize(out);
  return {out.x, 0.f, out.y};
}

game::Breakable* BotMap::wall(int num) const {
  for (auto* w : walls_)
    if (w->num == num) return w;
  return nullptr;
}

// Signed: negative on the cell's side. With the wall at x = 2 and the crawl space toward +x, a
// point at x = 3.3 gives 1.3.
float BotMap::PastWall(glm::vec3 p) const {
  glm::vec3 w = wall(1)->transform()->position();
  return glm::dot(glm::vec3(p.x - w.x, 0.f, p.z - w.z), crawlDir());
}

glm::vec3 BotMap::OnCrawlLine(float along, float height) const {
  glm::vec3 p = wall(1)->transform()->position() + crawlDir() * along;
  return {p.x, height, p.z};
}

bool BotMap::InTunnel(glm::vec3 p) const { return BoxOf(tunnel_)->Holds(p); }

std::vector<Box> BotMap::traderSpots() const {
  std::vector<Box> out;
  for (auto* t : traders_)
    if (t->activeInHierarchy())
      if (auto b = BoxOf(t)) out.push_back(*b);
  return out;
}

float BotMap::eyeHeight() const { return eye_->position().y - body_->transform().position().y; }
float BotMap::bodyRadius() const { return bodyRadius_; }

// The sphere is raised 5 cm so that the floor under the feet does not count as an obstacle.
bool BotMap::Clear(glm::vec3 feet) const {
  glm::vec3 middle = feet + glm::vec3(0, bodyRadius_ + 0.05f, 0);
  return engine::physics::OverlapSphere(middle, bodyRadius_, kSolid, engine::physics::QueryTriggers::Ignore).empty();
}

// Checks from where the eye would be at that spot, using the camera's present height over the
// body.
bool BotMap::Sees(const StandFor& f, glm::vec3 feet) const {
  glm::vec3 eye = feet + glm::vec3(0, eyeHeight(), 0);
  glm::vec3 d = f.at - eye;
  float len = glm::length(d);
  if (len < 1e-3f || len > ray_->interactionDistance) return false;
  // The ray runs 0.3 m past the point, so a surface lying slightly behind it can still be hit.
  auto hit = engine::physics::Raycast(eye, d / len, len + 0.3f, ray_->oreLayer, engine::physics::QueryTriggers::Collide);
  // With no thing named, a hit in the last 5 cm still counts as seeing the point: at 1.2 m, a hit
  // at 1.16 passes and one at 1.10 does not.
  if (!f.thing) return !hit || hit->distance >= len - 0.05f;
  return hit && hit->object && hit->object->transform().IsChildOf(&f.thing->transform());
}

// Penalties add up: beyond the reach and with the body's edge over one box costs 6. Sight comes
// last, so the raycast is spent only on spots that pass the plain distance and box tests.
std::optional<float> BotMap::Cost(const StandFor& f, glm::vec3 feet) const {
  if (f.within && !f.within->Holds(feet)) return std::nullopt;
  float cost = 0;
  float far = Flat(feet, f.at);
  if (far > f.reach * kStretch) return std::nullopt;
  if (far > f.reach) cost += kDetour;
  for (const Box& b : f.avoid) {
    if (b.Holds(feet)) return std::nullopt;
    if (b.Holds(feet, bodyRadius_)) cost += kDetour;
  }
  if (!Sees(f, feet)) return std::nullopt;
  return cost;
}

// Stricter than Stand, which may return a spot carrying a penalty; such a spot is not a stand
// here.
bool BotMap::IsStand(const StandFor& f, glm::vec3 feet) const {
  auto cost = Cost(f, feet);
  return cost && *cost == 0;
}

std::optional<glm::vec3> BotMap::Stand(const StandFor& f, glm::vec3 feet, int nth, bool* shut) const {
  if (shut) *shut = false;
  auto* nav = engine::nav::NavWorld::current();
  if (!nav) return std::nullopt;
  const auto& mesh = nav->mesh();
  struct Candidate {
    glm::vec3 at;
    float cost;
  };
  std::vector<Candidate> found;
  // For a reach of 1.5 the rings run from 0.55 to 1.95 m, eight in all, within the stretched limit
  // of 2.1.
  for (float r = kNearest; r <= f.reach * kStretch + 1e-3f; r += kRingStep)
    for (int i = 0; i < kAround; ++i) {
      float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(i) / kAround;
      glm::vec3 c{f.at.x + r * std::cos(a), feet.y, f.at.z + r * std::sin(a)};
      auto onMesh = mesh.FindNearestPoint(c, 0.5f);
      // A spot the mesh moves by more than 5 cm is off the walkable floor, and keeping it would
      // pile candidates up along the mesh's edge.
      if (!onMesh || Flat(*onMesh, c) > 0.05f) continue;
      auto cost = Cost(f, *onMesh);
      if (!cost || !Clear(*onMesh)) continue;
      Route way = FindRoute(feet, *onMesh, bodyRadius_, 0.1f);
      if (way.kind == Route::Kind::Shut) {
        // Can be set even when another spot is returned, so it explains a failure only together
        // with nullopt.
        if (shut) *shut = true;
        continue;
      }
      // Penalty and walk are both in metres: a flawed spot 2 m away costs 5 and loses to a proper
      // one 4.5 m away.
      found.push_back({*onMesh, *cost + way.length});
    }
  if (found.empty()) return std::nullopt;
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
  // The next best ones are a little apart from each other, so another try is another view.
  std::vector<Candidate> apart;
  for (const auto& c : found)
    if (std::none_of(apart.begin(), apart.end(), [&](const Candidate& o) { return Flat(o.at, c.at) < 0.4f; }))
      apart.push_back(c);
  // Wraps round, so with three spots nth = 4 gives the second best. The cheapest candidate is
  // always kept above, so the divisor is not zero.
  return apart[static_cast<size_t>(nth) % apart.size()].at;
}

}  // namespace app
