#pragma once
// The retained UI tree. UI elements are GameObjects under a Canvas, each with a RectWidget
// that places it relative to its parent's rectangle by anchors, and with the parts that draw
// or react (Text here; images, buttons and sliders join them). Being in the tree is being
// shown: an element draws and takes touches only while its object is active in the hierarchy.
// Layout is computed on demand from the canvas size, so any window shape works; a headless
// run lays out for the canvas's reference size, 1280x720.
//
// Sizes are written for that reference screen and grow or shrink with the real one by the
// canvas's scale, min(width / 1280, height / 720): offsets (so fixed sizes and distances from
// anchors), font sizes and any other pixel length a control keeps (the stick's travel, a text's
// outline) are multiplied by it, while anchors stay fractions of the real screen. So a 16:9
// window shows the reference layout shrunk or grown as a whole, and a squarer one keeps it at
// the scale of its width with the extra height between the top and bottom anchored edges.
// Code that turns a screen pixel into an offset divides by RectWidget::Scale().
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

#include <algorithm>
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
  static constexpr glm::vec2 kReferenceSize{1280.f, 720.f};
  glm::vec2 screenSize = kReferenceSize;
  int sortOrder = 0;
  // A strip along the bottom of the screen that something drawn over this canvas keeps for
  // itself (an ad banner), in screen pixels; empty by default. What meets the strip's columns
  // makes room, its children with it: a box anchored to the bottom edge (both vertical anchors
  // 1) of a parent that reaches the screen's bottom moves up by the strip's height, so a row of
  // bottom controls keeps its shape; any other box on the canvas (a dialog) that would reach
  // into the strip moves up just enough to clear it, never past the top. Stretched panels and
  // everything else keep their place.
  struct Strip {
    float minX = 0, maxX = 0, height = 0;
    bool empty() const { return height <= 0 || maxX <= minX; }
  };
  Strip keepClear;
  // Reference pixels to screen pixels; 1 for a degenerate size, so nothing divides by 0.
  float scale() const {
    float s = std::min(screenSize.x / kReferenceSize.x, screenSize.y / kReferenceSize.y);
    return s > 0.f ? s : 1.f;
  }
};

// Placement relative to the parent's rectangle: anchors are fractions of it (0,0 top-left),
// `offsetMin`/`offsetMax` reference pixels (times the canvas scale) added to the anchored
// corners. Equal anchors make a fixed-size box positioned by `offsetMin`..`offsetMax` around the
// anchor point. The object's z rotation turns what it draws, children included, about the
// rectangle's centre (counter-clockwise for positive degrees); hit tests use the unturned one.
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
  // The scale of the canvas this widget is on (1 outside any canvas).
  float Scale() const;
};

enum class Align { Left, Center, Right };

// A text centred vertically in its rectangle. `fontSize` is in reference pixels. A text that
// may `wrap` breaks its lines at spaces to stay inside its rectangle's width (a word longer
// than the width stands alone on its line); others break only at '\n'. With `outlineWidth`
// above 0 (reference pixels) every glyph is first drawn in `outlineColor` around itself, so
// the text reads on light and dark backgrounds alike.
class Text : public Component {
 public:
  std::string text;
  float fontSize = 32.f;
  glm::vec4 color{1.f};
  Align align = Align::Center;
  bool wrap = false;
  float outlineWidth = 0.f;
  glm::vec4 outlineColor{0.f, 0.f, 0.f, 1.f};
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
// The scale of that canvas, 1 outside any.
float UiScale(const GameObject& o);

// Marks the root of a modal panel (settings, upgrades, a dialog): while one is shown, what
// would draw over it and is not part of it (the lesson bar, hint banners) stands aside.
class ModalPanel : public Registered<ModalPanel> {};
// Whether a modal panel is shown in the scene of `o`.
bool AnyModalShown(const GameObject& o);

}  // namespace engine::ui
