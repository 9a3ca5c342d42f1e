#pragma once
// The game's own promotional creatives: each is a description (a title and three colours), and
// its picture is generated from that description, so nothing is downloaded or shipped as a file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace services::ads {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct HouseCreative {
  std::string id;       // "dig_deeper"; the picture's address is "house:creative/<id>"
  std::string title;    // drawn over the picture by whoever shows it
  Rgb background{30, 24, 18}, accent{224, 160, 64}, text{255, 255, 255};
};

// Reads "#rrggbb"; false (and `out` untouched) for anything else.
bool ParseRgb(const std::string& text, Rgb& out);

// The creative's picture, w x h RGBA rows top to bottom: a vertical shade of the background,
// a frame and diagonal bands in the accent colour, and a call-to-action bar near the bottom.
// Sizes are clamped to 1..2048.
std::vector<std::uint8_t> RenderCreative(const HouseCreative& c, int w, int h);

}  // namespace services::ads
