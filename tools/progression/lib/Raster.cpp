/*
 * Keeps a picture as one block of bytes, three to a pixel, and draws by way of Set: Line stamps
 * squares with FillRect, and FillRect sets single pixels.
 */
#include "tools/progression/lib/Raster.h"

#include <algorithm>
#include <cstdlib>

namespace tools::progression {

Raster::Raster(int width, int height, Rgb fill) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  // The size is at least 1 by 1, so the buffer is never empty; it must exist before FillRect
  // writes to it.
  rgb_.resize(static_cast<size_t>(width_) * height_ * 3);
  FillRect(0, 0, width_, height_, fill);
}

Rgb Raster::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  return {p[0], p[1], p[2]};
}

void Raster::Set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

void Raster::FillRect(int x, int y, int w, int h, Rgb c) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) Set(xx, yy, c);
}

void Raster::Line(int x0, int y0, int x1, int y1, Rgb c, int thickness) {
  thickness = std::max(thickness, 1);
  // Centres the pen: thickness 3 covers -1 to 1, while 2 covers 0 to 1.
  const int lo = -(thickness - 1) / 2;
  // Bresenham over every octant.
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // dy is kept negative, so one error term serves both axes. Both steps may happen in one round:
  // (0,0) to (4,2) visits (1,1), (2,1), (3,2), (4,2).
  int err = dx + dy;
  for (;;) {
    FillRect(x0 + lo, y0 + lo, thickness, thickness, c);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

}  // namespace tools::progression
