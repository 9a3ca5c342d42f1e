/*
 * Turns loose numbers into a checked TerrainEdit and measures points against the brush it
 * describes. The distance functions validate nothing themselves, so they count on the finite
 * position and the non-negative size that MakeEdit ensures. BrushReach bounds the space in which
 * those distances can be negative.
 */
#include "engine/terrain/Brush.h"

#include "engine/core/Log.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine::terrain {

std::optional<TerrainEdit> MakeEdit(glm::vec3 position, int brush, int action, int textureIndex,
                                    float opacity, float size, float stalagmiteHeight,
                                    bool upsideDown, bool opacityIsTarget) {
  if (brush < 0 || brush > 3) {
    log::Warn("terrain: unknown brush code {}; edit ignored", brush);
    return std::nullopt;
  }
  if (action < 0 || action > 6) {
    log::Warn("terrain: unknown action code {}; edit ignored", action);
    return std::nullopt;
  }
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
    log::Warn("terrain: edit at a non-finite position ignored");
    return std::nullopt;
  }
  if (textureIndex < 0 || textureIndex > 7) {
    log::Warn("terrain: texture index {} out of 0..7; clamped", textureIndex);
    textureIndex = std::clamp(textureIndex, 0, 7);
  }
  TerrainEdit e;
  e.position = position;
  e.brush = static_cast<BrushShape>(brush);
  e.action = static_cast<EditAction>(action);
  e.textureIndex = textureIndex;
  // The finite test comes first because clamp would let NaN through. An infinite strength, size or
  // height therefore becomes 0, not the upper limit.
  e.opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 0.0f;
  e.size = std::isfinite(size) ? std::max(size, 0.0f) : 0.0f;
  e.stalagmiteHeight = std::isfinite(stalagmiteHeight) ? std::max(stalagmiteHeight, 0.0f) : 0.0f;
  e.upsideDown = upsideDown;
  e.opacityIsTarget = opacityIsTarget;
  return e;
}

float BrushDistance(const TerrainEdit& e, glm::vec3 p) {
  glm::vec3 q = p - e.position;
  float r = e.size;
  switch (e.brush) {
    case BrushShape::sphere:
      return glm::length(q) - r;
    case BrushShape::half_sphere: {
      // The lower half (a bowl under the point); upside down keeps the dome above it.
      float cut = e.upsideDown ? -q.y : q.y;
      // The larger of two distances intersects the ball with a half space. With r = 2, a point 1
      // above the centre gives max(-1, 1) = 1, so it is outside the bowl.
      return std::max(glm::length(q) - r, cut);
    }
    case BrushShape::rounded_cube: {
      // A box shrunk by k and then grown by k gets rounded edges while its faces stay at r. For r
      // = 1, k is 0.25, and the point (1, 0, 0) gives 0.25 + 0 - 0.25 = 0, on the surface.
      float k = r * 0.25f;
      glm::vec3 d = glm::abs(q) - glm::vec3(r - k);
      glm::vec3 outside = glm::max(d, glm::vec3(0.0f));
      return glm::length(outside) + std::min(std::max(d.x, std::max(d.y, d.z)), 0.0f) - k;
    }
    case BrushShape::stalagmite: {
      // A cone standing on the point with its apex `stalagmiteHeight` above (below when upside down).
      float h = std::max(e.stalagmiteHeight, 1e-4f);
      float y = e.upsideDown ? -q.y : q.y;
      float radial = std::sqrt(q.x * q.x + q.z * q.z);
      float slope = r / h;
      // The root turns the horizontal gap into distance perpendicular to the slanted side. With r
      // = 3 and h = 4 the slope is 0.75 and the root 1.25.
      float side = (radial - r + y * slope) / std::sqrt(1.0f + slope * slope);
      return std::max(side, std::max(-y, y - h));
    }
  }
  // Reached only by a shape value outside the enum; the huge distance counts as far outside.
  return 1e9f;
}

void BrushDistanceRow(const TerrainEdit& e, glm::vec3 start, float step, int count, float* out) {
  if (e.brush == BrushShape::sphere) {
    const glm::vec3 q = start - e.position;
    const float yz = q.y * q.y + q.z * q.z;
    for (int i = 0; i < count; ++i) {
      // Computed from i instead of summed, so rounding does not build up along the row.
      const float x = q.x + float(i) * step;
      out[i] = std::sqrt(x * x + yz) - e.size;
    }
    return;
  }
  for (int i = 0; i < count; ++i) out[i] = BrushDistance(e, start + glm::vec3(float(i) * step, 0.0f, 0.0f));
}

glm::vec3 BrushReach(const TerrainEdit& e) {
  float r = e.size;
  // The cone extends to one side only, but the box is symmetric and so holds for either
  // orientation: radius 2 and height 8 give (2, 8, 2).
  if (e.brush == BrushShape::stalagmite) return {r, std::max(r, e.stalagmiteHeight), r};
  return glm::vec3(r);
}

}  // namespace engine::terrain
