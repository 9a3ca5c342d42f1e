#include "engine/terrain/Mesher.h"

#include "engine/terrain/TerrainField.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::terrain {

namespace {

using RowBits = Mesher::RowBits;
static_assert(kHoleBit == 0x80, "the hole bits of a row are read as the bytes' top bits");

// The twelve edges of a cell in the order their crossings are summed: for each q, one along x,
// one along y, one along z. A vertex sums only its crossed edges, in this order: the edges it
// skips would have added exact zeros, so the mean is bit for bit the one of all twelve.
// `add` holds the edge's fixed coordinates across its axis (0 on the axis), `unit` its axis.
struct Edge {
  std::uint8_t c0, c1;
  float add[3], unit[3];
};

constexpr std::array<Edge, 12> MakeEdges() {
  std::array<Edge, 12> e{};
  for (int q = 0; q < 4; ++q) {
    const float o1 = float(q & 1), o2 = float(q >> 1);
    const int y0 = (q & 1) | ((q >> 1) << 2);
    e[q * 3 + 0] = {std::uint8_t(q * 2), std::uint8_t(q * 2 + 1), {0, o1, o2}, {1, 0, 0}};
    e[q * 3 + 1] = {std::uint8_t(y0), std::uint8_t(y0 + 2), {o1, 0, o2}, {0, 1, 0}};
    e[q * 3 + 2] = {std::uint8_t(q), std::uint8_t(q + 4), {o1, o2, 0}, {0, 0, 1}};
  }
  return e;
}
constexpr std::array<Edge, 12> kEdges = MakeEdges();

// For each sign mask of a cell's corners (bit k: corner k solid): its crossed edges and its
// solid corners, in ascending order. Worked out once, at compile time, instead of per cell.
struct MaskLists {
  std::uint8_t edgeCount[256] = {}, edges[256][12] = {};
  std::uint8_t solidCount[256] = {}, solids[256][8] = {};
};

constexpr MaskLists MakeMaskLists() {
  MaskLists l;
  for (int mask = 0; mask < 256; ++mask) {
    for (int e = 0; e < 12; ++e)
      if (((mask >> kEdges[e].c0) ^ (mask >> kEdges[e].c1)) & 1) l.edges[mask][l.edgeCount[mask]++] = std::uint8_t(e);
    for (int k = 0; k < 8; ++k)
      if (mask >> k & 1) l.solids[mask][l.solidCount[mask]++] = std::uint8_t(k);
  }
  return l;
}
constexpr MaskLists kLists = MakeMaskLists();

// The top bits of `count` bytes as a bit row. Reads up to 15 bytes past `count`.
RowBits TopBits(const std::uint8_t* p, int count) {
  RowBits r = 0;
#if defined(__SSE2__)
  for (int x = 0; x < count; x += 16)
    r |= RowBits(unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x))))) << x;
#else
  for (int x = 0; x < count; ++x) r |= RowBits(p[x] >> 7) << x;
#endif
  return r & ((RowBits(1) << count) - 1);
}

}  // namespace

void Mesher::MeshChunk(const TerrainField& field, ChunkCoord c, ChunkMesh& out) {
  out.Clear();
  out.coord = c;
  const TerrainGrid& grid = field.Grid();
  const int n = grid.N();
  const int* sc = grid.SampleCount();
  const int base[3] = {c.x * n, c.y * n, c.z * n};
  int cellMax[3];
  for (int a = 0; a < 3; ++a) {
    cellMax[a] = std::min(n, sc[a] - 2 - base[a]);
    if (cellMax[a] < 0) return;
  }
  // The corners of cells 0..N: samples 0..N+1. The slack past the end is for TopBits.
  const int M = n + 2;
  const std::size_t total = std::size_t(M) * M * M;
  d_.resize(total + 16);
  m_.resize(total + 16);
  field.GatherBlock({base[0], base[1], base[2]}, M, d_.data(), m_.data());
  const int sy = M, sz = M * M;
  const int corner[8] = {0, 1, sy, sy + 1, sz, sz + 1, sz + sy, sz + sy + 1};
  const float voxel = grid.Voxel();
  const glm::vec3 origin = grid.Settings().origin;
  const std::int8_t* D = d_.data();
  const std::uint8_t* Mat = m_.data();

  // Signs and holes as one bit per sample, a row of x at a time: a row of cells then finds the
  // cells the surface crosses with a few word operations, and a block of one sign has none.
  const int rows = M * M;
  solidRows_.resize(std::size_t(rows));
  holeRows_.resize(std::size_t(rows));
  const auto* U = reinterpret_cast<const std::uint8_t*>(D);
  RowBits anySolid = 0, allSolid = ~RowBits(0);
  for (int r = 0; r < rows; ++r) {
    const RowBits s = TopBits(U + std::size_t(r) * M, M);
    solidRows_[r] = s;
    anySolid |= s;
    allSolid &= s;
  }
  if (!anySolid || allSolid == (RowBits(1) << M) - 1) return;
  for (int r = 0; r < rows; ++r) holeRows_[r] = TopBits(Mat + std::size_t(r) * M, M);

  // A vertex's index lives in a slice of cells kept for two values of z (quads look back one
  // cell at most); vertRows_ says which cells have a vertex, so nothing needs clearing.
  const int V = n + 1;
  vert_.resize(std::size_t(2) * V * V);
  vertRows_.resize(std::size_t(V) * V);
  const RowBits cellBits = (RowBits(1) << (cellMax[0] + 1)) - 1;
  auto vertAt = [&](int x, int y, int z) -> std::int32_t {
    return (vertRows_[y + V * z] >> x & 1) ? vert_[x + V * (y + V * (z & 1))] : -1;
  };

  for (int z = 0; z <= cellMax[2]; ++z)
    for (int y = 0; y <= cellMax[1]; ++y) {
      const int r = y + M * z;
      const RowBits s00 = solidRows_[r], s10 = solidRows_[r + 1], s01 = solidRows_[r + M], s11 = solidRows_[r + M + 1];
      const RowBits any = s00 | s10 | s01 | s11, all = s00 & s10 & s01 & s11;
      const RowBits holes = holeRows_[r] | holeRows_[r + 1] | holeRows_[r + M] | holeRows_[r + M + 1];
      const RowBits cells = (any | any >> 1) & ~(all & all >> 1) & ~(holes | holes >> 1) & cellBits;
      vertRows_[y + V * z] = cells;
      if (!cells) continue;
      const int row = sy * y + sz * z;
      for (int word = 0; word < 2; ++word) {
        for (std::uint64_t bits = std::uint64_t(cells >> (64 * word)); bits; bits &= bits - 1) {
          const int x = 64 * word + __builtin_ctzll(bits);
          const int b = row + x;
          float cd[8];
          int mask = 0;
          for (int k = 0; k < 8; ++k) {
            const std::int8_t dv = D[b + corner[k]];
            cd[k] = dv;
            mask |= int(std::uint8_t(dv) >> 7) << k;
          }
          // Mean of the edge crossings. A crossed edge has one sample of each sign, so its
          // denominator is never zero.
          const int crossed = kLists.edgeCount[mask];
          const std::uint8_t* edges = kLists.edges[mask];
          float px = 0, py = 0, pz = 0;
          for (int i = 0; i < crossed; ++i) {
            const Edge& e = kEdges[edges[i]];
            const float t = cd[e.c0] / (cd[e.c0] - cd[e.c1]);
            px += e.add[0] + t * e.unit[0];
            py += e.add[1] + t * e.unit[1];
            pz += e.add[2] + t * e.unit[2];
          }
          const glm::vec3 p = glm::vec3(px, py, pz) * (1.0f / float(crossed));

          // The normal is the gradient of the cell's trilinear field at the vertex: smooth
          // across the surface, and the same in both chunks of a border cell.
          const float ax = 1 - p.x, ay = 1 - p.y, az = 1 - p.z;
          const glm::vec3 g(
              ((cd[1] - cd[0]) * ay + (cd[3] - cd[2]) * p.y) * az + ((cd[5] - cd[4]) * ay + (cd[7] - cd[6]) * p.y) * p.z,
              ((cd[2] - cd[0]) * ax + (cd[3] - cd[1]) * p.x) * az + ((cd[6] - cd[4]) * ax + (cd[7] - cd[5]) * p.x) * p.z,
              ((cd[4] - cd[0]) * ax + (cd[5] - cd[1]) * p.x) * ay + ((cd[6] - cd[2]) * ax + (cd[7] - cd[3]) * p.x) * p.y);
          const float gl2 = glm::dot(g, g);

          // Texture weights: the solid corners' textures, weighted trilinearly at the vertex.
          MaterialWeights mw;
          const int solidCount = kLists.solidCount[mask];
          const std::uint8_t* solids = kLists.solids[mask];
          const std::uint8_t first = Mat[b + corner[solids[0]]] & kTextureMask;
          bool same = true;
          for (int i = 1; i < solidCount; ++i) same &= (Mat[b + corner[solids[i]]] & kTextureMask) == first;
          if (same) {
            mw.w[first] = 255;
          } else {
            const float wx[2] = {ax, p.x}, wy[2] = {ay, p.y}, wz[2] = {az, p.z};
            float acc[8] = {};
            float solidWeight = 0;
            for (int i = 0; i < solidCount; ++i) {
              const int k = solids[i];
              const float w = wx[k & 1] * wy[k >> 1 & 1] * wz[k >> 2 & 1] + 1e-6f;
              acc[Mat[b + corner[k]] & kTextureMask] += w;
              solidWeight += w;
            }
            int sum = 0, top = 0;
            const float toByte = 255.0f / solidWeight;
            for (int t = 0; t < 8; ++t) {
              mw.w[t] = std::uint8_t(acc[t] * toByte + 0.5f);
              sum += mw.w[t];
              if (acc[t] > acc[top]) top = t;
            }
            mw.w[top] = std::uint8_t(mw.w[top] + (255 - sum));
          }

          const std::int32_t self = std::int32_t(out.positions.size());
          vert_[x + V * (y + V * (z & 1))] = self;
          out.positions.push_back(origin + (glm::vec3(float(base[0] + x), float(base[1] + y), float(base[2] + z)) + p) * voxel);
          out.normals.push_back(gl2 > 1e-12f ? g * (1.0f / std::sqrt(gl2)) : glm::vec3(0, 1, 0));
          out.materials.push_back(mw);

          // Quads of the crossed edges at this cell's lowest corner that the chunk owns: along
          // the edge's axis [0, N), across it [1, N]. Their other three cells come earlier in
          // the walk, so their vertices exist already (or never will: holes, other chunks).
          const int at[3] = {x, y, z};
          for (int a = 0; a < 3; ++a) {
            const int u = (a + 1) % 3, v = (a + 2) % 3;
            if (at[a] >= n || at[u] < 1 || at[v] < 1) continue;
            const bool in0 = (mask & 1) != 0, in1 = (mask >> (1 << a) & 1) != 0;
            if (in0 == in1) continue;
            int c0[3] = {x, y, z}, c1[3] = {x, y, z}, c3[3] = {x, y, z};
            --c0[u], --c0[v], --c1[v], --c3[u];
            const std::int32_t q0 = vertAt(c0[0], c0[1], c0[2]), q1 = vertAt(c1[0], c1[1], c1[2]);
            const std::int32_t q3 = vertAt(c3[0], c3[1], c3[2]);
            if ((q0 | q1 | q3) < 0) continue;
            const auto i0 = std::uint32_t(q0), i1 = std::uint32_t(q1), i2 = std::uint32_t(self), i3 = std::uint32_t(q3);
            // Solid below, air above along the axis: the face looks along +axis.
            const std::size_t end = out.indices.size();
            out.indices.resize(end + 6);
            std::uint32_t* w = out.indices.data() + end;
            const std::uint32_t a1 = in0 ? i1 : i3, a3 = in0 ? i3 : i1;
            w[0] = i0, w[1] = a1, w[2] = i2, w[3] = i0, w[4] = i2, w[5] = a3;
          }
        }
      }
    }
}

}  // namespace engine::terrain
