#pragma once
// The base of everything the player uses through the interaction ray: it lights up (outline)
// while targeted, and is used by a tap, the collect button, or a hold that fills the shared ring
// until `timeHold` has passed. Subclasses give the action (Interact) and may extend On and Init.
// Disabling `col` takes the object out of targeting.
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "game/Links.h"

#include <string>

namespace game {

class Interactable : public engine::Component, public IUsable {
 public:
  bool outline = false;  // drawn while targeted; the renderer outlines objects that have it on
  bool isHold = false;
  float timeHold = 1;
  float progress = 0;
  bool isOn = false;
  bool isPressed = false;
  bool isDone = false;
  engine::physics::Collider* col = nullptr;  // the collider the ray hits
  // What using it does, as the use control says it ("push the box", "TAKE"); tap objects
  // keep it to one word in capitals, the size of their button.
  std::string useLabel;

  virtual void Init() {}
  virtual void On();
  virtual void Interact() {}
  // The label of the moment; things whose use changes with their state override it.
  virtual std::string UseLabel() const { return useLabel; }

  void SetEnable(bool on);
  void SetUsable(bool on) override { SetEnable(on); }
  bool usable() const override { return col && col->enabled(); }
  void ShowForLesson() override;
  void ShowOutLine() { outline = true; }
  void Off();
  void OnDown();
  void OnClick();
  void OnUp();

  void Start() override;
  void OnEnable() override { outline = false; }
  void Update() override;

 private:
  void SetFill(float v);
};

}  // namespace game
