/*
 * Builds, merges and repairs triangle meshes, and gives each an id and a version by which a GPU
 * copy can be matched to it. The flat shapes go through AddQuad, while spheres and capsules share
 * RoundBody, which joins a cylinder's side on with Append. Destroyed meshes push their id to the
 * registered sinks. The id counter and the sink list are globals without a lock, so creating,
 * copying and destroying meshes must not overlap between threads.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine::render {
namespace {

// Counts up and never hands an id out again, so an id left in a sink cannot be mistaken for a
// newer mesh. 0 names no mesh.
uint64_t g_nextId = 1;
std::vector<std::vector<uint64_t>*> g_listeners;

// c is the centre and u, v are half-edges, so the quad measures 2|u| by 2|v|. They may come in
// either order, as the sign of (u x v).n picks the winding: Box's +X face has u along +Z and v
// along +Y, their cross product points to -X, and the second index order is used. Each quad gets
// its own four vertices, which keeps the edges between faces hard.
void AddQuad(Mesh& m, glm::vec3 c, glm::vec3 u, glm::vec3 v, glm::vec3 n, glm::vec2 uvSize) {
  auto base = static_cast<uint32_t>(m.positions.size());
  const glm::vec3 corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
  const glm::vec2 uv[4] = {{0, 0}, {uvSize.x, 0}, {uvSize.x, uvSize.y}, {0, uvSize.y}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(corners[i]);
    m.normals.push_back(n);
    m.uvs.push_back(uv[i]);
  }
  // u x v must point along n for counter-clockwise order seen from outside.
  if (glm::dot(glm::cross(u, v), n) >= 0)
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  else
    m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

}  // namespace

Mesh::Mesh() : id_(g_nextId++) {}
// A copy takes a fresh id and starts at version 1. Sharing the id would let the copy's destruction
// report the source mesh as gone.
Mesh::Mesh(const Mesh& o)
    : positions(o.positions), normals(o.normals), uvs(o.uvs), colors(o.colors), weights(o.weights),
      indices(o.indices), id_(g_nextId++) {}
Mesh& Mesh::operator=(const Mesh& o) {
  positions = o.positions;
  normals = o.normals;
  uvs = o.uvs;
  colors = o.colors;
  weights = o.weights;
  indices = o.indices;
  // The target keeps its own id on assignment, so only the raised version tells that its contents
  // changed.
  MarkDirty();
  return *this;
}
Mesh::~Mesh() {
  // Temporaries report too, such as the band in RoundBody, so a sink must expect ids that were
  // never drawn.
  for (auto* sink : g_listeners) sink->push_back(id_);
}

void Mesh::ListenForDestroyed(std::vector<uint64_t>* sink) { g_listeners.push_back(sink); }
void Mesh::StopListening(std::vector<uint64_t>* sink) {
  // Removes every entry of this sink, even if it was registered more than once.
  g_listeners.erase(std::remove(g_listeners.begin(), g_listeners.end(), sink), g_listeners.end());
}

void Mesh::MarkDirty() { ++version_; }

Bounds Mesh::bounds() const {
  Bounds b;
  if (positions.empty()) return b;
  // Starting from the first vertex and not from the zero defaults keeps the origin out of the box
  // unless the mesh reaches it. An empty mesh returns the zero box above.
  b.min = b.max = positions[0];
  for (const auto& p : positions) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

bool Mesh::Validate() {
  bool ok = true;
  const size_t n = positions.size();
  // Indices are repaired before the normals, because rebuilding normals looks positions up through
  // them.
  for (auto& i : indices)
    if (i >= n) {
      ok = false;
      i = 0;
    }
  if (indices.size() % 3 != 0) {
    ok = false;
    // Integer division drops an incomplete last triangle: 8 indices become 6.
    indices.resize(indices.size() / 3 * 3);
  }
  // Missing normals or uvs are filled without clearing ok, as leaving them out is allowed.
  if (normals.size() != n) {
    normals.assign(n, glm::vec3(0.f));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      glm::vec3 a = positions[indices[t]], b = positions[indices[t + 1]], c = positions[indices[t + 2]];
      // Left unnormalised: its length is twice the triangle's area, so large triangles weigh more
      // in the smooth normal.
      glm::vec3 fn = glm::cross(b - a, c - a);
      for (int k = 0; k < 3; ++k) normals[indices[t + k]] += fn;
    }
    // A vertex used by no triangle, or only by zero-area ones, sums to zero; normalising that
    // would give NaN, so it gets +Y.
    for (auto& v : normals) v = glm::length(v) > 1e-12f ? glm::normalize(v) : glm::vec3(0, 1, 0);
  }
  if (uvs.size() != n) uvs.assign(n, glm::vec2(0.f));
  if (!colors.empty() && colors.size() != n) {
    ok = false;
    colors.clear();
  }
  if (!weights.empty() && weights.size() != n) {
    ok = false;
    weights.clear();
  }
  if (!ok) log::Warn("mesh {}: malformed arrays repaired ({} vertices, {} indices)", id_, n, indices.size());
  MarkDirty();
  return ok;
}

void Mesh::Append(const Mesh& other, const glm::mat4& m) {
  auto base = static_cast<uint32_t>(positions.size());
  // Keeps normals perpendicular under uneven scale: with a scale of (2, 1, 1), the direction (1,
  // 1, 0) becomes (0.5, 1, 0) before normalising. The upper 3x3 of m must be invertible.
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  // A mirroring transform turns triangles inside out, so b and c are swapped below to keep them
  // counter-clockwise from outside.
  bool flip = glm::determinant(glm::mat3(m)) < 0;
  const size_t n = other.positions.size();
  // Colours and weights stay aligned with the vertices: fill whichever side lacks them. Decided
  // before the loop: appending coloured vertices to an empty mesh must keep their colours.
  const bool addColors = !other.colors.empty() || !colors.empty();
  const bool addWeights = !other.weights.empty() || !weights.empty();
  // White leaves the material colour unchanged. Appending 3 coloured vertices to 4 plain ones
  // first stores 4 whites, then the 3 colours.
  if (addColors && colors.empty()) colors.assign(positions.size(), glm::vec4(1.f));
  if (addWeights && weights.empty()) weights.assign(positions.size(), glm::vec4(0.f));
  for (size_t i = 0; i < n; ++i) {
    positions.push_back(glm::vec3(m * glm::vec4(other.positions[i], 1.f)));
    // Short arrays in `other` are padded here, but this mesh's own normals and uvs are not: they
    // must already match its positions, or the new entries land on the wrong vertices.
    glm::vec3 nrm = i < other.normals.size() ? other.normals[i] : glm::vec3(0, 1, 0);
    normals.push_back(glm::normalize(nm * nrm));
    uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0.f));
    if (addColors) colors.push_back(i < other.colors.size() ? other.colors[i] : glm::vec4(1.f));
    if (addWeights) weights.push_back(i < other.weights.size() ? other.weights[i] : glm::vec4(0.f));
  }
  for (size_t t = 0; t + 2 < other.indices.size(); t += 3) {
    uint32_t a = other.indices[t] + base, b = other.indices[t + 1] + base, c = other.indices[t + 2] + base;
    if (flip) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  MarkDirty();
}

Mesh Mesh::Box(glm::vec3 s) {
  Mesh m;
  glm::vec3 h = s * 0.5f;
  // The uv size is the face's size in units, so a texture repeats once per unit and does not
  // stretch with the box.
  AddQuad(m, {h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {1, 0, 0}, {s.z, s.y});
  AddQuad(m, {-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {-1, 0, 0}, {s.z, s.y});
  AddQuad(m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, 1, 0}, {s.x, s.z});
  AddQuad(m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, -1, 0}, {s.x, s.z});
  AddQuad(m, {0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1}, {s.x, s.y});
  AddQuad(m, {0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1}, {s.x, s.y});
  return m;
}

Mesh Mesh::Plane(glm::vec2 s) {
  Mesh m;
  AddQuad(m, {0, 0, 0}, {s.x * 0.5f, 0, 0}, {0, 0, s.y * 0.5f}, {0, 1, 0}, s);
  return m;
}

Mesh Mesh::Picture(glm::vec2 s) {
  Mesh m;
  AddQuad(m, {0, 0, 0}, {s.x * 0.5f, 0, 0}, {0, s.y * 0.5f, 0}, {0, 0, -1}, {1, 1});
  // AddQuad counts v up from the bottom edge; a picture's first row is its top.
  for (glm::vec2& uv : m.uvs) uv.y = 1.f - uv.y;
  return m;
}

Mesh Mesh::Cylinder(float r, float height, int seg) {
  seg = std::max(seg, 3);
  Mesh m;
  const float h = height * 0.5f;
  const float step = glm::two_pi<float>() / static_cast<float>(seg);
  // Side: seg+1 columns so the uv seam has its own vertices.
  for (int i = 0; i <= seg; ++i) {
    float a = step * static_cast<float>(i);
    glm::vec3 n{std::cos(a), 0, std::sin(a)};
    for (float y : {-h, h}) {
      m.positions.push_back(n * r + glm::vec3(0, y, 0));
      m.normals.push_back(n);
      m.uvs.push_back({static_cast<float>(i) / static_cast<float>(seg), y > 0 ? 1.f : 0.f});
    }
  }
  for (int i = 0; i < seg; ++i) {
    // Column i holds its bottom vertex at 2i and its top at 2i + 1, because the loop above visits
    // -h first. c and d are the same pair in the next column.
    uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
  }
  // The caps repeat the rim with vertical normals, so the edge to the side shades sharply.
  for (float sy : {1.f, -1.f}) {
    auto centre = static_cast<uint32_t>(m.positions.size());
    m.positions.push_back({0, sy * h, 0});
    m.normals.push_back({0, sy, 0});
    m.uvs.push_back({0.5f, 0.5f});
    for (int i = 0; i < seg; ++i) {
      float a = step * static_cast<float>(i);
      m.positions.push_back({std::cos(a) * r, sy * h, std::sin(a) * r});
      m.normals.push_back({0, sy, 0});
      m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < seg; ++i) {
      // The modulo closes the disc: with 16 segments the last triangle joins rim vertex 15 to 0.
      uint32_t a = centre + 1 + i, b = centre + 1 + (i + 1) % seg;
      if (sy > 0) m.indices.insert(m.indices.end(), {centre, b, a});
      else m.indices.insert(m.indices.end(), {centre, a, b});
    }
  }
  return m;
}

namespace {
// A sphere split at the equator, the halves `stretch` apart along Y (0: a sphere).
Mesh RoundBody(float r, float stretch, int seg, int rings) {
  seg = std::max(seg, 3);
  rings = std::max(rings, 2) & ~1;  // even, so the equator is a ring
  Mesh m;
  for (int j = 0; j <= rings; ++j) {
    float v = static_cast<float>(j) / static_cast<float>(rings);
    float phi = v * glm::pi<float>();  // 0 top .. pi bottom
    float y = std::cos(phi), s = std::sin(phi);
    float off = (j <= rings / 2 ? 0.5f : -0.5f) * stretch;
    for (int i = 0; i <= seg; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(seg);
      float th = u * glm::two_pi<float>();
      glm::vec3 n{s * std::cos(th), y, s * std::sin(th)};
      m.positions.push_back(n * r + glm::vec3(0, off, 0));
      m.normals.push_back(n);
      m.uvs.push_back({u, 1.f - v});
    }
  }
  const int cols = seg + 1;
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < seg; ++i) {
      uint32_t a = j * cols + i, b = a + 1, c = a + cols, d = c + 1;
      // At the poles a ring shrinks to one point, so one triangle of each quad would have no area
      // and is skipped. 16 segments and 8 rings give 224 triangles.
      if (j != 0) m.indices.insert(m.indices.end(), {a, b, c});
      if (j != rings - 1) m.indices.insert(m.indices.end(), {b, d, c});
    }
  // The stretched band between the halves.
  if (stretch > 0) {
    Mesh band = Mesh::Cylinder(r, stretch, seg);
    // Relies on Cylinder writing its side before its caps: for 16 segments the first 96 indices
    // and 34 vertices. Changing that order there breaks capsules here.
    band.indices.resize(static_cast<size_t>(seg) * 6);  // side only, no caps
    band.positions.resize(static_cast<size_t>(seg + 1) * 2);
    band.normals.resize(band.positions.size());
    band.uvs.resize(band.positions.size());
    m.Append(band);
  }
  return m;
}
}  // namespace

Mesh Mesh::Sphere(float r, int seg, int rings) { return RoundBody(r, 0.f, seg, rings); }

Mesh Mesh::Capsule(float r, float height, int seg, int rings) {
  // height is the full height with both round ends: radius 0.5 and height 2 leave a stretch of 1.
  // Anything shorter than the diameter becomes a sphere.
  return RoundBody(r, std::max(0.f, height - 2.f * r), seg, rings);
}

}  // namespace engine::render
