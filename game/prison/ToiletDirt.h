#pragma once
// The cell's toilet, where the dirt of each dig stroke goes. The mound rises a step every five
// units (up to 25); a flush takes five away. The guard finds the cell safe only with no dirt.
// Before the tenth lesson the toilet cannot be targeted at all. The dirt in it is kept under a
// key of our own, so the next start shows the same mound (and the flushing lesson has it).
#include "engine/core/GameObject.h"
#include "game/Links.h"
#include "game/prison/Interactable.h"

namespace game {

class ToiletDirt : public Interactable {
 public:
  ToiletDirt() { useLabel = "flush the toilet"; }
  engine::Transform* dirt = nullptr;      // the mound
  engine::GameObject* particle = nullptr;  // the flush effect
  static constexpr const char* kDirtKey = "uc.toilet.dirt";
  static constexpr int kMaxDirt = 25;
  int count = 0;
  engine::Link<ISoundFx> sound{this, "sound"};

  void Init() override;
  void Interact() override { ClearDirt(); }
  void SetHeightDirt();
  void ClearDirt();
  bool IsSafe() const { return count <= 0; }
  void ClearAll();

 private:
  void ShowMound();
  void SaveCount();
};

}  // namespace game
