#pragma once
// An RGB picture in memory, rows top to bottom, with the few drawing operations a chart needs.
// Every operation clips to the picture, so a caller may draw partly outside it.
#include <cstdint>
#include <vector>

namespace tools::progression {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

class Raster {
 public:
  Raster(int width, int height, Rgb fill);
  int width() const { return width_; }
  int height() const { return height_; }
  // Outside the picture: black.
  Rgb At(int x, int y) const;
  void Set(int x, int y, Rgb c);
  void FillRect(int x, int y, int w, int h, Rgb c);
  // A line `thickness` pixels wide (a square pen stepped along it, so both ends are covered).
  void Line(int x0, int y0, int x1, int y1, Rgb c, int thickness = 1);
  const std::vector<std::uint8_t>& pixels() const { return rgb_; }

 private:
  int width_, height_;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace tools::progression
