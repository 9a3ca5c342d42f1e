#pragma once
// Whether a flat billboard is seen: the usual display rule, at least half of its face on screen
// and unoccluded for one continuous second. Pure work over a camera pose and the physics world
// (no scene, no GL), so it runs the same headless.
//
// The face is measured by a grid of sample points, one at the centre of each of kGrid x kGrid
// equal cells: a point counts when it lies inside the camera's frustum and a physics ray from
// the eye reaches it. The share of counted points stands for the share of the face seen.
#include "engine/physics/PhysicsTypes.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>

namespace engine::physics {
class PhysicsWorld;
}
namespace engine::render {
class Camera;
}

namespace services::billboards {

inline constexpr int kGrid = 5;
inline constexpr float kViewableShare = 0.5f;
inline constexpr double kViewableSeconds = 1.0;
// A ray stops this short of its sample point, so the wall the billboard hangs on (a few
// centimetres behind the face) never counts as standing in front of it.
inline constexpr float kRayMargin = 0.03f;

// A flat rectangle in the world, seen from the side `normal` points to.
struct Panel {
  glm::vec3 centre{0.f};
  glm::vec3 halfRight{0.5f, 0.f, 0.f};  // half the width, along the face
  glm::vec3 halfUp{0.f, 0.5f, 0.f};     // half the height
  glm::vec3 normal{0.f, 0.f, -1.f};     // unit, out of the face
  glm::vec3 Sample(int column, int row) const;  // the centre of one grid cell
};

// A camera's pose and lens, read once per measurement (its transform is walked only here).
struct View {
  glm::vec3 eye{0.f}, right{1.f, 0.f, 0.f}, up{0.f, 1.f, 0.f}, forward{0.f, 0.f, 1.f};
  float tanHalfY = 0.577f, aspect = 16.f / 9.f, nearClip = 0.05f, farClip = 300.f;
  static View Of(const engine::render::Camera& camera);
  bool Contains(glm::vec3 point) const;  // inside the frustum
};

// What each sample's ray found, kept between one face's measurements so that a face in view costs
// a few rays a frame instead of up to 25. An on-screen sample's answer is used for fewer than
// kRayFrames measurements (100 ms at 60 frames a second, the usual sampling step of viewability
// measurement), and the samples' turns are staggered, so about one in kRayFrames of them is cast
// each frame. The frustum test is never cached: turning away is seen at once.
inline constexpr int kRayFrames = 6;
struct RayCache {
  std::uint64_t measurements = 0;
  std::array<std::uint64_t, kGrid * kGrid> castAt{};
  std::array<bool, kGrid * kGrid> known{}, clear{};
};

struct Sighting {
  int onScreen = 0;  // samples inside the frustum
  int clear = 0;     // of those, reached by their ray (counted only until the verdict was sure)
  int rays = 0;      // rays cast
  bool viewable = false;
};

// Measures one face. The frustum test runs for every sample first (cheap); rays go only to the
// samples on screen: with a cache, to those whose turn it is and, while the verdict is open, to
// those with no recent answer; without one, to every sample until the verdict cannot change. A
// face seen from behind is not viewable. With no physics world nothing occludes.
Sighting Measure(const Panel& panel, const View& view, const engine::physics::PhysicsWorld* world,
                 engine::physics::LayerMask occluders, RayCache* cache = nullptr, float share = kViewableShare);

// The continuous second. Each frame that shows the face viewable adds that frame's duration;
// a frame that does not starts the second again. It fires once, and then stays quiet until
// Reset (a new creative).
class ViewClock {
 public:
  // True on the frame the second is complete.
  bool Advance(bool viewable, double dt);
  void Reset() { seen_ = 0, fired_ = false; }
  double seen() const { return seen_; }
  bool fired() const { return fired_; }

 private:
  double seen_ = 0;
  bool fired_ = false;
};

}  // namespace services::billboards
