#pragma once
// The screen-edge pointer's geometry, kept apart from the scene so it can be checked alone.
// Every point here is in screen pixels with the origin bottom-left and y up (the camera's
// y-down pixels flipped once by the caller); angles are degrees, counter-clockwise from +x.
#include <glm/glm.hpp>

namespace game {

// The area the pointer may use: the screen less its margins.
struct PointerArea {
  float left = 0, right = 0, bottom = 0, top = 0;
  bool Contains(glm::vec2 p) const { return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top; }
};

// Where the ray from `center` towards `s` leaves the area: the nearest crossing of one of its
// four edges that lies on the edge. A target at the centre still gets a direction (up and to
// the right); with no crossing at all (an empty area) the centre itself.
glm::vec2 BorderCrossing(glm::vec2 center, glm::vec2 s, const PointerArea& area);
glm::vec2 ClampToArea(glm::vec2 s, const PointerArea& area);
// A point behind the camera projects through the centre to the opposite side: undo that.
inline glm::vec2 MirrorBehind(glm::vec2 s, int width, int height) {
  return {static_cast<float>(width) - s.x, static_cast<float>(height) - s.y};
}
// The share of the remaining distance an eased move covers this frame; always in [0, 1], so a
// long frame lands on the goal instead of passing it, and bad input stands still.
float SmoothFraction(float unscaledDeltaTime, float speed);
// The arrow's z rotation: its graphic points up at 0, so it turns to face from `center` to `b`.
float ArrowAngle(glm::vec2 b, glm::vec2 center);

}  // namespace game
