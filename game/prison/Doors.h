#pragma once
// The cell block's doors: sliding cell doors (bars that slide along their local x) and hinged
// doors (the cell-block and kitchen doors, which swing about their local z by their opening
// angle; its sign picks the side). Both move over one second; a door already where it is sent
// does nothing.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "game/Links.h"

#include <functional>

namespace game {

class SlideDoor : public engine::Component, public IDoor {
 public:
  engine::Transform* door = nullptr;  // the moving part
  float x = 0;       // local x when open
  float startX = 0;  // local x when closed
  bool isOpen = false;
  std::function<void(bool open)> onMove;  // told at each start of opening or closing

  void Start() override;
  void Open() override;
  void Close() override;

 private:
  void SlideTo(float to);
  engine::tween::TweenHandle tween_;
};

class HingeDoor : public engine::Component, public IDoor {
 public:
  engine::Transform* door = nullptr;
  float openAngle = 90.f;  // degrees about the hinge when open (from the scene data)
  std::function<void(bool open)> onMove;
  void Open() override;
  void Close() override;

 private:
  void TurnTo(float zDegrees);
  float angle_ = 0;  // where the leaf stands: the turn goes from here, the way the numbers go
  engine::tween::TweenHandle tween_;
};

}  // namespace game
