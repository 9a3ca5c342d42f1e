/*
 * Turns a strike into two particle bursts, one of solid bits and one of soft dust. The constructor
 * fills in the four looks, OnCreate finds the emitter on the same object, and OnStrike picks the
 * pair for the surface. Wall chips also get a landing depth measured for each hit.
 */
#include "game/fx/StrikeDust.h"

#include "engine/core/GameObject.h"
#include "engine/core/LinkTarget.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

UC_LINK_TARGET(game::StrikeDust)

namespace game {

StrikeDust::StrikeDust() {
  wallChips.count = 10;
  wallChips.colorA = {0.66f, 0.64f, 0.60f, 1.f};
  wallChips.colorB = {0.50f, 0.40f, 0.33f, 1.f};
  wallChips.speedMin = 1.f, wallChips.speedMax = 2.6f;
  wallChips.spread = 0.75f;
  wallChips.lifeMin = 1.f, wallChips.lifeMax = 1.6f;
  wallChips.sizeMin = 0.022f, wallChips.sizeMax = 0.05f;
  wallChips.drag = 0.4f;

  wallDust.count = 9;
  wallDust.soft = true;
  wallDust.colorA = {0.80f, 0.78f, 0.74f, 0.6f};
  wallDust.colorB = {0.68f, 0.66f, 0.62f, 0.45f};
  wallDust.speedMin = 0.2f, wallDust.speedMax = 0.8f;
  wallDust.spread = 0.95f;
  wallDust.lifeMin = 0.9f, wallDust.lifeMax = 1.6f;
  wallDust.sizeMin = 0.08f, wallDust.sizeMax = 0.16f;
  wallDust.grow = 0.3f;
  wallDust.gravity = 0.35f;
  wallDust.drag = 2.5f;

  // Starts as a copy, so whatever is not set again below, such as the drag of 0.4, comes from
  // wallChips. The wall values therefore have to be complete before this line.
  groundClods = wallChips;
  groundClods.count = 12;
  groundClods.colorA = {0.24f, 0.16f, 0.10f, 1.f};
  groundClods.colorB = {0.36f, 0.26f, 0.16f, 1.f};
  groundClods.speedMin = 1.2f, groundClods.speedMax = 2.8f;
  groundClods.spread = 0.55f;
  groundClods.lifeMin = 0.8f, groundClods.lifeMax = 1.3f;
  groundClods.sizeMin = 0.02f, groundClods.sizeMax = 0.05f;
  // Clods come to rest at the height of the hit, which is the ground itself. wallChips gets no
  // value here because OnStrike works it out for each hit.
  groundClods.restBelow = 0.f;

  // Keeps the softness, speed, size and gravity of wallDust; only the count and colours differ.
  groundDust = wallDust;
  groundDust.count = 6;
  groundDust.colorA = {0.46f, 0.36f, 0.26f, 0.55f};
  groundDust.colorB = {0.38f, 0.30f, 0.22f, 0.4f};
}

void StrikeDust::OnCreate() {
  emitter_ = gameObject()->GetComponent<engine::fx::ParticleEmitter>();
  if (!emitter_) engine::log::Error("StrikeDust on '{}' has no ParticleEmitter beside it; strikes raise no dust", gameObject()->name);
}

void StrikeDust::OnStrike(glm::vec3 at, glm::vec3 normal, StrikeSurface surface) {
  if (!emitter_) return;
  if (surface == StrikeSurface::ground) {
    emitter_->Burst(groundClods, at, normal);
    emitter_->Burst(groundDust, at, normal);
    return;
  }
  // The chips fall to the floor under the hit (one ray a strike), or a metre down without one.
  engine::fx::BurstSpec chips = wallChips;
  // Starts 5 cm out from the wall so that the downward ray does not begin on the surface that was
  // hit.
  glm::vec3 from = at + normal * 0.05f;
  auto floor = engine::physics::Raycast(from, {0, -1, 0}, floorSearch, engine::physics::kAllLayers,
                                        engine::physics::QueryTriggers::Ignore);
  // Written to the local copy, which leaves wallChips as configured. A floor found 1.2 m down
  // gives 1.195.
  chips.restBelow = floor ? floor->distance - 0.005f : 1.f;
  emitter_->Burst(chips, at, normal);
  emitter_->Burst(wallDust, at, normal);
}

}  // namespace game
