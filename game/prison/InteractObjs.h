#pragma once
// The interaction ray: each frame a ray from the camera through the crosshair picks the usable
// object in front of the player (outlined while targeted) and sets the HUD: the collect button
// for tap objects, the hold button for hold objects, the dig or break button for ground or wall.
// Touches the camera look accepts come here too, for a tap or a hold on the object itself.
#include "engine/core/Component.h"
#include "engine/input/Touch.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "game/Links.h"
#include "game/prison/Interactable.h"
#include "game/state/Types.h"

#include <string>

namespace game {

class UIManager;

class InteractObjs : public engine::Component {
 public:
  float interactionDistance = 3;
  engine::physics::LayerMask oreLayer = engine::physics::kAllLayers;
  int interactableLayer = 6;
  engine::Link<UIManager> uiManager{this, "uiManager"};
  engine::render::Camera* mainCam = nullptr;  // scene
  Interactable* interactObjNow = nullptr;
  IBuyable* curObjBuy = nullptr;  // the target when it is an item offered for sale
  glm::vec2 touchStartPos{0.f};
  float touchStartTime = 0;
  int touchFinger = -1;                   // the finger that went down on the target, if any
  Interactable* touchTarget = nullptr;    // what it went down on

  void Start() override;
  void Update() override;

  void InteractObjNow(const engine::input::Touch& touch);
  void Interact();
  void InteractMoveObj();
  void CollectOre(ObjectType type);
  void CollectOre(int num, ObjectType type);
  void Off();
  void Buy();  // the buy panel's button: buys the item on offer

  // The use control's words: "Hold E - push the box", "E - TAKE"; without a keyboard the key
  // is left out ("Hold - push the box", "TAKE"; the font has no long dash).
  static std::string UseControlLabel(const std::string& action, bool hold, bool keys);

 private:
  std::optional<engine::physics::RaycastHit> Cast(glm::vec2 screenPoint) const;
  void DropTarget();
  void SetCrosshair(bool green);
  void ShowToolButtons(bool dig, bool brk);
  void HideUseButtons();
  void ShowLabel();
  static Interactable* UsableOf(engine::GameObject* o);
};

}  // namespace game
