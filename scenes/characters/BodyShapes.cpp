/*
 * Makes low-poly pieces for a body. Each shape is built in a mesh of its own near the origin or
 * between its end points, then turned, moved and appended to the caller's mesh, so repeated calls
 * add up to one body. Vertices go through one helper that keeps positions, normals, uvs and
 * colours the same length, and triangles through another that picks the winding from a centre
 * point. That centre must lie on the inner side of every face, or the face turns inside out.
 */
#include "scenes/characters/BodyShapes.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace scenes::body {
namespace {

// Winds every triangle counter-clockwise seen from outside a convex piece around `centre`, so
// the pieces can be written corner by corner without minding the order.
void Tri(Mesh& m, uint32_t a, uint32_t b, uint32_t c, glm::vec3 centre) {
  // Corners (0,0,1), (0,1,1), (1,0,1) around the origin give the normal (0,0,-1), while their
  // middle lies towards +z; the dot product is -1, so b and c are swapped.
  glm::vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
  glm::vec3 n = glm::cross(pb - pa, pc - pa);
  if (glm::dot(n, (pa + pb + pc) / 3.f - centre) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

uint32_t Vert(Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv, glm::vec4 color) {
  m.positions.push_back(p);
  // Normalizing a zero vector would give NaN, so a normal too short to have a direction becomes
  // straight up.
  m.normals.push_back(glm::length(n) > 1e-6f ? glm::normalize(n) : glm::vec3(0, 1, 0));
  m.uvs.push_back(uv);
  m.colors.push_back(color);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// A cap of `ring` (already in the mesh) as a fan around its centre, with its own flat vertices.
void Cap(Mesh& m, const std::vector<glm::vec3>& ring, glm::vec3 outward, glm::vec4 color, glm::vec3 centre) {
  glm::vec3 mid(0.f);
  for (auto& p : ring) mid += p;
  mid /= static_cast<float>(ring.size());
  uint32_t c = Vert(m, mid, outward, {0.5f, 0.5f}, color);
  // The ring's points are added again because the side walls' vertices carry sideways normals, and
  // sharing them would smooth the edge.
  uint32_t first = static_cast<uint32_t>(m.positions.size());
  for (auto& p : ring) Vert(m, p, outward, glm::vec2(p.x, p.z) * 2.f, color);
  auto n = static_cast<uint32_t>(ring.size());
  for (uint32_t i = 0; i < n; ++i) Tri(m, c, first + i, first + (i + 1) % n, centre);
}

void AppendPlaced(Mesh& out, const Mesh& piece, glm::vec3 at = glm::vec3(0.f), glm::vec3 eulerDeg = glm::vec3(0.f)) {
  // The turn is applied first, about the piece's own origin, and the move after it.
  glm::mat4 m = glm::translate(glm::mat4(1.f), at) * glm::mat4_cast(glm::quat(glm::radians(eulerDeg)));
  // Has to be read before Append, which fills `out`.
  bool first = out.positions.empty();
  out.Append(piece, m);
  // Mesh::Append drops the colours of a piece appended to an empty mesh; colours do not move
  // with the transform, so the piece's own are the right ones.
  if (first) out.colors = piece.colors;
}

}  // namespace

void Limb(Mesh& out, glm::vec3 from, glm::vec3 to, glm::vec2 rFrom, glm::vec2 rTo, glm::vec4 color, int sides,
          bool capped) {
  // Fewer than three sides would enclose no volume.
  sides = std::max(sides, 3);
  Mesh m;
  const float step = glm::two_pi<float>() / static_cast<float>(sides);
  glm::vec3 centre = (from + to) * 0.5f;
  float len = glm::distance(from, to);
  std::vector<glm::vec3> ringA, ringB;
  for (int i = 0; i < sides; ++i) {
    // Half a step of phase puts a flat face, not an edge, to the front.
    float a = step * (static_cast<float>(i) + 0.5f);
    glm::vec3 dir(std::cos(a), 0, std::sin(a));
    ringA.push_back(from + glm::vec3(dir.x * rFrom.x, 0, dir.z * rFrom.y));
    ringB.push_back(to + glm::vec3(dir.x * rTo.x, 0, dir.z * rTo.y));
  }
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (int i = 0; i < sides; ++i) {
    float a = step * (static_cast<float>(i) + 0.5f);
    glm::vec3 n(std::cos(a), 0, std::sin(a));
    float u = static_cast<float>(i) / static_cast<float>(sides);
    Vert(m, ringA[i], n, {u, 0}, color);
    Vert(m, ringB[i], n, {u, len * 2.f}, color);
  }
  for (int i = 0; i < sides; ++i) {
    // Vertices alternate between the two ends. With 6 sides, face 5 has a=10 and b=11, and the
    // modulo brings c and d back to 0 and 1, closing the wall.
    uint32_t a = base + 2 * i, b = a + 1, c = base + 2 * ((i + 1) % sides), d = c + 1;
    Tri(m, a, b, d, centre);
    Tri(m, a, d, c, centre);
  }
  // Ends at the same point have no direction; up stands in and the division by zero is avoided.
  glm::vec3 axis = len > 1e-6f ? (to - from) / len : glm::vec3(0, 1, 0);
  if (capped) {
    Cap(m, ringA, -axis, color, centre);
    Cap(m, ringB, axis, color, centre);
  }
  AppendPlaced(out, m);
}

void Tapered(Mesh& out, float y0, float y1, glm::vec2 bottom, glm::vec2 top, glm::vec4 color, glm::vec3 offset,
             float topShiftZ) {
  Mesh m;
  glm::vec3 centre(0, (y0 + y1) * 0.5f, 0);
  auto corner = [&](int i, float y, glm::vec2 s) {
    // Corners 0 to 3 run round the rectangle, (-,-), (+,-), (+,+), (-,+), so corner i and the next
    // one always share an edge.
    float sx = (i == 0 || i == 3) ? -1.f : 1.f, sz = (i < 2) ? -1.f : 1.f;
    return glm::vec3(sx * s.x * 0.5f, y, sz * s.y * 0.5f);
  };
  glm::vec3 lo[4], hi[4];
  for (int i = 0; i < 4; ++i) lo[i] = corner(i, y0, bottom), hi[i] = corner(i, y1, top) + glm::vec3(0, 0, topShiftZ);
  // Half the shift keeps the centre midway between the two faces: a top moved by 0.1 puts it at z
  // 0.05.
  centre.z = topShiftZ * 0.5f;
  auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    // Each face gets four vertices of its own to stay flat shaded, and its normal is flipped
    // outward by the same test Tri uses.
    glm::vec3 n = glm::cross(b - a, d - a);
    if (glm::dot(n, (a + b + c + d) * 0.25f - centre) < 0) n = -n;
    float w = glm::distance(a, b), h = glm::distance(a, d);
    uint32_t i0 = Vert(m, a, n, {0, 0}, color), i1 = Vert(m, b, n, {w * 2, 0}, color);
    uint32_t i2 = Vert(m, c, n, {w * 2, h * 2}, color), i3 = Vert(m, d, n, {0, h * 2}, color);
    Tri(m, i0, i1, i2, centre);
    Tri(m, i0, i2, i3, centre);
  };
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    quad(lo[i], lo[j], hi[j], hi[i]);
  }
  quad(lo[0], lo[1], lo[2], lo[3]);
  quad(hi[0], hi[1], hi[2], hi[3]);
  AppendPlaced(out, m, offset, glm::vec3(0.f));
}

void Box(Mesh& out, glm::vec3 centre, glm::vec3 size, glm::vec4 color, glm::vec3 eulerDeg) {
  Mesh m = Mesh::Box(size);
  m.colors.assign(m.positions.size(), color);
  for (auto& uv : m.uvs) uv *= 2.f;
  AppendPlaced(out, m, centre, eulerDeg);
}

void Ellipsoid(Mesh& out, glm::vec3 centre, glm::vec3 radii, glm::vec4 color, int seg, int rings, float cap,
               glm::vec3 eulerDeg) {
  seg = std::max(seg, 3);
  rings = std::max(rings, 2);
  // The cut lies at height 1 - 2 * cap in units of radii.y: cap 0.25 gives 0.5, an angle of 60
  // degrees, and cap 1 gives -1, the bottom pole.
  cap = std::clamp(cap, 0.05f, 1.f);
  Mesh m;
  // Rings from the top pole down to the cap's edge (the bottom pole for a whole ellipsoid).
  float phiEnd = std::acos(1.f - 2.f * cap);
  std::vector<uint32_t> prev;
  uint32_t top = Vert(m, {0, radii.y, 0}, {0, 1, 0}, {0.5f, 0}, color);
  for (int j = 1; j <= rings; ++j) {
    float phi = phiEnd * static_cast<float>(j) / static_cast<float>(rings);
    // A whole ellipsoid ends in a single vertex; a full ring there would collapse into triangles
    // without area.
    bool pole = cap >= 1.f && j == rings;
    std::vector<uint32_t> row;
    if (pole) {
      row.push_back(Vert(m, {0, -radii.y, 0}, {0, -1, 0}, {0.5f, 1}, color));
    } else {
      for (int i = 0; i < seg; ++i) {
        float th = glm::two_pi<float>() * (static_cast<float>(i) + 0.5f) / static_cast<float>(seg);
        glm::vec3 n(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
        // Dividing by the radii gives the true normal of a stretched sphere; multiplying, as for
        // the position, would tilt it the wrong way.
        row.push_back(Vert(m, n * radii, n / radii, {static_cast<float>(i) / seg, phi}, color));
      }
    }
    for (int i = 0; i < seg; ++i) {
      int k = (i + 1) % seg;
      if (j == 1) {
        Tri(m, top, row[i], row[k], glm::vec3(0.f));
      } else if (pole) {
        Tri(m, prev[i], prev[k], row[0], glm::vec3(0.f));
      } else {
        Tri(m, prev[i], row[i], row[k], glm::vec3(0.f));
        Tri(m, prev[i], row[k], prev[k], glm::vec3(0.f));
      }
    }
    prev = std::move(row);
  }
  if (cap < 1.f) {
    // Closes the cut so the cap reads solid from below as well.
    std::vector<glm::vec3> ring;
    for (uint32_t i : prev) ring.push_back(m.positions[i]);
    // The top pole serves as the centre because it is above every cut. Seen from the origin, a cut
    // with cap below 0.5 lies higher up and its triangles would be wound to face upward.
    Cap(m, ring, {0, -1, 0}, color, glm::vec3(0, radii.y, 0));
  }
  AppendPlaced(out, m, centre, eulerDeg);
}

}  // namespace scenes::body
