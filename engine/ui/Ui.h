#pragma once
// The retained UI tree. UI elements are GameObjects under a Canvas, each with a RectWidget
// that places it relative to its parent's rectangle by anchors, and with the parts that draw
// or react (Text here; images, buttons and sliders join them). Being in the tree is being
// shown: an element draws and takes touches only while its object is active in the hierarchy.
// Layout is computed on demand from the canvas size, so any window shape works; a headless
// run lays out for the canvas's reference size, 1280x720.
//
// Interaction lives beside this file: EventSystem.h hit-tests pointers against the tree and
// sends pointer down / up / click / enter / exit / drag to components implementing
// IPointerHandler (PointerHandler.h); Button.h and Slider.h are the stock controls, Joystick.h
// the on-screen stick, Controls.h finds controls by object name. The canvas size follows the
// window (engine::input::Input keeps it in step); headless it stays 1280x720. Callbacks of
// controls run on the main thread, inside the Input phase of the frame, while the event system
// delivers; a callback may hide or destroy controls (destruction waits for the frame's end).
#include "engine/core/Registry.h"
#include "engine/core/GameObject.h"

#include <glm/glm.hpp>

#include <string>

namespace engine::ui {

struct Rect {
  glm::vec2 min{0.f};  // screen pixels, origin top-left, y down
  glm::vec2 max{0.f};
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

// The root of a UI tree; its rectangle is the whole screen.
class Canvas : public Registered<Canvas> {
 public:
  glm::vec2 screenSize{1280.f, 720.f};
  int sortOrder = 0;
};

// Placement relative to the parent's rectangle: anchors are fractions of it (0,0 top-left),
// `offsetMin`/`offsetMax` pixels added to the anchored corners. Equal anchors make a fixed-size
// box positioned by `offsetMin`..`offsetMax` around the anchor point.
class RectWidget : public Component {
 public:
  glm::vec2 anchorMin{0.f};
  glm::vec2 anchorMax{1.f};
  glm::vec2 offsetMin{0.f};
  glm::vec2 offsetMax{0.f};

  // A box of `size` whose centre sits `centre` pixels from the anchor point.
  void SetBox(glm::vec2 anchor, glm::vec2 centre, glm::vec2 size) {
    anchorMin = anchorMax = anchor;
    offsetMin = centre - size * 0.5f;
    offsetMax = centre + size * 0.5f;
  }
  Rect ScreenRect() const;
};

enum class Align { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  float fontSize = 32.f;
  glm::vec4 color{1.f};
  Align align = Align::Center;
};

enum class FillMethod { None, Horizontal, Radial360 };

// A coloured rectangle, optionally textured (`texture` names a procedural or generated texture;
// empty is plain colour) and partly filled: with a fill method, only `fillAmount` (0..1) of it is
// drawn, left to right or clockwise from the top.
class Image : public Component {
 public:
  glm::vec4 color{1.f};
  std::string texture;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.f;
  bool raycastTarget = true;  // takes touches (so a touch on it is "over UI")
};

// The canvas an element belongs to (itself included), or null outside any UI tree.
Canvas* CanvasOf(const GameObject& o);

}  // namespace engine::ui
