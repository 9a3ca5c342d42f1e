/*
 * Builds each picture pixel by pixel on the CPU. GenerateTexture looks the name up in kTextures,
 * samples the entry's Shade at each pixel centre for the colour and its Cover, where there is one,
 * for the alpha, then packs both into bytes. Shades that need variation draw it from Hash through
 * Rand, Noise and Fbm, which use fixed seeds and hold no state, so a name and size give the same
 * picture again. The only thing kept between calls is the set of names already warned about.
 */
#include "engine/render/Textures.h"

#include "engine/core/Log.h"

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace engine::render {
namespace {

// The arithmetic is unsigned so that overflow wraps instead of being undefined; the shifts then
// fold high bits into the low ones, which Rand reads.
uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
// The low 24 bits over 2^24 - 1 give 0 to 1, both ends included; a float holds integers of that
// size exactly.
float Rand(int x, int y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xffffff) / 16777215.f; }

// Tileable value noise: lattice coordinates wrap at `period`.
float Noise(float x, float y, int period, uint32_t seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto at = [&](int i, int j) {
    // Adding the period after the first modulo brings negative cells into range: with period 8,
    // cell 8 wraps to 0 and cell -1 to 7.
    return Rand(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  // Smoothstep weights have zero slope at 0 and 1, so the cell borders do not show as creases.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = glm::mix(at(x0, y0), at(x0 + 1, y0), sx);
  float b = glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), sx);
  return glm::mix(a, b, sy);
}

// Fractal noise over [0,1)^2, tileable.
float Fbm(float u, float v, int baseFreq, uint32_t seed, int octaves = 4) {
  float sum = 0, amp = 0.5f, norm = 0;
  int f = baseFreq;
  for (int o = 0; o < octaves; ++o) {
    // f is both the scale and the wrap period, so each octave repeats exactly at the tile's edge;
    // change one without the other and a seam appears. seed + o gives each octave its own lattice.
    sum += amp * Noise(u * static_cast<float>(f), v * static_cast<float>(f), f, seed + o);
    norm += amp;
    amp *= 0.5f;
    f *= 2;
  }
  // Dividing by the summed amplitudes (0.9375 for four octaves) keeps the result in 0 to 1
  // whatever the octave count.
  return sum / norm;
}

using Shade = glm::vec3 (*)(float u, float v, int px, int py, int size);

glm::vec3 Brick(float u, float v, int, int, int) {
  // 4 rows x 2 bricks per tile (a tile is one metre at _UVScale 1), half-offset rows.
  const float rows = 4.f, cols = 2.f, mortar = 0.035f;
  float rv = v * rows;
  int row = static_cast<int>(std::floor(rv));
  float ru = u * cols + (row % 2 ? 0.5f : 0.f);
  int col = static_cast<int>(std::floor(ru));
  // fu and fv run 0 to 1 across one brick, so the mortar width is scaled by the brick count: 0.07
  // of a brick's width and 0.14 of its height are both 0.035 of the tile, and the joints come out
  // equally thick.
  float fu = ru - static_cast<float>(col), fv = rv - static_cast<float>(row);
  float n = Fbm(u, v, 16, 3);
  bool isMortar = fu < mortar * cols || fv < mortar * rows;
  // Painted block: neutral, so the material's colour decides the paint.
  if (isMortar) return glm::vec3(0.60f, 0.59f, 0.57f) * (0.9f + 0.2f * n);
  float tone = Rand(col % static_cast<int>(cols * 2), row, 7);
  glm::vec3 base = glm::mix(glm::vec3(0.80f, 0.79f, 0.76f), glm::vec3(0.90f, 0.89f, 0.86f), tone);
  // Darkens a thin rim just inside the mortar, found as the smallest distance to the brick's four
  // sides.
  float bevel = std::min({fu - mortar * cols, fv - mortar * rows, 1.f - fu, 1.f - fv}) < 0.03f ? 0.93f : 1.f;
  return base * bevel * (0.88f + 0.2f * n);
}

glm::vec3 Concrete(float u, float v, int, int, int) {
  float n = Fbm(u, v, 8, 11, 5);
  // Cells of 1/512 of the tile each have about a 3% chance of a dark speck; at the default size of
  // 256 every pixel falls in a cell of its own.
  float speck = Rand(static_cast<int>(u * 512), static_cast<int>(v * 512), 5) > 0.97f ? -0.08f : 0.f;
  return glm::vec3(0.62f, 0.62f, 0.60f) * (0.78f + 0.4f * n) + speck;
}

glm::vec3 Metal(float u, float v, int, int, int) {
  // Scaling u by 0.1 stretches the noise tenfold along u, which turns the grain into streaks.
  float streak = Fbm(u * 0.1f, v, 32, 21, 3);
  float n = Fbm(u, v, 8, 23, 4);
  return glm::vec3(0.55f, 0.58f, 0.62f) * (0.8f + 0.25f * streak + 0.1f * n);
}

glm::vec3 Dirt(float u, float v, int, int, int) {
  float n = Fbm(u, v, 8, 31, 5);
  float pebble = Fbm(u, v, 32, 37, 2);
  glm::vec3 c = glm::mix(glm::vec3(0.30f, 0.21f, 0.13f), glm::vec3(0.48f, 0.35f, 0.22f), n);
  return pebble > 0.68f ? c * 1.35f : c;
}

glm::vec3 Tile(float u, float v, int, int, int) {
  const float n = 4.f, grout = 0.04f;
  float fu = u * n - std::floor(u * n), fv = v * n - std::floor(v * n);
  // Four tiles a side is an even count, so the checker still alternates where the texture repeats:
  // tile 3 is odd and the next tile 0 is even.
  int cu = static_cast<int>(u * n), cv = static_cast<int>(v * n);
  float noise = Fbm(u, v, 16, 41, 3);
  if (fu < grout || fv < grout) return glm::vec3(0.35f, 0.36f, 0.34f);
  bool checker = (cu + cv) % 2 == 0;
  glm::vec3 c = checker ? glm::vec3(0.78f, 0.77f, 0.72f) : glm::vec3(0.66f, 0.70f, 0.68f);
  return c * (0.9f + 0.15f * noise);
}

glm::vec3 Wood(float u, float v, int, int, int) {
  float n = Fbm(u, v, 4, 51, 3);
  // The phase grows by 24 half-turns over v, which is 12 whole waves, so the grain meets itself at
  // the tile's edge; n bends the lines.
  float grain = 0.5f + 0.5f * std::sin((v * 24.f + n * 6.f) * 3.14159f);
  float plank = Rand(static_cast<int>(u * 4), 0, 53);
  glm::vec3 c = glm::mix(glm::vec3(0.42f, 0.27f, 0.14f), glm::vec3(0.60f, 0.42f, 0.24f), grain * 0.6f + plank * 0.4f);
  // Four planks lie across u, each with its own tone and a dark gap over the first 2% of its
  // width.
  float fu = u * 4 - std::floor(u * 4);
  return fu < 0.02f ? c * 0.55f : c;
}

glm::vec3 Fabric(float u, float v, int px, int py, int) {
  // Works in pixels, not in u and v, so the threads stay 2 pixels wide at any texture size.
  float weave = ((px / 2 + py / 2) % 2) ? 0.92f : 1.f;
  float n = Fbm(u, v, 8, 61, 3);
  return glm::vec3(0.78f, 0.76f, 0.70f) * weave * (0.85f + 0.2f * n);
}

glm::vec3 White(float, float, int, int, int) { return glm::vec3(1.f); }

glm::vec3 Checker(float u, float v, int, int, int) {
  bool c = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
  return c ? glm::vec3(1, 0, 1) : glm::vec3(0.1f);
}

// Coverage of a shape (0 outside, 1 inside) for textures that are a cut-out, not a surface.
using Cover = float (*)(float u, float v);

// A five-pointed star, point up, filling the square; v runs down the picture.
bool InStar(float u, float v) {
  const float cx = 0.5f, cy = 0.53f, outer = 0.48f, inner = outer * 0.42f;
  float x = u - cx, y = cy - v;  // y up
  // Fold the angle into one point's wedge: the edge from the tip (angle 0) to the notch (36 degrees).
  const float wedge = glm::two_pi<float>() / 5.f;
  float a = std::atan2(x, y);  // 0 at the top point, clockwise
  // The added full turn makes the angle positive before fmod, which would otherwise keep the minus
  // sign; the next step mirrors the wedge's far half, so one edge test serves all ten edges.
  a = std::fmod(a + glm::two_pi<float>(), wedge);
  if (a > wedge * 0.5f) a = wedge - a;
  float r = std::sqrt(x * x + y * y);
  glm::vec2 tip(0.f, outer), notch(inner * std::sin(wedge * 0.5f), inner * std::cos(wedge * 0.5f));
  glm::vec2 p(r * std::sin(a), r * std::cos(a));
  // Inside when p lies on the centre's side of the tip-notch edge.
  glm::vec2 e = notch - tip, d = p - tip;
  // The sign of the cross product tells the side: at the centre d is (0, -0.48) and the value is
  // about -0.057, so zero or less means inside.
  return e.x * d.y - e.y * d.x <= 0.f;
}

// 4x4 samples per pixel of a 256 texture: smooth edges at any size the HUD draws a cut-out.
template <bool (*Inside)(float, float)>
float Supersampled(float u, float v) {
  const int n = 4;
  // A step is 1/1024, and the offsets of -1.5 to 1.5 steps sit evenly around the pixel centre; the
  // result moves in sixteenths.
  const float step = 1.f / (256.f * n);
  int inside = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      inside += Inside(u + (static_cast<float>(i) - 1.5f) * step, v + (static_cast<float>(j) - 1.5f) * step);
  return static_cast<float>(inside) / (n * n);
}

// The HUD's pointer arrow, pointing up; its coverage is the alpha (the rest is clear, with a clear
// margin so the texture's wrapping never bleeds in).
bool InArrow(float u, float v) {
  const float tip = 0.08f, neck = 0.52f, bottom = 0.92f, halfBase = 0.38f, halfShaft = 0.13f;
  float du = std::abs(u - 0.5f);
  // The head widens linearly from the tip: at v = 0.3 the half width is 0.38 * 0.22 / 0.44 = 0.19.
  if (v >= tip && v <= neck) return du <= halfBase * (v - tip) / (neck - tip);
  if (v > neck && v <= bottom) return du <= halfShaft;
  return false;
}

struct Entry {
  const char* name;
  Shade shade;
  Cover cover = nullptr;  // null: opaque
};
// The cut-outs are White even where they are clear, so filtering across an edge blends only the
// alpha and brings in no dark fringe.
const Entry kTextures[] = {{"brick", Brick}, {"concrete", Concrete}, {"metal", Metal}, {"dirt", Dirt},
                           {"tile", Tile},   {"wood", Wood},         {"fabric", Fabric}, {"white", White},
                           {"star", White, Supersampled<InStar>}, {"arrow", White, Supersampled<InArrow>}};

}  // namespace

bool IsKnownTexture(const std::string& name) {
  return std::any_of(std::begin(kTextures), std::end(kTextures), [&](const Entry& e) { return name == e.name; });
}

Image8 GenerateTexture(const std::string& name, int size) {
  size = std::clamp(size, 4, 2048);
  Shade shade = Checker;
  Cover cover = nullptr;
  for (const Entry& e : kTextures)
    if (name == e.name) shade = e.shade, cover = e.cover;
  // No entry uses Checker, so finding it here means that the name matched nothing. An entry given
  // Checker as its shade would be reported as unknown.
  if (shade == Checker) {
    static std::set<std::string> warned;
    if (warned.insert(name).second) log::Warn("render: unknown texture '{}'; drawn as a checker", name);
  }
  Image8 img;
  img.width = img.height = size;
  img.rgba.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Sampling at pixel centres keeps u and v strictly between 0 and 1, so cell indices such as
      // int(u * 8) never reach 8.
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      glm::vec3 c = glm::clamp(shade(u, v, x, y, size), 0.f, 1.f);
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * size + x) * 4];
      // Adding 0.5 rounds to nearest, as the cast alone would truncate; the clamp above keeps the
      // value within a byte.
      p[0] = static_cast<uint8_t>(c.r * 255.f + 0.5f);
      p[1] = static_cast<uint8_t>(c.g * 255.f + 0.5f);
      p[2] = static_cast<uint8_t>(c.b * 255.f + 0.5f);
      p[3] = cover ? static_cast<uint8_t>(std::clamp(cover(u, v), 0.f, 1.f) * 255.f + 0.5f) : 255;
    }
  return img;
}

}  // namespace engine::render
