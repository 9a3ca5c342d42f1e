#pragma once
// EventSystem: turns pointers (touch fingers, the mouse, scripted fingers — all alike, each with
// its own id) into pointer events on the UI tree, and answers "is this pointer over UI".
//
// Hit test: every root Canvas of the active and the persistent scene, lower sortOrder first;
// inside a canvas, elements in hierarchy order (parent before children, siblings in order), so
// the last hit is the topmost. An element is hit when its object is active in the hierarchy,
// it has a RectWidget containing the point, and it has an Image with raycastTarget or an
// enabled pointer handler (a Button, a Slider, a hold button...).
//
// Per pointer: down goes to the nearest handler of the hit element (see PointerHandler.h);
// moves send exit/enter as the finger leaves or re-enters elements and drag to the element that
// took the drag; up goes to the element that took the down, then click to the click handler
// found at the down if the finger is released over it again (so a click on a picture-only
// child still reaches its toggle). A cancel sends up without click. Events are sent at once, from whoever feeds them
// (engine::input::Input in the Input phase of the frame).
//
// One per scene; the latest enabled is current(). Objects are held by handle, so a control that
// is destroyed while pressed simply stops getting events. Disabling the event system forgets its
// pointers without sending anything (Input cancels fingers itself on focus loss and pause).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Ui.h"

#include <map>
#include <vector>

namespace engine::ui {

class EventSystem : public Component {
 public:
  static EventSystem* current() { return current_; }

  void OnEnable() override { current_ = this; }
  void OnDisable() override;

  void PointerDown(int id, glm::vec2 pos);
  void PointerMove(int id, glm::vec2 pos);
  void PointerUp(int id, glm::vec2 pos);
  void PointerCancel(int id);
  void CancelAll();

  // True while the pointer is down and its position is over a UI element.
  bool IsPointerOverUI(int id) const;
  bool IsOverUI(glm::vec2 pos) const;
  // The topmost element at `pos`, or null.
  GameObject* Raycast(glm::vec2 pos) const;
  bool HasPointer(int id) const { return pointers_.count(id) != 0; }

 private:
  struct Pointer {
    PointerEventData data;
    ObjectHandle press, click, drag, hover;
    bool dragging = false;
  };
  void Release(int id, glm::vec2 pos, bool canceled);
  void UpdateHover(Pointer& p, GameObject* hit);

  static inline EventSystem* current_ = nullptr;
  std::map<int, Pointer> pointers_;
};

// The topmost UI element at `pos` in the scenes of `rt` (no event system needed).
GameObject* RaycastUi(Runtime& rt, glm::vec2 pos);
// Nearest object from `o` up (itself included) with an enabled handler taking `bits`.
GameObject* FindHandlerObject(GameObject* o, unsigned bits);
// Sends one kind of event to every enabled handler on `o` that takes it.
void SendPointerEvent(GameObject* o, unsigned bit, const PointerEventData& e);

// Through the current event system; false when there is none.
bool IsPointerOverUI(int fingerId);
bool IsOverUI(glm::vec2 pos);

}  // namespace engine::ui
