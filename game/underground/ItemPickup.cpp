#include "game/underground/ItemPickup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Format.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"

#include <fmt/format.h>

#include <cmath>

namespace game {

std::string ItemPickSetup::KeyFor(glm::vec3 p) {
  auto r = [](float v) { return static_cast<long long>(engine::fmt2::RoundHalfEven(v)); };  // -0 reads as 0
  return fmt::format("Ore_{}_{}_{}", r(p.x), r(p.y), r(p.z));
}

void ItemPickSetup::OnCreate() { oreID = KeyFor(transform()->position()); }

void ItemPickSetup::Start() {
  if (IsCollected()) gameObject()->SetActive(false);
}

void ItemPickSetup::Collected() {
  engine::Prefs().SetInt(oreID, 1);
  engine::Prefs().Flush();
}

bool ItemPickSetup::IsCollected() const { return engine::Prefs().HasKey(oreID); }

void ItemPickup::Start() {
  isChecking = false;
  if (rb) {
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    // Off while frozen: an enabled body counts as moving, and every moving trigger (its own
    // reach box) is tested against the whole level at every physics step.
    rb->SetEnabled(false);
  }
  if (boxCollider) boxCollider->SetEnabled(false);
  initialPosition = transform()->position();
  if (!_cam && engine::render::Camera::main) _cam = engine::render::Camera::main->transform();
}

void ItemPickup::Update() {
  if (hasBeenActivated) {
    if (rb && rb->enabled() && !rb->isKinematic() && rb->IsSleeping()) rb->SetEnabled(false);  // come to rest
    return;
  }
  const double now = time().time;
  if (now < nextCheckTime) return;
  nextCheckTime = now + checkInterval;
  CheckVisible();
}

void ItemPickup::CheckVisible() {
  if (!_cam && engine::render::Camera::main) _cam = engine::render::Camera::main->transform();
  if (!_cam) return;
  isChecking = true;
  glm::vec3 from = _cam->position(), to = transform()->position();
  glm::vec3 d = to - from;
  float dist = glm::length(d);
  if (dist > 1e-4f &&
      engine::physics::Raycast(from, d / dist, dist, beachLayerMask, engine::physics::QueryTriggers::Ignore))
    return;  // ground (or a wall) between the eye and the ore: still buried
  for (engine::physics::Collider* c :
       engine::physics::OverlapSphere(to, radiusCheck, beachLayerMask, engine::physics::QueryTriggers::Ignore))
    if (c->gameObject()->tag == "Beach") return;  // still held by the ground around it
  Activate();
}

void ItemPickup::Activate() {
  if (rb) {
    rb->SetEnabled(true);
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
  }
  if (boxCollider) boxCollider->SetEnabled(true);
  hasBeenActivated = true;
  isChecking = false;
}

void ItemPickup::CollectOre() {
  if (setup) setup->Collected();
}

}  // namespace game
