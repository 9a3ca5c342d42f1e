/*
 * Encodes a Raster as a PNG held wholly in memory, then hands the bytes to WriteFile. EncodePng
 * filters the rows one after another into a single buffer, deflates that in one go and wraps the
 * result in chunks. An empty result stands for a compression failure, which WritePng turns into an
 * error message.
 */
#include "tools/progression/lib/Png.h"

#include "tools/progression/lib/WriteFile.h"

#include <zlib.h>

#include <array>
#include <cstdlib>

namespace tools::progression {
namespace {

// PNG stores its integers high byte first: 258 becomes 0, 0, 1, 2.
void Be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  Be32(out, static_cast<std::uint32_t>(data.size()));
  // The length counts the data alone, while the checksum covers the type and the data, so its
  // start is noted after the length is written.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  Be32(out, static_cast<std::uint32_t>(crc));
}

// Picks the neighbour (a left, b above, c above left) nearest to a + b - c. For 50, 60, 50 the
// estimate is 60, so b wins. Ties must go to a, then b, or a decoder would rebuild other bytes.
std::uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row filtered five ways; the one whose bytes, read as signed, sum smallest in magnitude
// usually deflates best (the heuristic the PNG specification suggests).
void FilterRow(const std::uint8_t* row, const std::uint8_t* above, size_t n, std::vector<std::uint8_t>& out) {
  constexpr int bpp = 3;
  std::array<std::vector<std::uint8_t>, 5> tries;
  size_t best = 0;
  long bestCost = -1;
  for (size_t f = 0; f < tries.size(); ++f) {
    auto& t = tries[f];
    t.resize(n);
    long cost = 0;
    for (size_t i = 0; i < n; ++i) {
      // Neighbours are the unfiltered bytes of the same colour channel, hence three back; those
      // beyond the left or top edge count as 0.
      int a = i >= bpp ? row[i - bpp] : 0, b = above ? above[i] : 0, c = i >= bpp && above ? above[i - bpp] : 0;
      int predicted = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : Paeth(a, b, c);
      // Wraps modulo 256, which a decoder undoes by adding: 10 - 250 is stored as 16.
      t[i] = static_cast<std::uint8_t>(row[i] - predicted);
      cost += std::abs(static_cast<int>(static_cast<std::int8_t>(t[i])));
    }
    if (bestCost < 0 || cost < bestCost) best = f, bestCost = cost;
  }
  // The index in `tries` is also PNG's number for the filter, and it has to lead the row.
  out.push_back(static_cast<std::uint8_t>(best));
  out.insert(out.end(), tries[best].begin(), tries[best].end());
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Raster& r) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> ihdr;
  Be32(ihdr, static_cast<std::uint32_t>(r.width()));
  Be32(ihdr, static_cast<std::uint32_t>(r.height()));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, adaptive filters, no interlace
  Chunk(out, "IHDR", ihdr);

  const size_t stride = static_cast<size_t>(r.width()) * 3;
  const std::uint8_t* px = r.pixels().data();
  std::vector<std::uint8_t> filtered;
  filtered.reserve((stride + 1) * r.height());
  for (int y = 0; y < r.height(); ++y)
    FilterRow(px + stride * y, y > 0 ? px + stride * (y - 1) : nullptr, stride, filtered);

  // compressBound is the worst case; compress2 then sets `size` to the length really used, and the
  // buffer is cut to it.
  uLongf size = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<std::uint8_t> z(size);
  if (compress2(z.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()), 9) != Z_OK) return {};
  z.resize(size);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::filesystem::path& path, const Raster& r, std::string& error) {
  std::vector<std::uint8_t> bytes = EncodePng(r);
  // A good encoding is never empty, since it starts with the signature.
  if (bytes.empty()) {
    error = "zlib could not compress the picture for " + path.string();
    return false;
  }
  return WriteFile(path, std::string(bytes.begin(), bytes.end()), error);
}

}  // namespace tools::progression
