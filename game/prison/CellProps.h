#pragma once
// The small props of the cell block: the bed that hides the tool, the cell door to knock on,
// the ladder, and the screen-side helpers (the pitch marker, a spinning pickup).
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "game/prison/Doors.h"
#include "game/prison/Interactable.h"

#include <functional>

namespace game {

class HideBed : public Interactable {
 public:
  engine::Transform* posHide = nullptr;  // where the tool lies while hidden
  bool isHiding = false;
  engine::Link<IToolHolder> digger{this, "digger"};
  engine::Link<ISoundFx> sound{this, "sound"};

  void On() override;
  void Interact() override;
  std::string UseLabel() const override;
  void HideFirst() { Hide(); }
  void OnBuy() { Hide(); }

 private:
  void Hide();
};

class KnockDoor : public Interactable {
 public:
  SlideDoor* door = nullptr;
  engine::Link<ISoundFx> sound{this, "sound"};
  std::function<void()> callGuardCheck;  // the guard comes to check the cell now
  KnockDoor() { useLabel = "knock for the guard"; }
  void Interact() override;
};

class Ladder : public Interactable {
 public:
  std::function<void()> bustOutside;  // the player is busted, reason `outside`
  Ladder() { useLabel = "climb the ladder"; }
  void Interact() override;
};

// Places a marker between two screen points by the view's pitch (-90 at the start, 90 at the end).
class AngleLook : public engine::Component {
 public:
  engine::ui::RectWidget* startPoint = nullptr;
  engine::ui::RectWidget* endPoint = nullptr;
  engine::ui::RectWidget* movingObject = nullptr;
  void MoveObjectByAngle(float angle);
};

// Spins an object about its vertical axis and bobs it along its local z.
class Rotate : public engine::Component {
 public:
  glm::vec3 angle{0.f};
  glm::vec3 startPos{0.f};
  float rotateSpeed = 100;
  float floatAmplitude = 0.5f;
  float floatFrequency = 1;
  void Start() override;
  void Update() override;
};

}  // namespace game
