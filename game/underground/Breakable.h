#pragma once
// A weak spot of the cell wall, numbered. Five pen strikes crack it ("_OcclusionStrength" of its
// material rises by 0.2 each) and then it bursts into physical pieces thrown apart by an
// explosion, which vanish 2.5 s later. A broken wall stays broken ("breaked" + number = 1).
// Breaking the wall the spawner watches switches the underground from the wall section to the
// depth layers.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "game/underground/RandomObjectSpawner.h"

#include <vector>

namespace game {

class Breakable : public engine::Component, public IBreakableState {
 public:
  std::vector<engine::physics::Rigidbody*> rbs;  // the pieces
  engine::GameObject* startObj = nullptr;        // the intact wall
  engine::GameObject* breakObj = nullptr;        // the wall in pieces
  float forceToBreak = 40;
  float radiusToBreak = 0.5f;
  float upwardModifier = 1.8f;
  engine::Material* breaking = nullptr;          // the intact wall's material: its cracks
  engine::physics::Collider* col = nullptr;      // tagged "break": the pen's ray hits it
  bool broke = false;
  int num = 1;

  void OnCreate() override;
  void Start() override;
  bool IsBroken() const override { return broke; }

  void Breaking();
  void CallBreak();

 private:
  bool StoredBroken() const;
  engine::Routine MakeBreak();
  engine::Routine DisableCol();
};

}  // namespace game
