#pragma once
// Brushes and actions: what one edit of the ground asks for, and the brush shapes as signed
// distance functions (negative inside the brush). Codes match the integers the game passes.
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>

namespace engine::terrain {

enum class BrushShape : std::uint8_t { sphere = 0, half_sphere = 1, rounded_cube = 2, stalagmite = 3 };

enum class EditAction : std::uint8_t {
  dig = 0,          // removes ground inside the brush; the cut wall takes the texture
  add = 1,          // fills the brush with ground of the texture
  paint = 2,        // retextures solid samples inside the brush (opacity shrinks the reach)
  paint_holes = 3,  // leaves the surface open inside the brush without changing the ground
  reset = 4,        // returns the samples inside the brush to the untouched ground
  smooth = 5,       // blurs the surface inside the brush
  sharpen = 6,      // the opposite of smooth; experimental
};

// One edit. `opacity` is the strength: 1 applies the brush fully, 0.5 moves every sample half
// way. With `opacityIsTarget` dig and add instead drive the density inside the brush towards
// a level set by opacity (0 = solid, 1 = air) and never past it, so repeated strikes stop there.
struct TerrainEdit {
  glm::vec3 position{0.0f};
  BrushShape brush = BrushShape::sphere;
  EditAction action = EditAction::dig;
  int textureIndex = 0;         // 0..7
  float opacity = 1.0f;         // 0..1
  float size = 0.7f;            // brush radius (half edge for the cube, base radius for the cone)
  float stalagmiteHeight = 8.0f;
  bool upsideDown = false;      // the cone points down; the half sphere keeps its upper half
  bool opacityIsTarget = false;
};

// Builds an edit from the integer codes the game's components store. Unknown codes or a
// non-finite position give nullopt with a log line; out-of-range numbers are clamped.
std::optional<TerrainEdit> MakeEdit(glm::vec3 position, int brush, int action, int textureIndex,
                                    float opacity, float size, float stalagmiteHeight,
                                    bool upsideDown, bool opacityIsTarget);

// Signed distance from `p` to the brush of `e`, in world units.
float BrushDistance(const TerrainEdit& e, glm::vec3 p);

// Distances at `count` points from `start`, `step` apart along x: one row of samples, with the
// choice of shape made once per row.
void BrushDistanceRow(const TerrainEdit& e, glm::vec3 start, float step, int count, float* out);

// Half extent of the brush's bounding box around its position.
glm::vec3 BrushReach(const TerrainEdit& e);

}  // namespace engine::terrain
