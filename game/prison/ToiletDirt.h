#pragma once
// The cell's toilet, where the dirt of each dig stroke goes. The mound rises a step every five
// units (up to 25); a flush takes five away. The guard finds the cell safe only with no dirt.
// Before the tenth lesson the toilet cannot be targeted at all.
#include "engine/core/GameObject.h"
#include "game/Links.h"
#include "game/prison/Interactable.h"

namespace game {

class ToiletDirt : public Interactable {
 public:
  ToiletDirt() { useLabel = "flush the toilet"; }
  engine::Transform* dirt = nullptr;      // the mound
  engine::GameObject* particle = nullptr;  // the flush effect
  int count = 0;
  engine::Link<ISoundFx> sound{this, "sound"};

  void Init() override;
  void Interact() override { ClearDirt(); }
  void SetHeightDirt();
  void ClearDirt();
  bool IsSafe() const { return count <= 0; }
  void ClearAll();
};

}  // namespace game
