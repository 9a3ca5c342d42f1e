#pragma once
// game/fx: what the world shows when the player acts on it — the dust and rubble of a strike,
// the water of a flush. Components built by the scene; they only draw, never change the game.
//
// StrikeDust answers every strike that lands (the digger's IStrikeFx link): on a wall, grey
// dust and chips that fall to the floor below the hit; on the ground, clods thrown up and a
// puff of dirt. It throws them into the ParticleEmitter on its own object (an error line at
// creation when there is none, and strikes then show nothing). One per gameplay scene.
#include "engine/core/Component.h"
#include "engine/fx/Particles.h"
#include "game/Links.h"

namespace game {

class StrikeDust : public engine::Component, public IStrikeFx {
 public:
  // The looks of a strike, one pair (solid bits, soft dust) per surface.
  engine::fx::BurstSpec wallChips, wallDust, groundClods, groundDust;
  float floorSearch = 4.f;  // metres below a wall hit searched for the floor the chips land on

  StrikeDust();
  void OnCreate() override;
  void OnStrike(glm::vec3 at, glm::vec3 normal, StrikeSurface surface) override;
  engine::fx::ParticleEmitter* emitter() const { return emitter_; }

 private:
  engine::fx::ParticleEmitter* emitter_ = nullptr;
};

}  // namespace game
