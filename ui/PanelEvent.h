#pragma once
// A two-part HUD panel (a main part and an optional add-on part, e.g. the event countdown with
// its "add time" button). Each part slides in when its "On" state turns true and out when it
// turns false; the slide itself is the panel's animation, the states are what code sets.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class PanelEvent : public engine::Component {
 public:
  engine::GameObject* panelMain = nullptr;
  engine::GameObject* panelAdd = nullptr;  // optional

  void ShowMain();
  void HideMain();
  void ShowAdd();
  void HideAdd();

  bool mainOn() const { return mainOn_; }
  bool addOn() const { return addOn_; }

 private:
  void Apply();
  bool mainOn_ = false;
  bool addOn_ = false;
};

}  // namespace game
