#include "engine/prefs/WalCheck.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine {
namespace {

// The log's layout (sqlite.org/fileformat.html, "The WAL File Format"): a 32-byte header, then
// frames of a 24-byte header and one page. All fields are big-endian; the checksums run over
// 32-bit words in the byte order the magic number names, each frame's continuing the last.
constexpr std::size_t kHeader = 32, kFrameHeader = 24;

std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint32_t Little32(const std::uint8_t* p) {
  return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

struct Sum {
  std::uint32_t s0 = 0, s1 = 0;
  bool big = true;
  void Add(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      const std::uint32_t a = big ? Big32(p + i) : Little32(p + i), b = big ? Big32(p + i + 4) : Little32(p + i + 4);
      s0 += a + s1;
      s1 += b + s0;
    }
  }
};

}  // namespace

std::string WalDamage(const std::filesystem::path& wal) {
  std::ifstream in(wal, std::ios::binary);
  if (!in) return {};
  const std::vector<std::uint8_t> f((std::istreambuf_iterator<char>(in)), {});
  if (f.empty()) return {};
  if (f.size() < kHeader) return "shorter than its header";
  const std::uint32_t magic = Big32(f.data());
  if (magic != 0x377f0682 && magic != 0x377f0683) return "bad magic number";
  const std::uint32_t page = Big32(f.data() + 8);
  if (page < 512 || page > 65536 || (page & (page - 1)) != 0) return "bad page size";
  Sum sum;
  sum.big = magic & 1;
  sum.Add(f.data(), 24);
  if (sum.s0 != Big32(f.data() + 24) || sum.s1 != Big32(f.data() + 28)) return "header checksum mismatch";

  const std::uint32_t salt1 = Big32(f.data() + 16), salt2 = Big32(f.data() + 20);
  const std::size_t frame = kFrameHeader + page;
  std::size_t at = kHeader;
  // Frames are checked until the first that fails; a whole frame of this log's generation
  // after it means the log was damaged in the middle, not torn at its end.
  for (; at + frame <= f.size(); at += frame) {
    const std::uint8_t* h = f.data() + at;
    if (Big32(h + 8) != salt1 || Big32(h + 12) != salt2) return {};  // an older generation: SQLite's own leftover
    Sum next = sum;
    next.Add(h, 8);
    next.Add(h + kFrameHeader, page);
    if (next.s0 != Big32(h + 16) || next.s1 != Big32(h + 20)) break;
    sum = next;
  }
  const std::size_t bad = at;
  for (at += frame; at + frame <= f.size(); at += frame) {
    const std::uint8_t* h = f.data() + at;
    if (Big32(h + 8) == salt1 && Big32(h + 12) == salt2)
      return "frame " + std::to_string((bad - kHeader) / frame + 1) + " fails its checksum before later frames";
  }
  return {};
}

}  // namespace engine
