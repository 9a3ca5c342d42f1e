#pragma once
// Pictures made at run time (an ad's creative) that an Image draws by name: the owner puts the
// RGBA pixels here under a name of its choosing and sets `Image::texture` to it; the renderer
// uploads them the first time it draws that name, and again whenever they are replaced.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::ui {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom
  std::uint64_t version = 0;       // raised on every put
};

// False (with an error line) when the pixels do not fill width x height.
bool PutPixels(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba);
// The picture of that name, or null.
const PixelImage* FindPixels(const std::string& name);
void DropPixels(const std::string& name);

}  // namespace engine::ui
