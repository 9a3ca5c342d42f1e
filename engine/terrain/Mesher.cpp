#include "engine/terrain/Mesher.h"

#include "engine/terrain/TerrainField.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A chunk is meshed in two passes. The first walks the cells a row of x at a time on bit rows
// (one bit per sample: solid, hole, has a vertex), gives each crossed cell its vertex index and
// emits the quads, all in integer work. The second places the vertices, four at a time in SIMD
// lanes: that is where the arithmetic is. Both follow one definition of the mesh, bit for bit:
// the edge crossings of a cell are summed in a fixed edge order, and every float operation is
// the one a plain per-cell loop would do, in the same order.

namespace engine::terrain {

namespace {

static_assert(kHoleBit == 0x80, "the hole bits of a row are read as the bytes' top bits");
static_assert(std::endian::native == std::endian::little, "corner k of a cell is read as byte k of a word");
static_assert(sizeof(MaterialWeights) == 8);

constexpr std::uint64_t kEachByte = 0x0101010101010101ull;

// The eight corners of the cell whose lowest corner is `p`, corner k = (k & 1, k >> 1 & 1,
// k >> 2 & 1) in byte k: four pairs of neighbours along x.
std::uint64_t CornerBytes(const std::uint8_t* p, int sy, int sz) {
  std::uint16_t pair[4];
  std::memcpy(&pair[0], p, 2);
  std::memcpy(&pair[1], p + sy, 2);
  std::memcpy(&pair[2], p + sz, 2);
  std::memcpy(&pair[3], p + sz + sy, 2);
  return std::uint64_t(pair[0]) | std::uint64_t(pair[1]) << 16 | std::uint64_t(pair[2]) << 32 |
         std::uint64_t(pair[3]) << 48;
}

// Texture weights: the solid corners' textures, weighted trilinearly at the vertex `p` (in the
// cell, 0..1). Nearly every vertex has one texture on all its solid corners; only the others
// pay for the weighting.
MaterialWeights Weights(std::uint64_t corners, std::uint64_t materials, float px, float py, float pz) {
  const std::uint64_t solid = ((corners >> 7) & kEachByte) * 0xFF;
  const std::uint64_t tex = materials & (kEachByte * kTextureMask);
  const std::uint64_t first = tex >> (__builtin_ctzll(solid) & ~7) & kTextureMask;
  MaterialWeights mw;
  if (((tex ^ first * kEachByte) & solid) == 0) {
    // Written as one word: a byte store read back as a word would stall the store buffer.
    const std::uint64_t one = std::uint64_t(255) << (8 * first);
    std::memcpy(mw.w, &one, sizeof one);
    return mw;
  }
  const float wx[2] = {1 - px, px}, wy[2] = {1 - py, py}, wz[2] = {1 - pz, pz};
  float acc[8] = {};
  float solidWeight = 0;
  for (int k = 0; k < 8; ++k) {
    if (!(solid >> (8 * k) & 1)) continue;
    const float w = wx[k & 1] * wy[k >> 1 & 1] * wz[k >> 2 & 1] + 1e-6f;
    acc[tex >> (8 * k) & kTextureMask] += w;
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
  return mw;
}

// Where the vertices go: the chunk's first sample, the lattice's origin and voxel in the world,
// and the output arrays, written at each vertex's index.
struct Placement {
  int base[3];
  glm::vec3 origin;
  float voxel;
  glm::vec3* positions;
  glm::vec3* normals;
  MaterialWeights* materials;
};

#if defined(__SSE2__)

// The eight corner bytes of four cells as eight vectors of floats, one per corner.
void CornerFloats(const std::uint64_t* corners, __m128 cd[8]) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(corners));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(corners + 2));
  // Transposed: byte 4k + lane holds corner k of that lane.
  const __m128i a = _mm_unpacklo_epi8(lo, _mm_unpackhi_epi64(lo, lo));
  const __m128i b = _mm_unpacklo_epi8(hi, _mm_unpackhi_epi64(hi, hi));
  const __m128i byCorner[2] = {_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b)};
  for (int h = 0; h < 2; ++h) {
    // Each byte spread over a whole lane, then shifted down with its sign.
    const __m128i w0 = _mm_unpacklo_epi8(byCorner[h], byCorner[h]), w1 = _mm_unpackhi_epi8(byCorner[h], byCorner[h]);
    cd[4 * h + 0] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(w0, w0), 24));
    cd[4 * h + 1] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(w0, w0), 24));
    cd[4 * h + 2] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(w1, w1), 24));
    cd[4 * h + 3] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(w1, w1), 24));
  }
}

// Four vectors' lanes as four packed float triples (x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3).
void StoreTriples(float* out, __m128 x, __m128 y, __m128 z) {
  const __m128 xy01 = _mm_unpacklo_ps(x, y), xy23 = _mm_unpackhi_ps(x, y);
  const __m128 z01xy1 = _mm_shuffle_ps(z, xy01, _MM_SHUFFLE(3, 2, 1, 0));
  const __m128 z23xy3 = _mm_shuffle_ps(z, xy23, _MM_SHUFFLE(3, 2, 3, 2));
  _mm_storeu_ps(out, _mm_shuffle_ps(xy01, z01xy1, _MM_SHUFFLE(2, 0, 1, 0)));
  _mm_storeu_ps(out + 4, _mm_shuffle_ps(z01xy1, xy23, _MM_SHUFFLE(1, 0, 1, 3)));
  _mm_storeu_ps(out + 8, _mm_shuffle_ps(z23xy3, z23xy3, _MM_SHUFFLE(1, 3, 2, 0)));
}

__m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// Places vertices [first, first + 4); the arrays hold whole fours (the entries past the last
// vertex are copies of it, computed and dropped by the caller).
void PlaceFour(const std::uint64_t* corners, const std::uint64_t* materials, const std::uint32_t* cells,
               std::size_t first, const Placement& at) {
  __m128 cd[8];
  CornerFloats(corners + first, cd);
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);

  // The crossings, edge by edge in the summing order: for each q one edge along x, y and z,
  // with fixed coordinates (q & 1, q >> 1) across it. An edge crosses where its ends' signs
  // differ. A lane whose edge does not cross adds zero, which leaves its non-negative sums
  // exactly as they were; its quotient (a NaN when both ends are equal) is masked off unused.
  __m128 sum[3] = {zero, zero, zero};
  __m128i crossed = _mm_setzero_si128();
  for (int q = 0; q < 4; ++q) {
    const int ends[3][2] = {{q * 2, q * 2 + 1}, {(q & 1) | (q >> 1) << 2, ((q & 1) | (q >> 1) << 2) + 2}, {q, q + 4}};
    for (int axis = 0; axis < 3; ++axis) {
      const __m128 c0 = cd[ends[axis][0]], c1 = cd[ends[axis][1]];
      const __m128i hitBits = _mm_srai_epi32(_mm_castps_si128(_mm_xor_ps(c0, c1)), 31);
      const __m128 hit = _mm_castsi128_ps(hitBits);
      sum[axis] = _mm_add_ps(sum[axis], _mm_and_ps(hit, _mm_div_ps(c0, _mm_sub_ps(c0, c1))));
      const int u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;  // the other two axes, in order
      if (q & 1) sum[u] = _mm_add_ps(sum[u], _mm_and_ps(hit, one));
      if (q >> 1) sum[v] = _mm_add_ps(sum[v], _mm_and_ps(hit, one));
      crossed = _mm_sub_epi32(crossed, hitBits);
    }
  }
  const __m128 inv = _mm_div_ps(one, _mm_cvtepi32_ps(crossed));
  const __m128 px = _mm_mul_ps(sum[0], inv), py = _mm_mul_ps(sum[1], inv), pz = _mm_mul_ps(sum[2], inv);

  // The normal is the gradient of the cell's trilinear field at the vertex: smooth across the
  // surface, and the same in both chunks of a border cell.
  const __m128 ax = _mm_sub_ps(one, px), ay = _mm_sub_ps(one, py), az = _mm_sub_ps(one, pz);
  auto mul = [](__m128 a, __m128 b) { return _mm_mul_ps(a, b); };
  auto add = [](__m128 a, __m128 b) { return _mm_add_ps(a, b); };
  auto sub = [](__m128 a, __m128 b) { return _mm_sub_ps(a, b); };
  const __m128 gx = add(mul(add(mul(sub(cd[1], cd[0]), ay), mul(sub(cd[3], cd[2]), py)), az),
                        mul(add(mul(sub(cd[5], cd[4]), ay), mul(sub(cd[7], cd[6]), py)), pz));
  const __m128 gy = add(mul(add(mul(sub(cd[2], cd[0]), ax), mul(sub(cd[3], cd[1]), px)), az),
                        mul(add(mul(sub(cd[6], cd[4]), ax), mul(sub(cd[7], cd[5]), px)), pz));
  const __m128 gz = add(mul(add(mul(sub(cd[4], cd[0]), ax), mul(sub(cd[5], cd[1]), px)), ay),
                        mul(add(mul(sub(cd[6], cd[2]), ax), mul(sub(cd[7], cd[3]), px)), py));
  const __m128 gl2 = add(add(mul(gx, gx), mul(gy, gy)), mul(gz, gz));
  const __m128 sloped = _mm_cmpgt_ps(gl2, _mm_set1_ps(1e-12f));  // else the normal is straight up
  const __m128 invLen = _mm_div_ps(one, _mm_sqrt_ps(Select(sloped, gl2, one)));
  const __m128 nx = Select(sloped, mul(gx, invLen), zero), ny = Select(sloped, mul(gy, invLen), one);
  const __m128 nz = Select(sloped, mul(gz, invLen), zero);

  const __m128i cell = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + first));
  const __m128i byte = _mm_set1_epi32(0xFF);
  const __m128 fx = _mm_cvtepi32_ps(_mm_add_epi32(_mm_and_si128(cell, byte), _mm_set1_epi32(at.base[0])));
  const __m128 fy = _mm_cvtepi32_ps(_mm_add_epi32(_mm_and_si128(_mm_srli_epi32(cell, 8), byte), _mm_set1_epi32(at.base[1])));
  const __m128 fz = _mm_cvtepi32_ps(_mm_add_epi32(_mm_srli_epi32(cell, 16), _mm_set1_epi32(at.base[2])));
  const __m128 voxel = _mm_set1_ps(at.voxel);
  const __m128 wx = add(_mm_set1_ps(at.origin.x), mul(add(fx, px), voxel));
  const __m128 wy = add(_mm_set1_ps(at.origin.y), mul(add(fy, py), voxel));
  const __m128 wz = add(_mm_set1_ps(at.origin.z), mul(add(fz, pz), voxel));

  StoreTriples(&at.positions[first].x, wx, wy, wz);
  StoreTriples(&at.normals[first].x, nx, ny, nz);
  alignas(16) float p[3][4];
  _mm_store_ps(p[0], px);
  _mm_store_ps(p[1], py);
  _mm_store_ps(p[2], pz);
  for (int lane = 0; lane < 4; ++lane)
    at.materials[first + lane] = Weights(corners[first + lane], materials[first + lane], p[0][lane], p[1][lane], p[2][lane]);
}

#endif

// One vertex, the plain way, for targets without SSE2.
[[maybe_unused]] void PlaceOne(std::uint64_t corners, std::uint64_t materials, std::uint32_t cell, std::size_t i,
                               const Placement& at) {
  float cd[8];
  for (int k = 0; k < 8; ++k) cd[k] = float(std::int8_t(corners >> (8 * k)));
  float sum[3] = {0, 0, 0};
  int crossed = 0;
  for (int q = 0; q < 4; ++q) {
    const int ends[3][2] = {{q * 2, q * 2 + 1}, {(q & 1) | (q >> 1) << 2, ((q & 1) | (q >> 1) << 2) + 2}, {q, q + 4}};
    for (int axis = 0; axis < 3; ++axis) {
      const float c0 = cd[ends[axis][0]], c1 = cd[ends[axis][1]];
      if ((c0 < 0) == (c1 < 0)) continue;
      sum[axis] += c0 / (c0 - c1);
      const int u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;
      if (q & 1) sum[u] += 1.0f;
      if (q >> 1) sum[v] += 1.0f;
      ++crossed;
    }
  }
  const float inv = 1.0f / float(crossed);
  const glm::vec3 p(sum[0] * inv, sum[1] * inv, sum[2] * inv);
  const float ax = 1 - p.x, ay = 1 - p.y, az = 1 - p.z;
  const glm::vec3 g(
      ((cd[1] - cd[0]) * ay + (cd[3] - cd[2]) * p.y) * az + ((cd[5] - cd[4]) * ay + (cd[7] - cd[6]) * p.y) * p.z,
      ((cd[2] - cd[0]) * ax + (cd[3] - cd[1]) * p.x) * az + ((cd[6] - cd[4]) * ax + (cd[7] - cd[5]) * p.x) * p.z,
      ((cd[4] - cd[0]) * ax + (cd[5] - cd[1]) * p.x) * ay + ((cd[6] - cd[2]) * ax + (cd[7] - cd[3]) * p.x) * p.y);
  const float gl2 = glm::dot(g, g);
  const glm::vec3 c(float(at.base[0] + int(cell & 0xFF)), float(at.base[1] + int(cell >> 8 & 0xFF)),
                    float(at.base[2] + int(cell >> 16)));
  at.positions[i] = at.origin + (c + p) * at.voxel;
  at.normals[i] = gl2 > 1e-12f ? g * (1.0f / std::sqrt(gl2)) : glm::vec3(0, 1, 0);
  at.materials[i] = Weights(corners, materials, p.x, p.y, p.z);
}

// Bit rows of one or two words. Stored a word at a time: a two-word value stored whole goes
// through the stack into one wide store, and the next wide load of it waits on the store buffer.
template <class Row>
struct Rows {
  static constexpr int kWords = int(sizeof(Row) / 8);
  static Row Load(const std::uint64_t* p) {
    if constexpr (kWords == 1) return p[0];
    else return Row(p[1]) << 64 | p[0];
  }
  static void Store(std::uint64_t* p, Row r) {
    p[0] = std::uint64_t(r);
    if constexpr (kWords == 2) p[1] = std::uint64_t(r >> 64);
  }
  static Row Low(int count) { return (Row(1) << count) - 1; }
  // The top bits of `count` bytes. Reads up to 15 bytes past `count`.
  static Row TopBits(const std::uint8_t* p, int count) {
    Row r = 0;
#if defined(__SSE2__)
    for (int x = 0; x < count; x += 16)
      r |= Row(unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x))))) << x;
#else
    for (int x = 0; x < count; ++x) r |= Row(p[x] >> 7) << x;
#endif
    return r & Low(count);
  }
  template <class F>
  static void ForEachBit(Row r, F&& f) {
    for (std::uint64_t bits = std::uint64_t(r); bits; bits &= bits - 1) f(__builtin_ctzll(bits));
    if constexpr (kWords == 2)
      for (std::uint64_t bits = std::uint64_t(r >> 64); bits; bits &= bits - 1) f(64 + __builtin_ctzll(bits));
  }
};

}  // namespace

struct Mesher::Block {
  int n, M;  // chunk edge in voxels; block edge in samples, N + 2
  int base[3], cellMax[3];
};

void Mesher::MeshChunk(const TerrainField& field, ChunkCoord c, ChunkMesh& out) {
  // Cleared on the way out, not here: the arrays are resized from the sizes they had, so only
  // growth is initialised before being written.
  out.coord = c;
  const TerrainGrid& grid = field.Grid();
  Block b;
  b.n = grid.N();
  b.M = b.n + 2;
  const int* sc = grid.SampleCount();
  for (int a = 0; a < 3; ++a) {
    b.base[a] = (&c.x)[a] * b.n;
    b.cellMax[a] = std::min(b.n, sc[a] - 2 - b.base[a]);
    if (b.cellMax[a] < 0) return out.Clear();
  }
  if (b.M < 64) Walk<std::uint64_t>(field, b, out);
  else Walk<unsigned __int128>(field, b, out);
}

template <class Row>
void Mesher::Walk(const TerrainField& field, const Block& b, ChunkMesh& out) {
  using R = Rows<Row>;
  constexpr int W = R::kWords;
  const int n = b.n, M = b.M;
  // The corners of cells 0..N: samples 0..N+1. The slack past the end is for TopBits.
  const std::size_t total = std::size_t(M) * M * M;
  d_.resize(total + 16);
  m_.resize(total + 16);
  field.GatherBlock({b.base[0], b.base[1], b.base[2]}, M, d_.data(), nullptr);
  const int sy = M, sz = M * M;
  const auto* D = reinterpret_cast<const std::uint8_t*>(d_.data());
  const std::uint8_t* Mat = m_.data();

  // Signs and holes as one bit per sample, a row of x at a time: a row of cells then finds the
  // cells the surface crosses with a few word operations, and a block of one sign has none
  // (its materials are not even read).
  const int rows = M * M;
  solidRows_.resize(std::size_t(rows) * W);
  holeRows_.resize(std::size_t(rows) * W);
  Row anySolid = 0, allSolid = R::Low(M);
  for (int r = 0; r < rows; ++r) {
    const Row s = R::TopBits(D + std::size_t(r) * M, M);
    R::Store(&solidRows_[std::size_t(r) * W], s);
    anySolid |= s;
    allSolid &= s;
  }
  if (!anySolid || allSolid == R::Low(M)) return out.Clear();
  field.GatherBlock({b.base[0], b.base[1], b.base[2]}, M, nullptr, m_.data());
  for (int r = 0; r < rows; ++r) R::Store(&holeRows_[std::size_t(r) * W], R::TopBits(Mat + std::size_t(r) * M, M));
  auto solidRow = [&](int r) { return R::Load(&solidRows_[std::size_t(r) * W]); };
  auto holeRow = [&](int r) { return R::Load(&holeRows_[std::size_t(r) * W]); };

  // A vertex's index lives in a slice of cells kept for two values of z (quads look back one
  // cell at most); vertRows_ says which cells have a vertex, so nothing needs clearing.
  const int V = n + 1;
  vert_.resize(std::size_t(2) * V * V);
  vertRows_.resize(std::size_t(V) * V * W);
  auto vertRow = [&](int y, int z) { return R::Load(&vertRows_[std::size_t(y + V * z) * W]); };
  const Row cellBits = R::Low(b.cellMax[0] + 1);
  const Row ownedX = R::Low(n);  // cells whose edge along x the chunk owns
  const std::size_t rowVertsMax = std::size_t(b.cellMax[0]) + 1;
  std::size_t nv = 0, ni = 0;

  for (int z = 0; z <= b.cellMax[2]; ++z) {
    std::int32_t* slice = vert_.data() + std::size_t(V) * V * (z & 1);
    const std::int32_t* back = vert_.data() + std::size_t(V) * V * ((z + 1) & 1);  // z - 1
    for (int y = 0; y <= b.cellMax[1]; ++y) {
      const int r = y + M * z;
      const Row s00 = solidRow(r), s10 = solidRow(r + 1), s01 = solidRow(r + M), s11 = solidRow(r + M + 1);
      const Row any = s00 | s10 | s01 | s11, all = s00 & s10 & s01 & s11;
      const Row holes = holeRow(r) | holeRow(r + 1) | holeRow(r + M) | holeRow(r + M + 1);
      const Row cells = (any | any >> 1) & ~(all & all >> 1) & ~(holes | holes >> 1) & cellBits;
      R::Store(&vertRows_[std::size_t(y + V * z) * W], cells);
      if (!cells) continue;

      if (corners_.size() < nv + rowVertsMax + 4) {
        const std::size_t grown = std::max<std::size_t>(2 * corners_.size(), nv + rowVertsMax + 4);
        corners_.resize(grown);
        textures_.resize(grown);
        cells_.resize(grown);
      }
      std::int32_t* vrow = slice + std::size_t(V) * y;
      const std::uint8_t* drow = D + sy * y + sz * z;
      const std::uint8_t* mrow = Mat + sy * y + sz * z;
      const std::uint32_t yz = std::uint32_t(y) << 8 | std::uint32_t(z) << 16;
      std::uint64_t* cornerOut = corners_.data();
      std::uint64_t* textureOut = textures_.data();
      std::uint32_t* cellOut = cells_.data();
      R::ForEachBit(cells, [&](int x) {
        cornerOut[nv] = CornerBytes(drow + x, sy, sz);
        textureOut[nv] = CornerBytes(mrow + x, sy, sz);
        cellOut[nv] = std::uint32_t(x) | yz;
        vrow[x] = std::int32_t(nv++);
      });

      // Quads of the crossed edges at the cells' lowest corners that the chunk owns: along the
      // edge's axis [0, N), across it [1, N], where all four cells around the edge have a
      // vertex. Their other three cells come earlier in the walk (holes and other chunks have
      // none). Cell x - 1 of a row is bit x of the row shifted up.
      const Row below = y >= 1 ? vertRow(y - 1, z) : 0;
      const Row behind = z >= 1 ? vertRow(y, z - 1) : 0;
      const Row behindBelow = y >= 1 && z >= 1 ? vertRow(y - 1, z - 1) : 0;
      const Row alongX = cells & below & behind & behindBelow & (s00 ^ s00 >> 1) & ownedX;
      const Row alongY = y < n ? cells & cells << 1 & behind & behind << 1 & (s00 ^ s10) : 0;
      const Row alongZ = z < n ? cells & cells << 1 & below & below << 1 & (s00 ^ s01) : 0;
      const Row quads = alongX | alongY | alongZ;
      if (!quads) continue;
      if (indices_.size() < ni + 18 * rowVertsMax) indices_.resize(std::max(2 * indices_.size(), ni + 18 * rowVertsMax));
      const std::int32_t* vbelow = y >= 1 ? vrow - V : vrow;  // read only when y >= 1
      const std::int32_t* vbehind = back + std::size_t(V) * y;
      std::uint32_t* w = indices_.data() + ni;
      R::ForEachBit(quads, [&](int x) {
        const auto self = std::uint32_t(vrow[x]);
        // Solid below, air above along the axis: the face looks along +axis.
        const bool in0 = (s00 >> x & 1) != 0;
        auto emit = [&](std::int32_t q0, std::int32_t q1, std::int32_t q3) {
          const std::uint32_t a1 = std::uint32_t(in0 ? q1 : q3), a3 = std::uint32_t(in0 ? q3 : q1);
          w[0] = std::uint32_t(q0), w[1] = a1, w[2] = self, w[3] = std::uint32_t(q0), w[4] = self, w[5] = a3;
          w += 6;
        };
        if (alongX >> x & 1) emit(vbehind[x - V], vbehind[x], vbelow[x]);
        if (alongY >> x & 1) emit(vbehind[x - 1], vrow[x - 1], vbehind[x]);
        if (alongZ >> x & 1) emit(vbelow[x - 1], vbelow[x], vrow[x - 1]);
      });
      ni = std::size_t(w - indices_.data());
    }
  }
  if (nv == 0) return out.Clear();

  // Whole fours are placed, so the arrays are sized up to the next four and cut back after.
  const std::size_t nv4 = (nv + 3) & ~std::size_t(3);
  out.positions.resize(nv4);
  out.normals.resize(nv4);
  out.materials.resize(nv4);
  out.indices.assign(indices_.data(), indices_.data() + ni);
  const TerrainGrid& grid = field.Grid();
  const Placement at{{b.base[0], b.base[1], b.base[2]}, grid.Settings().origin, grid.Voxel(),
                     out.positions.data(), out.normals.data(), out.materials.data()};
#if defined(__SSE2__)
  for (std::size_t pad = nv; pad < nv4; ++pad) {
    corners_[pad] = corners_[nv - 1];
    textures_[pad] = textures_[nv - 1];
    cells_[pad] = cells_[nv - 1];
  }
  for (std::size_t i = 0; i < nv; i += 4) PlaceFour(corners_.data(), textures_.data(), cells_.data(), i, at);
#else
  for (std::size_t i = 0; i < nv; ++i) PlaceOne(corners_[i], textures_[i], cells_[i], i, at);
#endif
  out.positions.resize(nv);
  out.normals.resize(nv);
  out.materials.resize(nv);
}

}  // namespace engine::terrain
