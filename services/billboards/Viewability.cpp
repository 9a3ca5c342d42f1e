/*
 * Decides whether enough of a flat face is seen, and for how long. Measure takes points from
 * Panel::Sample, drops those that View::Contains refuses, and settles the rest by physics rays or
 * by answers kept in the RayCache. ViewClock::Advance adds up such verdicts over time. A cache
 * must serve one face only, since its entries are keyed by grid cell alone.
 */
#include "services/billboards/Viewability.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace services::billboards {

glm::vec3 Panel::Sample(int column, int row) const {
  // Cell centres stay inside the edges: with kGrid 5, column 0 gives 1/5 - 1 = -0.8 of the half
  // width and column 2 gives 0.
  const float u = (2.f * static_cast<float>(column) + 1.f) / kGrid - 1.f;
  const float v = (2.f * static_cast<float>(row) + 1.f) / kGrid - 1.f;
  return centre + halfRight * u + halfUp * v;
}

View View::Of(const engine::render::Camera& camera) {
  // One walk up the parents for the whole pose.
  const glm::mat4 m = camera.gameObject()->transform().WorldMatrix();
  View v;
  v.eye = glm::vec3(m[3]);
  v.right = glm::normalize(glm::vec3(m[0]));
  v.up = glm::normalize(glm::vec3(m[1]));
  v.forward = glm::normalize(glm::vec3(m[2]));
  v.tanHalfY = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  v.aspect = camera.aspect();
  v.nearClip = camera.nearClipPlane;
  v.farClip = camera.farClipPlane;
  return v;
}

// The same projection as Camera::WorldToScreenPoint, in normalised units (-1..1 across the
// screen) instead of pixels.
bool View::Contains(glm::vec3 p) const {
  const glm::vec3 d = p - eye;
  const float z = glm::dot(d, forward);
  if (z < nearClip || z > farClip) return false;
  const float x = glm::dot(d, right) / (z * tanHalfY * aspect);
  const float y = glm::dot(d, up) / (z * tanHalfY);
  return x >= -1.f && x <= 1.f && y >= -1.f && y <= 1.f;
}

Sighting Measure(const Panel& panel, const View& view, const engine::physics::PhysicsWorld* world,
                 engine::physics::LayerMask occluders, RayCache* cache, float share) {
  Sighting s;
  // Counted even when the face is turned away or off screen, so kept answers grow old meanwhile.
  const std::uint64_t now = cache ? ++cache->measurements : 0;
  if (glm::dot(panel.normal, view.eye - panel.centre) <= 0.f) return s;  // its back, or edge on
  constexpr int kSamples = kGrid * kGrid;
  // Half of 25 samples is 12.5, so 13 are needed. The small subtraction stops a product that lands
  // a rounding above a whole number from asking for one more.
  const int needed = static_cast<int>(std::ceil(share * kSamples - 1e-4f));
  glm::vec3 points[kSamples];
  int index[kSamples];
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col) {
      const glm::vec3 p = panel.Sample(col, row);
      if (!view.Contains(p)) continue;
      points[s.onScreen] = p;
      index[s.onScreen++] = row * kGrid + col;
    }
  if (s.onScreen < needed) return s;
  if (!world) {
    s.clear = s.onScreen;
    s.viewable = true;
    return s;
  }
  auto reaches = [&](int k) {
    const glm::vec3 d = points[k] - view.eye;
    const float distance = glm::length(d);
    if (distance <= kRayMargin) return true;
    ++s.rays;
    return !world->Raycast(view.eye, d / distance, distance - kRayMargin, occluders,
                           engine::physics::QueryTriggers::Ignore);
  };
  auto cast = [&](int k) {
    const bool clear = reaches(k);
    if (cache) {
      const int i = index[k];
      cache->known[i] = true;
      cache->clear[i] = clear;
      cache->castAt[i] = now;
    }
    return clear;
  };
  // With a cache: the recent answers first, those whose turn it is cast again; the rest wait
  // below with the samples of a cache-less measurement.
  int open[kSamples];
  int waiting = 0;
  for (int k = 0; k < s.onScreen; ++k) {
    const int i = index[k];
    const bool fresh = cache && cache->known[i] && now - cache->castAt[i] < kRayFrames;
    if (!fresh) {
      open[waiting++] = k;
      continue;
    }
    // Casting early on its turn spreads out samples first cast together: of two cast at
    // measurement 1, cell 4 is cast again at 2 and stays fresh through 7, cell 3 at 3 and through
    // 8.
    const bool turn = (now + static_cast<std::uint64_t>(i)) % kRayFrames == 0;
    s.clear += turn ? cast(k) : cache->clear[i];
  }
  // Stops once enough are clear or too few are left: with 13 needed, 10 clear and 2 waiting, no
  // ray is cast.
  for (int w = 0; w < waiting && s.clear < needed && s.clear + (waiting - w) >= needed; ++w) s.clear += cast(open[w]);
  s.viewable = s.clear >= needed;
  return s;
}

bool ViewClock::Advance(bool viewable, double dt) {
  if (!viewable) {
    // So 0.9 s, one hidden frame and another 0.9 s complete nothing. fired_ is left alone: only
    // Reset lets the clock fire again.
    seen_ = 0;
    return false;
  }
  seen_ += dt;
  if (fired_ || seen_ + 1e-9 < kViewableSeconds) return false;  // a rounding's worth short still counts
  fired_ = true;
  return true;
}

}  // namespace services::billboards
