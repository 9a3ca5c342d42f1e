#pragma once
// Low-poly pieces a character's body is made of, in the local space of the pivot they hang
// from, coloured per vertex so one material serves every colour of a character. Pure
// geometry: no scene, no GL. Triangles wind the way engine::render::Mesh expects.
#include "engine/render/Mesh.h"

#include <glm/glm.hpp>

namespace scenes::body {

using engine::render::Mesh;

// A prism with `sides` faces from `from` to `to`, elliptical radii (x, z) at each end. Its
// cross-section axes are the parent's x and z, so it suits limbs that run along y. Ends are
// open unless `capped`: most ends sit inside a joint, a hand or a shoe, where a cap is never seen.
void Limb(Mesh& out, glm::vec3 from, glm::vec3 to, glm::vec2 radiusFrom, glm::vec2 radiusTo,
          glm::vec4 color, int sides = 6, bool capped = false);
// A box whose top (+y) face is `top` wide and deep and its bottom face `bottom`; centred on x
// and z (the top face moved `topShiftZ` along z), spanning [y0, y1].
void Tapered(Mesh& out, float y0, float y1, glm::vec2 bottom, glm::vec2 top, glm::vec4 color,
             glm::vec3 offset = glm::vec3(0.f), float topShiftZ = 0.f);
void Box(Mesh& out, glm::vec3 centre, glm::vec3 size, glm::vec4 color, glm::vec3 eulerDeg = glm::vec3(0.f));
// An ellipsoid; with `cap` < 1 only its top part down to that fraction of the height from the
// top (0.5: the upper half), which is how hair and caps sit on a head.
void Ellipsoid(Mesh& out, glm::vec3 centre, glm::vec3 radii, glm::vec4 color, int segments = 8,
               int rings = 6, float cap = 1.f, glm::vec3 eulerDeg = glm::vec3(0.f));

}  // namespace scenes::body
