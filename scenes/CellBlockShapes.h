#pragma once
// The shapes the cell-block data is made of, as meshes in the owning object's local space:
// "box", "plane", "cylinder", "sphere", "capsule" (primitives, placed by "at" and "euler"),
// "bars" (a barred panel), "wall" (a wall between two floor points with openings cut out) and
// "slab" (a floor or ceiling with holes cut out). Pure geometry: no scene, no GL.
#include "engine/render/Mesh.h"

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace scenes {

struct Rect2 {
  glm::vec2 min, max;
};

// The parts of `outer` not covered by any hole, as non-overlapping rectangles.
std::vector<Rect2> RectMinusHoles(const Rect2& outer, const std::vector<Rect2>& holes);

// False (with the reason) for an unknown shape or unusable sizes; `out` is then untouched.
bool BuildShape(const nlohmann::json& part, engine::render::Mesh& out, std::string* error);

}  // namespace scenes
