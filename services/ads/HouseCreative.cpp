/*
 * Turns a colour text into bytes and a creative's colours into a picture. RenderCreative derives
 * frame, band and bar sizes from the clamped dimensions, then colours each pixel on its own: frame
 * and bar win over bands, bands over the shaded background.
 */
#include "services/ads/HouseCreative.h"

#include <algorithm>
#include <cctype>

namespace services::ads {

// All six digits are checked before `out` is written, so a bad one leaves it as it was. "#1e1812"
// gives 1*16+14 = 30, then 24 and 18.
bool ParseRgb(const std::string& text, Rgb& out) {
  if (text.size() != 7 || text[0] != '#') return false;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    if (c >= '0' && c <= '9') v[i] = c - '0';
    else if (c >= 'a' && c <= 'f') v[i] = c - 'a' + 10;
    else return false;
  }
  out = {static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
         static_cast<std::uint8_t>(v[4] * 16 + v[5])};
  return true;
}

std::vector<std::uint8_t> RenderCreative(const HouseCreative& c, int w, int h) {
  // The buffer has the clamped size, so a request above 2048 gets fewer pixels than the caller's
  // own w x h.
  w = std::clamp(w, 1, 2048);
  h = std::clamp(h, 1, 2048);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  // At 320x50 the frame is 2 pixels, a band 5, and the bar covers rows 37 to 41 and columns 64 to
  // 255.
  const int frame = std::max(1, std::min(w, h) / 24);
  const int band = std::max(2, std::min(w, h) / 10);
  const int barTop = h * 3 / 4, barBottom = barTop + std::max(1, h / 10);
  const int barLeft = w / 5, barRight = w - w / 5;
  auto mix = [](std::uint8_t a, std::uint8_t b, int t256) {
    return static_cast<std::uint8_t>((a * (256 - t256) + b * t256) >> 8);
  };
  for (int y = 0; y < h; ++y) {
    // Top to bottom the background darkens to 60 %.
    const int shade = 256 - (y * 102) / h;
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      Rgb col{static_cast<std::uint8_t>(c.background.r * shade >> 8),
              static_cast<std::uint8_t>(c.background.g * shade >> 8),
              static_cast<std::uint8_t>(c.background.b * shade >> 8)};
      const bool inFrame = x < frame || y < frame || x >= w - frame || y >= h - frame;
      const bool inBar = y >= barTop && y < barBottom && x >= barLeft && x < barRight;
      if (inFrame || inBar) {
        col = c.accent;
      } else if (((x + y) / band) % 4 == 0) {
        col = {mix(col.r, c.accent.r, 48), mix(col.g, c.accent.g, 48), mix(col.b, c.accent.b, 48)};
      }
      p[0] = col.r;
      p[1] = col.g;
      p[2] = col.b;
      p[3] = 255;
    }
  }
  return px;
}

}  // namespace services::ads
