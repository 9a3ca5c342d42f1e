/*
 * Keeps one current target, interactObjNow, in step with what lies under the crosshair, and lets
 * the HUD buttons and screen touches act on it. Update finds the target and sets up the controls
 * when it changes; the collect button, the hold button's callback and InteractObjNow then use it.
 * DropTarget is the common way to let go of a target, so its outline, pending touch and sale offer
 * end together. Start has to run first, as it fills in a missing camera or UI manager and connects
 * the collect button.
 */
#include "game/prison/InteractObjs.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/prison/MoveObj.h"
#include "ui/UIManager.h"
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::InteractObjs)

namespace game {

using engine::input::Touch;
using engine::input::TouchPhase;

namespace {
void Show(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
}  // namespace

void InteractObjs::Start() {
  if (!uiManager) uiManager = UIManager::instance;
  if (!mainCam) mainCam = engine::render::Camera::main;
  if (uiManager && uiManager->collectButton)
    uiManager->collectButton->onClick.AddListener([this] { Interact(); });
  else
    engine::log::Warn("No interact button assigned!");
  if (uiManager && (!uiManager->openText || !uiManager->collectText))
    engine::log::Warn("interaction: the use controls have no label text; they will not say what they do");
}

// Shared by the crosshair and by touches. Without a camera it returns no hit, which Update handles
// just like looking at nothing.
std::optional<engine::physics::RaycastHit> InteractObjs::Cast(glm::vec2 screenPoint) const {
  if (!mainCam) return std::nullopt;
  engine::render::Ray ray = mainCam->ScreenPointToRay(screenPoint);
  // Pickups are trigger volumes (they must not block the body); the volumes that only sense
  // the player sit on a layer the mask leaves out.
  return engine::physics::Raycast(ray.origin, ray.direction, interactionDistance, oreLayer,
                                  engine::physics::QueryTriggers::Collide);
}

void InteractObjs::SetCrosshair(bool green) {
  if (!uiManager || !uiManager->cross) return;
  if (auto* img = uiManager->cross->GetComponent<engine::ui::Image>())
    img->color = green ? glm::vec4(0, 1, 0, 1) : glm::vec4(1, 0, 0, 1);
}

void InteractObjs::ShowToolButtons(bool dig, bool brk) {
  if (!uiManager) return;
  Show(uiManager->digButton, dig);
  Show(uiManager->breakButton, brk);
}

void InteractObjs::HideUseButtons() {
  if (!uiManager) return;
  Show(uiManager->openButton, false);
  Show(uiManager->collectButton, false);
}

Interactable* InteractObjs::UsableOf(engine::GameObject* o) {
  // A prop's collider may sit on one of its parts: the usable thing is the nearest up the tree.
  Interactable* target = nullptr;
  for (; o && !target; o = o->parent()) target = o->GetComponent<Interactable>();
  return target;
}

// An empty action falls back to a general word: a hold with a keyboard reads "Hold E - use", a tap
// without one reads "USE".
std::string InteractObjs::UseControlLabel(const std::string& action, bool hold, bool keys) {
  std::string what = action.empty() ? (hold ? "use" : "USE") : action;
  if (hold) return std::string(keys ? "Hold E - " : "Hold - ") + what;
  return keys ? "E - " + what : what;
}

void InteractObjs::ShowLabel() {
  if (!interactObjNow || !uiManager) return;
  bool hold = interactObjNow->isHold;
  engine::ui::Text* text = hold ? uiManager->openText : uiManager->collectText;
  if (!text) return;
  auto* input = engine::input::Input::current();
  std::string label = UseControlLabel(interactObjNow->UseLabel(), hold, input && input->keyboardSeen());
  // Update calls this on each frame the target stays the same, so the text is written only when
  // the words differ.
  if (text->text != label) text->text = label;
}

// Off() has to come before the pointer is cleared, since it removes the outline and cancels a
// running hold. Clearing touchTarget means a finger still down can no longer tap this object, even
// if the crosshair comes back to it before the finger lifts.
void InteractObjs::DropTarget() {
  if (interactObjNow) interactObjNow->Off();
  interactObjNow = nullptr;
  touchTarget = nullptr;
  curObjBuy = nullptr;
}

void InteractObjs::Update() {
  glm::vec2 cross{640.f, 360.f};
  if (uiManager && uiManager->crosshairUI) cross = uiManager->crosshairUI->ScreenRect().center();
  auto hit = Cast(cross);
  if (!hit || !hit->object) {
    DropTarget();
    if (uiManager) uiManager->HideBuy();
    HideUseButtons();
    ShowToolButtons(false, false);
    SetCrosshair(false);
    return;
  }
  engine::GameObject& obj = *hit->object;
  // The tag decides the tool buttons before the layer is looked at, so ground and walls can be dug
  // or broken without being on the interactable layer.
  if (obj.tag == "Beach") {
    ShowToolButtons(true, false);
    SetCrosshair(true);
  } else if (obj.tag == "break") {
    ShowToolButtons(false, true);
    SetCrosshair(true);
  } else {
    ShowToolButtons(false, false);
    SetCrosshair(false);
  }
  if (obj.layer != interactableLayer) {
    DropTarget();
    HideUseButtons();
    return;
  }
  Interactable* target = UsableOf(&obj);
  // An unchanged target stops here, so On() and the button setup run once per targeting and not
  // per frame. HideBed::On, for one, sends a mission report on each call.
  if (target && target == interactObjNow) {
    ShowLabel();  // its use may have changed (the box opened, the bag emptied)
    return;
  }
  DropTarget();
  if (!target) {
    if (uiManager) uiManager->HideBuy();
    HideUseButtons();
    return;
  }
  interactObjNow = target;
  target->On();
  ShowLabel();
  if (target->isHold) {
    if (uiManager && uiManager->openButton) {
      Interactable* t = target;
      // The callback keeps its own pointer to the target, because interactObjNow may have changed
      // by the time the hold completes. Clearing interactObjNow after the use makes the next
      // Update treat the same object as new, so its outline, label and hold control are set up
      // again if it is still under the crosshair.
      uiManager->openButton->ShowInteract(1.f, [this, t] {
        t->Interact();
        t->Off();
        if (interactObjNow == t) interactObjNow = nullptr;
      });
    }
    Show(uiManager ? uiManager->collectButton : nullptr, false);
    return;
  }
  // A tap object: the hold control of the thing targeted before must go, or a hold on it would
  // still use that thing.
  Show(uiManager ? uiManager->openButton : nullptr, false);
  Show(uiManager ? uiManager->collectButton : nullptr, true);
  // Null for a target that is not for sale, which turns Buy() into a no-op. Hold targets return
  // above, so they leave it null as DropTarget set it.
  curObjBuy = dynamic_cast<IBuyable*>(target);
  if (!curObjBuy && uiManager) uiManager->HideBuy();
}

void InteractObjs::Buy() {
  if (curObjBuy) curObjBuy->Buy();
}

// Handles a touch on the object itself, as opposed to the HUD buttons. A press starts a hold or a
// possible tap, the release decides which it was, and other phases change nothing.
void InteractObjs::InteractObjNow(const Touch& touch) {
  if (!interactObjNow) return;
  switch (touch.phase) {
    case TouchPhase::Began: {
      auto hit = Cast(touch.position);
      // The touch point must lead to the same object as the crosshair; pressing another usable
      // thing elsewhere on the screen does nothing.
      if (hit && UsableOf(hit->object) == interactObjNow) {
        interactObjNow->OnDown();
        touchStartPos = touch.position;
        touchStartTime = static_cast<float>(time().time);
        touchFinger = touch.fingerId;
        touchTarget = interactObjNow;
      }
      break;
    }
    case TouchPhase::Ended:
    case TouchPhase::Canceled: {
      Interactable* t = interactObjNow;
      t->OnUp();
      // Only the finger that went down on this very target taps it: not one that began on
      // the empty screen, nor one that went down on something the crosshair has left since.
      bool same = touch.fingerId == touchFinger && touchTarget == t;
      if (touch.fingerId == touchFinger) touchFinger = -1, touchTarget = nullptr;
      if (t->isHold || !same || touch.phase == TouchPhase::Canceled) break;
      float held = static_cast<float>(time().time) - touchStartTime;
      // A tap is short and nearly still: 0.2 s with 12 pixels of travel clicks, while 0.4 s or 25
      // pixels does not.
      if (held < 0.3f && glm::distance(touch.position, touchStartPos) < 20.f) t->OnClick();
      break;
    }
    default:
      break;
  }
}

void InteractObjs::Interact() {
  if (interactObjNow) interactObjNow->Interact();
}

// Offers the hold button for an object tagged "move" straight ahead of the camera. It gives way
// when the hold button is already showing, so the action set there is not replaced.
void InteractObjs::InteractMoveObj() {
  if (!uiManager || !uiManager->openButton || uiManager->openButton->gameObject()->activeSelf() || !mainCam) return;
  engine::Transform* cam = mainCam->transform();
  glm::vec3 f = cam->forward();
  // A near-zero vector is not normalized, because dividing by its length would give invalid
  // numbers.
  f = glm::length(f) > 0.00001f ? glm::normalize(f) : glm::vec3(0.f);
  auto hit = engine::physics::Raycast(cam->position(), f, interactionDistance, oreLayer);
  if (!hit || !hit->object || hit->object->tag != "move") return;
  if (auto* box = hit->object->GetComponent<MoveObj>()) uiManager->openButton->ShowInteract(1.f, [box] { box->Interact(); });
}

void InteractObjs::CollectOre(ObjectType type) {
  if (!uiManager) return;
  if (uiManager->oreNameText) uiManager->oreNameText->text = "+1 " + std::string(engine::NameOf(type));
  if (uiManager->oreInfoPanel) uiManager->oreInfoPanel->Pop();
}

// Announces several pieces at once: 3 of a type shows "+3 " and the type's name. The overload
// above does the same for a single piece.
void InteractObjs::CollectOre(int num, ObjectType type) {
  if (!uiManager) return;
  if (uiManager->oreNameText) uiManager->oreNameText->text = "+" + std::to_string(num) + " " + std::string(engine::NameOf(type));
  if (uiManager->oreInfoPanel) uiManager->oreInfoPanel->Pop();
}

// Clears the target and the HUD before disabling the component, since Update will not be there to
// do it afterwards. Nothing in this class enables it again.
void InteractObjs::Off() {
  DropTarget();
  if (uiManager) uiManager->HideBuy();
  HideUseButtons();
  ShowToolButtons(false, false);
  SetCrosshair(false);
  SetEnabled(false);
}

}  // namespace game
