/*
 * Builds a small mesh for each ore kind out of spheres, boxes and cylinders, and gives the kind's
 * colour separately. OreMesh is the way in: on the first request for a kind it calls Build, which
 * appends parts placed by At, and it keeps the result in a static table for later requests. The
 * models are laid out around x and z zero with their undersides near y 0, so they can be set down
 * by their origin.
 */
#include "scenes/OreMeshes.h"

#include <array>
#include <glm/gtc/matrix_transform.hpp>

namespace scenes {
namespace {

using engine::render::Mesh;
using game::ObjectType;

// The matrix product applies in reverse of the calls: a part is scaled first, then turned about Z,
// X and Y, and moved last. The offset p is therefore not affected by the part's own scale or
// rotation.
glm::mat4 At(glm::vec3 p, glm::vec3 eulerDeg = glm::vec3(0.f), glm::vec3 scale = glm::vec3(1.f)) {
  glm::mat4 m = glm::translate(glm::mat4(1.f), p);
  m = glm::rotate(m, glm::radians(eulerDeg.y), {0, 1, 0});
  m = glm::rotate(m, glm::radians(eulerDeg.x), {1, 0, 0});
  m = glm::rotate(m, glm::radians(eulerDeg.z), {0, 0, 1});
  return glm::scale(m, scale);
}

// Sizes in metres: things a hand holds, 5 to 15 cm.
Mesh Build(ObjectType kind) {
  Mesh m;
  switch (kind) {
    case ObjectType::duck:  // body, head, beak
      // The scale flattens the radius of 0.05 to 0.045 in height, the same as the centre's y, so
      // the body just touches the ground.
      m.Append(Mesh::Sphere(0.05f, 12, 8), At({0, 0.045f, 0}, {}, {1.3f, 0.9f, 1.f}));
      m.Append(Mesh::Sphere(0.032f, 10, 8), At({0.045f, 0.1f, 0}));
      m.Append(Mesh::Box({0.03f, 0.012f, 0.02f}), At({0.082f, 0.098f, 0}));
      break;
    case ObjectType::boot:  // shaft and foot
      m.Append(Mesh::Box({0.06f, 0.12f, 0.07f}), At({0, 0.06f, 0}));
      m.Append(Mesh::Box({0.13f, 0.045f, 0.07f}), At({0.035f, 0.0225f, 0}));
      break;
    case ObjectType::zippo:  // body and lid
      m.Append(Mesh::Box({0.038f, 0.045f, 0.013f}), At({0, 0.0225f, 0}));
      m.Append(Mesh::Box({0.038f, 0.018f, 0.013f}), At({0, 0.056f, 0}));
      break;
    case ObjectType::soap:
      m.Append(Mesh::Box({0.09f, 0.03f, 0.06f}), At({0, 0.015f, 0}));
      break;
    case ObjectType::bear:  // body, head, two ears
      m.Append(Mesh::Sphere(0.045f, 12, 8), At({0, 0.045f, 0}, {}, {1.f, 1.15f, 0.9f}));
      m.Append(Mesh::Sphere(0.034f, 10, 8), At({0, 0.115f, 0}));
      m.Append(Mesh::Sphere(0.012f, 8, 6), At({0.026f, 0.143f, 0}));
      m.Append(Mesh::Sphere(0.012f, 8, 6), At({-0.026f, 0.143f, 0}));
      break;
    case ObjectType::cup:  // body and handle
      m.Append(Mesh::Cylinder(0.035f, 0.08f, 14), At({0, 0.04f, 0}));
      m.Append(Mesh::Box({0.012f, 0.05f, 0.012f}), At({0.045f, 0.045f, 0}));
      break;
    case ObjectType::ring:  // a band of small boxes and a stone
      for (int i = 0; i < 12; ++i) {
        float a = i * 30.f;
        // Twelve steps of 30 degrees close the circle, centred at y 0.028. At i = 3 the angle is
        // 90 and the box sits at (0, 0.053). Turning each box by the same angle keeps its long
        // side along the band.
        glm::vec3 p{0.025f * std::cos(glm::radians(a)), 0.028f + 0.025f * std::sin(glm::radians(a)), 0};
        m.Append(Mesh::Box({0.008f, 0.014f, 0.008f}), At(p, {0, 0, a}));
      }
      m.Append(Mesh::Sphere(0.009f, 8, 6), At({0, 0.056f, 0}));
      break;
    case ObjectType::clock:  // face, rim, two bells
      // Tipped 90 degrees about X, the cylinder's axis runs along Z and the face stands upright.
      // Its lowest point is 0.05 - 0.045 = 0.005, and the two small boxes below reach from 0 to
      // 0.02 to hold it up.
      m.Append(Mesh::Cylinder(0.045f, 0.025f, 18), At({0, 0.05f, 0}, {90, 0, 0}));
      m.Append(Mesh::Sphere(0.015f, 8, 6), At({0.03f, 0.095f, 0}));
      m.Append(Mesh::Sphere(0.015f, 8, 6), At({-0.03f, 0.095f, 0}));
      m.Append(Mesh::Box({0.012f, 0.02f, 0.012f}), At({0.03f, 0.01f, 0}));
      m.Append(Mesh::Box({0.012f, 0.02f, 0.012f}), At({-0.03f, 0.01f, 0}));
      break;
    case ObjectType::coin:
      m.Append(Mesh::Cylinder(0.028f, 0.005f, 18), At({0, 0.0025f, 0}));
      break;
    case ObjectType::can:  // body and rim
      m.Append(Mesh::Cylinder(0.033f, 0.11f, 16), At({0, 0.055f, 0}));
      m.Append(Mesh::Cylinder(0.028f, 0.006f, 16), At({0, 0.113f, 0}));
      break;
  }
  // A value matching no case comes out as an empty mesh.
  return m;
}

}  // namespace

std::shared_ptr<Mesh> OreMesh(ObjectType kind) {
  // The enum value is the index, so the kinds must stay numbered 0 to 9; a new kind needs a larger
  // array as well as a case in Build. The table holds its own reference, so a mesh outlives the
  // objects showing it, and a change to one is seen by all its users.
  static std::array<std::shared_ptr<Mesh>, 10> meshes;
  auto& m = meshes[static_cast<size_t>(kind)];
  if (!m) m = std::make_shared<Mesh>(Build(kind));
  return m;
}

glm::vec4 OreColor(ObjectType kind) {
  switch (kind) {
    case ObjectType::duck: return {1.0f, 0.85f, 0.1f, 1};
    case ObjectType::boot: return {0.35f, 0.22f, 0.12f, 1};
    case ObjectType::zippo: return {0.8f, 0.8f, 0.82f, 1};
    case ObjectType::soap: return {0.95f, 0.7f, 0.85f, 1};
    case ObjectType::bear: return {0.6f, 0.4f, 0.22f, 1};
    case ObjectType::cup: return {0.92f, 0.92f, 0.9f, 1};
    case ObjectType::ring: return {1.0f, 0.82f, 0.25f, 1};
    case ObjectType::clock: return {0.85f, 0.15f, 0.12f, 1};
    case ObjectType::coin: return {0.95f, 0.78f, 0.3f, 1};
    case ObjectType::can: return {0.2f, 0.45f, 0.85f, 1};
  }
  // White is the fallback for a value outside the listed kinds.
  return glm::vec4(1.f);
}

}  // namespace scenes
