#pragma once
// What a UI component implements to take pointer events from the EventSystem. A component
// says which events it takes (HandledPointerEvents); the event system sends each kind to the
// nearest object, from the touched element up through its parents, that has an enabled
// component taking that kind, so a click on a label inside a button reaches the button.
#include <glm/glm.hpp>

namespace engine::ui {

enum PointerEventBits : unsigned {
  kPointerDown = 1u << 0,
  kPointerUp = 1u << 1,    // sent to the object that took the down, wherever the finger is
  kPointerClick = 1u << 2, // on release over the object that took the down
  kPointerEnter = 1u << 3, // a pressed finger moving onto the element
  kPointerExit = 1u << 4,  // a pressed finger sliding off it (not sent on release)
  kPointerDrag = 1u << 5,  // begin drag at the first move, drag, end drag on release
};

struct PointerEventData {
  int pointerId = 0;
  glm::vec2 position{0.f};       // screen pixels, origin top-left
  glm::vec2 delta{0.f};          // since the previous event of this pointer
  glm::vec2 pressPosition{0.f};  // where it went down
  bool canceled = false;         // an up caused by a cancel (focus lost, app paused)
};

class IPointerHandler {
 public:
  virtual ~IPointerHandler() = default;
  virtual unsigned HandledPointerEvents() const = 0;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnPointerEnter(const PointerEventData&) {}
  virtual void OnPointerExit(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace engine::ui
