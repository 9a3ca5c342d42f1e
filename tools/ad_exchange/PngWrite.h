#pragma once
// A PNG file of RGBA pixels (8 bits a channel, no filter, zlib's default compression): what the
// exchange serves as a house creative's picture.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

std::string EncodePng(int w, int h, const std::vector<std::uint8_t>& rgba);

}  // namespace tools
