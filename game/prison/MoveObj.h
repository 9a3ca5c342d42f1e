#pragma once
// The box in front of the hole in the wall: opening slides it aside (turning it by `moveTurn`
// degrees about the vertical, so it can stand along a side wall), closing puts it back, each
// over `moveDuration`. It counts as open from the end of the opening move to the end of the
// closing one; presses while it moves are ignored. Where it stands is kept under a key of our
// own from the moment it starts moving (the lesson it completes is saved then too), so the next
// start puts it back there.
#include "game/Links.h"
#include "game/prison/Interactable.h"

namespace game {

class MoveObj : public Interactable {
 public:
  static constexpr const char* kOpenKey = "uc.box.open";  // 1: pushed aside
  glm::vec3 movePos{0.f};
  float moveTurn = 0;  // degrees about the vertical when open
  float moveDuration = 1;
  glm::vec3 startPos{0.f};
  float startYaw = 0;
  bool isMoving = false;
  bool isOpen = false;
  engine::Link<ISoundFx> sound{this, "sound"};

  void Init() override;
  void Interact() override;
  std::string UseLabel() const override { return isOpen ? "push the box back" : "push the box"; }
  void Open();
  void Close();

 private:
  void MoveTo(glm::vec3 to, float yaw, bool openAtEnd);
};

}  // namespace game
