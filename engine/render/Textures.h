#pragma once
// Procedural textures made at start-up from a name: "brick", "concrete", "metal", "dirt",
// "tile", "wood", "fabric", "white", and two cut-outs for HUD images, "star" (a five-pointed
// star) and "arrow" (pointing up), white and transparent outside the shape. Pure CPU work (no
// GL), so the pictures can be checked
// headless; the renderer uploads each one the first time a material or image names it. An
// unknown name logs a warning once and gives a magenta checker, so it shows on screen.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

struct Image8 {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom
};

// `size` is the edge in pixels (a power of two, so mipmaps and wrapping are clean).
Image8 GenerateTexture(const std::string& name, int size = 256);
bool IsKnownTexture(const std::string& name);

}  // namespace engine::render
