#include "game/missions/PointerMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

glm::vec2 BorderCrossing(glm::vec2 center, glm::vec2 s, const PointerArea& area) {
  glm::vec2 d = s - center;
  if (std::abs(d.x) < 1e-6f && std::abs(d.y) < 1e-6f) d = {0.0001f, 0.0001f};
  // Parameters along the ray where it meets each edge line; a hit counts when the other
  // coordinate lies on that edge (with a hair of slack for rounding at the corners).
  const float slack = 1e-3f;
  float best = std::numeric_limits<float>::infinity();
  auto tryEdge = [&](float t, bool onEdge) {
    if (t > 0 && onEdge && t < best) best = t;
  };
  if (d.x != 0) {
    for (float x : {area.left, area.right}) {
      float t = (x - center.x) / d.x;
      glm::vec2 p = center + d * t;
      tryEdge(t, p.y >= area.bottom - slack && p.y <= area.top + slack);
    }
  }
  if (d.y != 0) {
    for (float y : {area.bottom, area.top}) {
      float t = (y - center.y) / d.y;
      glm::vec2 p = center + d * t;
      tryEdge(t, p.x >= area.left - slack && p.x <= area.right + slack);
    }
  }
  if (!std::isfinite(best)) return center;
  glm::vec2 b = center + d * best;
  // Rounding may leave the point a hair outside; keep it on the area.
  return ClampToArea(b, area);
}

glm::vec2 ClampToArea(glm::vec2 s, const PointerArea& area) {
  // An area whose margins meet or cross collapses to its middle line instead of flipping.
  float lo = std::min(area.left, area.right), hi = std::max(area.left, area.right);
  float bo = std::min(area.bottom, area.top), to = std::max(area.bottom, area.top);
  return {std::clamp(s.x, lo, hi), std::clamp(s.y, bo, to)};
}

float SmoothFraction(float unscaledDeltaTime, float speed) {
  float f = 1.f - std::exp(-unscaledDeltaTime * speed);
  if (!(f >= 0.f)) return 0.f;  // NaN too
  return std::min(f, 1.f);
}

float ArrowAngle(glm::vec2 b, glm::vec2 center) {
  return glm::degrees(std::atan2(b.y - center.y, b.x - center.x)) - 90.f;
}

}  // namespace game
