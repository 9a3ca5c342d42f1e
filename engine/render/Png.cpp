/*
 * Writes RGBA pixels as a PNG without a compression library, by wrapping them in a zlib stream of
 * stored blocks. EncodePng builds the whole file in memory from chunks, each closed by its CRC;
 * WritePng checks the arguments, writes the bytes to a temporary file and renames it into place.
 */
#include "engine/render/Png.h"

#include "engine/core/Log.h"

#include <array>
#include <fstream>
#include <system_error>

namespace engine::render {
namespace {

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// Returns the register without the final inversion, which Chunk applies; passing a result back as
// c continues the sum over more bytes.
uint32_t Crc(const uint8_t* p, size_t n, uint32_t c = 0xffffffffu) {
  const auto& t = CrcTable();
  for (size_t i = 0; i < n; ++i) c = t[(c ^ p[i]) & 0xff] ^ (c >> 8);
  return c;
}

void Be32(std::vector<uint8_t>& out, uint32_t v) {
  out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length field, because the CRC covers the type and data but not the length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uint32_t c = Crc(out.data() + start, out.size() - start) ^ 0xffffffffu;
  Be32(out, c);
}

}  // namespace

// Expects height rows of width * 4 bytes with no padding between them, and checks neither pointer
// nor size.
std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, static_cast<uint32_t>(width));
  Be32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no interlace
  Chunk(out, "IHDR", ihdr);

  // Raw scanlines, each led by filter byte 0.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> raw;
  raw.reserve((row + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgba + row * y, rgba + row * (y + 1));
  }
  // zlib stream of stored blocks (at most 65535 bytes each) and the Adler-32 of the data.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  // A 100 x 200 image has 401 * 200 = 80200 raw bytes, stored as blocks of 65535 and 14665. The
  // body runs at least once, so the stream has a final block even with no data.
  do {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    // The length and its complement go low byte first, unlike the big-endian fields Be32 writes.
    z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    // Reducing at each step keeps both sums below 65536, so they pack into one 32-bit value.
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, (b << 16) | a);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::filesystem::path& path, const uint8_t* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) {
    log::Warn("png: nothing to write to {}", path.string());
    return false;
  }
  std::vector<uint8_t> bytes = EncodePng(rgba, width, height);
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // The temporary file sits beside the target, so the rename stays within one directory and an
  // existing picture is replaced only once the new one is written.
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    // The stream lives in its own block so that it is closed before the rename.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      log::Error("png: cannot write {}", tmp.string());
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    log::Error("png: cannot rename {} to {}: {}", tmp.string(), path.string(), ec.message());
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    return false;
  }
  return true;
}

}  // namespace engine::render
