#include "engine/terrain/Mesher.h"

#include "engine/terrain/TerrainField.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine::terrain {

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
  // The corners of cells 0..N: samples 0..N+1.
  const int M = n + 2;
  const std::size_t total = std::size_t(M) * M * M;
  d_.resize(total);
  m_.resize(total);
  field.GatherBlock({base[0], base[1], base[2]}, M, d_.data(), m_.data());
  const int sy = M, sz = M * M;
  const int corner[8] = {0, 1, sy, sy + 1, sz, sz + 1, sz + sy, sz + sy + 1};
  const float voxel = grid.Voxel();
  const glm::vec3 origin = grid.Settings().origin;
  const std::int8_t* D = d_.data();
  const std::uint8_t* Mat = m_.data();

  // Signs first, so a cell's test for the surface is a few byte operations on a row; a block
  // of one sign has no surface at all.
  solid_.resize(total);
  std::uint8_t anySolid = 0, allSolid = 1;
  const auto* U = reinterpret_cast<const std::uint8_t*>(D);
  std::uint8_t* S = solid_.data();
  for (std::size_t i = 0; i < total; ++i) {
    const std::uint8_t v = std::uint8_t(U[i] >> 7);
    S[i] = v;
    anySolid |= v;
    allSolid &= v;
  }
  if (!anySolid || allSolid) return;
  const int V = n + 1;
  vert_.assign(std::size_t(V) * V * V, -1);
  std::uint8_t colAnd[66], colOr[66];

  const int step[3] = {1, sy, sz};
  const int vstep[3] = {1, V, V * V};
  for (int z = 0; z <= cellMax[2]; ++z)
    for (int y = 0; y <= cellMax[1]; ++y) {
      const int row = sy * y + sz * z;
      bool any = false;
      for (int x = 0; x <= cellMax[0] + 1; ++x) {
        const int b = row + x;
        colAnd[x] = S[b] & S[b + sy] & S[b + sz] & S[b + sy + sz];
        colOr[x] = S[b] | S[b + sy] | S[b + sz] | S[b + sy + sz];
      }
      for (int x = 0; x <= cellMax[0]; ++x) any |= (colOr[x] | colOr[x + 1]) != (colAnd[x] & colAnd[x + 1]);
      if (!any) continue;
      for (int x = 0; x <= cellMax[0]; ++x) {
        if ((colOr[x] | colOr[x + 1]) == (colAnd[x] & colAnd[x + 1])) continue;
        const int b = row + x;
        std::uint8_t holes = 0;
        for (int k = 0; k < 8; ++k) holes |= Mat[b + corner[k]];
        if (holes & kHoleBit) continue;

        float cd[8];
        int mask = 0;
        for (int k = 0; k < 8; ++k) {
          cd[k] = D[b + corner[k]];
          mask |= S[b + corner[k]] << k;
        }
        // Mean of the edge crossings. Edges come in fours per axis; branch-free, because
        // which edges cross is as good as random. An edge that does not cross contributes 0:
        // its division is not taken at all, since for two same-sign samples one unit apart
        // (-3 and -2) any "safe" denominator trick can still come out as zero.
        float px = 0, py = 0, pz = 0, crossings = 0;
        for (int q = 0; q < 4; ++q) {
          const float o1 = float(q & 1), o2 = float(q >> 1);
          {  // along x: corners q*2, q*2+1 at (y, z) = (o1, o2)
            const int c0 = q * 2, c1 = c0 + 1;
            const float hit = float(((mask >> c0) ^ (mask >> c1)) & 1);
            const float t = hit != 0.0f ? cd[c0] / (cd[c0] - cd[c1]) : 0.0f;
            px += hit * t, py += hit * o1, pz += hit * o2, crossings += hit;
          }
          {  // along y: corners (x, z) = (o1, o2)
            const int c0 = (q & 1) | ((q >> 1) << 2), c1 = c0 + 2;
            const float hit = float(((mask >> c0) ^ (mask >> c1)) & 1);
            const float t = hit != 0.0f ? cd[c0] / (cd[c0] - cd[c1]) : 0.0f;
            px += hit * o1, py += hit * t, pz += hit * o2, crossings += hit;
          }
          {  // along z: corners (x, y) = (o1, o2)
            const int c0 = q, c1 = c0 + 4;
            const float hit = float(((mask >> c0) ^ (mask >> c1)) & 1);
            const float t = hit != 0.0f ? cd[c0] / (cd[c0] - cd[c1]) : 0.0f;
            px += hit * o1, py += hit * o2, pz += hit * t, crossings += hit;
          }
        }
        const glm::vec3 p = glm::vec3(px, py, pz) * (1.0f / crossings);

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
        std::uint8_t first = 0xFF, same = 1;
        for (int k = 0; k < 8; ++k) {
          if (!(mask >> k & 1)) continue;
          const std::uint8_t t = Mat[b + corner[k]] & kTextureMask;
          if (first == 0xFF) first = t;
          same &= std::uint8_t(t == first);
        }
        if (same) {
          mw.w[first] = 255;
        } else {
          const float wx[2] = {ax, p.x}, wy[2] = {ay, p.y}, wz[2] = {az, p.z};
          float acc[8] = {};
          float solidWeight = 0;
          for (int k = 0; k < 8; ++k) {
            if (!(mask >> k & 1)) continue;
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

        const int cell = x + V * (y + V * z);
        const std::int32_t self = std::int32_t(out.positions.size());
        vert_[cell] = self;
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
          const bool in0 = S[b] != 0, in1 = S[b + step[a]] != 0;
          if (in0 == in1) continue;
          const std::int32_t q0 = vert_[cell - vstep[u] - vstep[v]], q1 = vert_[cell - vstep[v]];
          const std::int32_t q3 = vert_[cell - vstep[u]];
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

}  // namespace engine::terrain
