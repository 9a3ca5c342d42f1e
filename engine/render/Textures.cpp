#include "engine/render/Textures.h"

#include "engine/core/Log.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace engine::render {
namespace {

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
float Rand(int x, int y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xffffff) / 16777215.f; }

// Tileable value noise: lattice coordinates wrap at `period`.
float Noise(float x, float y, int period, uint32_t seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto at = [&](int i, int j) {
    return Rand(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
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
    sum += amp * Noise(u * static_cast<float>(f), v * static_cast<float>(f), f, seed + o);
    norm += amp;
    amp *= 0.5f;
    f *= 2;
  }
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
  float fu = ru - static_cast<float>(col), fv = rv - static_cast<float>(row);
  float n = Fbm(u, v, 16, 3);
  bool isMortar = fu < mortar * cols || fv < mortar * rows;
  // Painted block: neutral, so the material's colour decides the paint.
  if (isMortar) return glm::vec3(0.60f, 0.59f, 0.57f) * (0.9f + 0.2f * n);
  float tone = Rand(col % static_cast<int>(cols * 2), row, 7);
  glm::vec3 base = glm::mix(glm::vec3(0.80f, 0.79f, 0.76f), glm::vec3(0.90f, 0.89f, 0.86f), tone);
  float bevel = std::min({fu - mortar * cols, fv - mortar * rows, 1.f - fu, 1.f - fv}) < 0.03f ? 0.93f : 1.f;
  return base * bevel * (0.88f + 0.2f * n);
}

glm::vec3 Concrete(float u, float v, int, int, int) {
  float n = Fbm(u, v, 8, 11, 5);
  float speck = Rand(static_cast<int>(u * 512), static_cast<int>(v * 512), 5) > 0.97f ? -0.08f : 0.f;
  return glm::vec3(0.62f, 0.62f, 0.60f) * (0.78f + 0.4f * n) + speck;
}

glm::vec3 Metal(float u, float v, int, int, int) {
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
  int cu = static_cast<int>(u * n), cv = static_cast<int>(v * n);
  float noise = Fbm(u, v, 16, 41, 3);
  if (fu < grout || fv < grout) return glm::vec3(0.35f, 0.36f, 0.34f);
  bool checker = (cu + cv) % 2 == 0;
  glm::vec3 c = checker ? glm::vec3(0.78f, 0.77f, 0.72f) : glm::vec3(0.66f, 0.70f, 0.68f);
  return c * (0.9f + 0.15f * noise);
}

glm::vec3 Wood(float u, float v, int, int, int) {
  float n = Fbm(u, v, 4, 51, 3);
  float grain = 0.5f + 0.5f * std::sin((v * 24.f + n * 6.f) * 3.14159f);
  float plank = Rand(static_cast<int>(u * 4), 0, 53);
  glm::vec3 c = glm::mix(glm::vec3(0.42f, 0.27f, 0.14f), glm::vec3(0.60f, 0.42f, 0.24f), grain * 0.6f + plank * 0.4f);
  float fu = u * 4 - std::floor(u * 4);
  return fu < 0.02f ? c * 0.55f : c;
}

glm::vec3 Fabric(float u, float v, int px, int py, int) {
  float weave = ((px / 2 + py / 2) % 2) ? 0.92f : 1.f;
  float n = Fbm(u, v, 8, 61, 3);
  return glm::vec3(0.78f, 0.76f, 0.70f) * weave * (0.85f + 0.2f * n);
}

glm::vec3 White(float, float, int, int, int) { return glm::vec3(1.f); }

glm::vec3 Checker(float u, float v, int, int, int) {
  bool c = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
  return c ? glm::vec3(1, 0, 1) : glm::vec3(0.1f);
}

// The HUD's pointer arrow, white, pointing up; its coverage is the alpha (the rest is clear, with
// a clear margin so the texture's wrapping never bleeds in).
float ArrowCover(float u, float v) {
  const float tip = 0.08f, neck = 0.52f, bottom = 0.92f, halfBase = 0.38f, halfShaft = 0.13f;
  float du = std::abs(u - 0.5f);
  if (v >= tip && v <= neck) return du <= halfBase * (v - tip) / (neck - tip) ? 1.f : 0.f;
  if (v > neck && v <= bottom) return du <= halfShaft ? 1.f : 0.f;
  return 0.f;
}

struct Entry {
  const char* name;
  Shade shade;
};
const Entry kTextures[] = {{"brick", Brick}, {"concrete", Concrete}, {"metal", Metal}, {"dirt", Dirt},
                           {"tile", Tile},   {"wood", Wood},         {"fabric", Fabric}, {"white", White},
                           {"arrow", White}};

}  // namespace

bool IsKnownTexture(const std::string& name) {
  return std::any_of(std::begin(kTextures), std::end(kTextures), [&](const Entry& e) { return name == e.name; });
}

Image8 GenerateTexture(const std::string& name, int size) {
  size = std::clamp(size, 4, 2048);
  Shade shade = Checker;
  for (const Entry& e : kTextures)
    if (name == e.name) shade = e.shade;
  if (shade == Checker) {
    static std::set<std::string> warned;
    if (warned.insert(name).second) log::Warn("render: unknown texture '{}'; drawn as a checker", name);
  }
  Image8 img;
  img.width = img.height = size;
  img.rgba.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      glm::vec3 c = glm::clamp(shade(u, v, x, y, size), 0.f, 1.f);
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = static_cast<uint8_t>(c.r * 255.f + 0.5f);
      p[1] = static_cast<uint8_t>(c.g * 255.f + 0.5f);
      p[2] = static_cast<uint8_t>(c.b * 255.f + 0.5f);
      p[3] = 255;
      if (name == "arrow") {  // 4x4 samples a pixel, so the edges are smooth
        float cover = 0.f;
        for (int i = 0; i < 16; ++i)
          cover += ArrowCover((static_cast<float>(x) + (static_cast<float>(i % 4) + 0.5f) / 4.f) / static_cast<float>(size),
                              (static_cast<float>(y) + (static_cast<float>(i / 4) + 0.5f) / 4.f) / static_cast<float>(size));
        p[3] = static_cast<uint8_t>(cover / 16.f * 255.f + 0.5f);
      }
    }
  return img;
}

}  // namespace engine::render
