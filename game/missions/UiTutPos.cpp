/*
 * Each late step projects the stored world position, hides the visual if it falls inside the
 * margin area, and otherwise picks a point on that area and moves thisRect there. Measure caches
 * the size and margins the rest works with; screen points have y up until the final step turns
 * them into HUD coordinates.
 */
#include "game/missions/UiTutPos.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace game {
namespace {

bool Usable(const engine::render::Camera* c) { return c && c->isActiveAndEnabled(); }

}  // namespace

glm::vec2 UiTutPos::ScreenSize() const {
  const engine::GameObject* o = thisRect ? thisRect->gameObject() : gameObject();
  // The assigned canvas wins, then the one the object sits under, then the camera; the fixed size
  // still gives an area to work with when none is there.
  if (rootCanvas) return rootCanvas->screenSize;
  if (auto* c = o ? engine::ui::CanvasOf(*o) : nullptr) return c->screenSize;
  if (Usable(cam)) return cam->pixelSize;
  return {1280.f, 720.f};
}

void UiTutPos::Measure() {
  glm::vec2 size = ScreenSize();
  cachedW = static_cast<int>(std::lround(size.x));
  cachedH = static_cast<int>(std::lround(size.y));
  // Margins are reference pixels, like every HUD length.
  const float k = thisRect ? thisRect->Scale() : 1.f;
  left = marginLeft * k;
  right = static_cast<float>(cachedW) - marginRight * k;
  bottom = marginBot * k;
  top = static_cast<float>(cachedH) - marginTop * k;
  center = glm::vec2(static_cast<float>(cachedW), static_cast<float>(cachedH)) * 0.5f;
}

void UiTutPos::OnEnable() { Measure(); }

engine::ui::Rect UiTutPos::ParentRect() const {
  if (rectParent) return rectParent->ScreenRect();
  engine::ui::Rect r;
  r.max = glm::vec2(static_cast<float>(cachedW), static_cast<float>(cachedH));
  return r;
}

glm::vec2 UiTutPos::AnchoredPosition() const {
  // The box's centre sits this far from the midpoint of its anchors, whatever the parent's size.
  return thisRect ? (thisRect->offsetMin + thisRect->offsetMax) * 0.5f : glm::vec2(0.f);
}

// Shifting both offsets by the same amount moves the box and leaves its size alone.
void UiTutPos::SetAnchoredPosition(glm::vec2 at) {
  if (!thisRect) return;
  glm::vec2 now = AnchoredPosition();
  thisRect->offsetMin += at - now;
  thisRect->offsetMax += at - now;
}

void UiTutPos::SetTarget(engine::Transform* trans) {
  SetAnchoredPosition(glm::vec2(0.f));
  gameObject()->SetActive(true);
  if (!Usable(cam)) cam = engine::render::Camera::main;
  if (!trans) {
    engine::log::Warn("tutorial pointer: no target given; it keeps pointing at the last one");
    return;
  }
  // The position is copied, so a target that moves later is not followed until SetTarget is called
  // again.
  pos = trans->position();
}

void UiTutPos::Deactive() { gameObject()->SetActive(false); }

void UiTutPos::LateUpdate() {
  if (!Usable(cam)) {
    cam = engine::render::Camera::main;
    return;
  }
  glm::vec2 size = ScreenSize();
  if (static_cast<int>(std::lround(size.x)) != cachedW || static_cast<int>(std::lround(size.y)) != cachedH) Measure();
  const float w = static_cast<float>(cachedW), h = static_cast<float>(cachedH);

  // The camera's pixels (y down, over its own pixel size) as screen pixels with y up.
  glm::vec3 raw = cam->WorldToScreenPoint(pos);
  // The camera's pixel size may differ from the canvas's, so its points are scaled; an empty one
  // falls back to 1 to avoid dividing by zero.
  glm::vec2 k(cam->pixelSize.x > 0 ? w / cam->pixelSize.x : 1.f, cam->pixelSize.y > 0 ? h / cam->pixelSize.y : 1.f);
  glm::vec2 s(raw.x * k.x, h - raw.y * k.y);
  const float z = raw.z;

  bool onScreen = z > 0 && Area().Contains(s);
  if (onScreen) {
    if (VisualObj) VisualObj->SetActive(false);
    return;
  }
  if (VisualObj) VisualObj->SetActive(true);

  glm::vec2 b;
  // Example at 1280x720, scale 1 and default margins (area 30..1250 by 200..520): behind the
  // camera, (300, 360) mirrors to (980, 360), and the ray from (640, 360) leaves at (1250, 360).
  if (z < 0)
    b = BorderCrossing(center, MirrorBehind(s, cachedW, cachedH), Area());
  else if (alwaysStickToBorderWhenFront)
    b = BorderCrossing(center, s, Area());
  else
    b = ClampToArea(s, Area());

  // Into the parent's space: HUD pixels run y down from the top-left.
  engine::ui::Rect p = ParentRect();
  glm::vec2 hud(b.x, h - b.y);
  glm::vec2 anchors = thisRect ? (thisRect->anchorMin + thisRect->anchorMax) * 0.5f : glm::vec2(0.5f);
  // Offsets are in reference units, hence the division by the scale. With centred anchors in a
  // full-screen parent, hud (1250, 360) gives (610, 0) at scale 1.
  glm::vec2 goal = (hud - (p.min + anchors * p.size())) / (thisRect ? thisRect->Scale() : 1.f);
  if (smooth) {
    glm::vec2 now = AnchoredPosition();
    SetAnchoredPosition(now + (goal - now) * SmoothFraction(time().unscaledDeltaTime, smoothSpeed));
  } else {
    SetAnchoredPosition(goal);
  }

  if (arrRect) arrRect->transform()->SetLocalEulerAngles(glm::vec3(0.f, 0.f, ArrowAngle(b, center)));
}

}  // namespace game
