#pragma once
// A minimal PNG writer (8-bit RGBA, stored deflate blocks, no compression library): enough for
// screenshots and test pictures. Files are written to a temporary name and renamed, so a
// failed write never leaves half a picture under the real name.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine::render {

// `rgba` holds width*height*4 bytes, rows top to bottom.
std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height);
bool WritePng(const std::filesystem::path& path, const uint8_t* rgba, int width, int height);

}  // namespace engine::render
