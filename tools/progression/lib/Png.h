#pragma once
// PNG encoding of a Raster: 8-bit RGB, each row filtered with whichever of the five PNG filters
// leaves the smallest sum of residues, then deflated by zlib. Charts are mostly flat colour, so
// this makes files a few tens of kilobytes instead of megabytes.
#include "tools/progression/lib/Raster.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools::progression {

std::vector<std::uint8_t> EncodePng(const Raster& r);
// Writes through a temporary file and a rename; false with `error` set when it cannot.
bool WritePng(const std::filesystem::path& path, const Raster& r, std::string& error);

}  // namespace tools::progression
