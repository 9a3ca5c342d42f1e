/*
 * Converts a chunk's raw samples to and from a checksummed zstd blob, and its coordinates to and
 * from a file name. Encode compresses straight into the output behind space kept for the header,
 * then fills the header in. Decode checks that header field by field before it unpacks anything,
 * and checks the samples afterwards.
 */
#include "engine/terrain/ChunkFile.h"

#include "engine/terrain/Crc32.h"

#include <zstd.h>

#include <charconv>
#include <cstring>

namespace engine::terrain {

namespace {
constexpr char kMagic[4] = {'U', 'C', 'T', 'C'};
constexpr int kLevel = 3;

// Writing byte by byte keeps the layout little-endian whatever the byte order of the machine.
void Put16(std::uint8_t* p, std::uint16_t v) { p[0] = v & 0xFF, p[1] = v >> 8; }
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Takes a leading integer off the front of `s` and leaves the rest for the caller. A minus sign is
// accepted, a plus sign or leading space is not, and a number too big for int fails without moving
// `s`.
bool ParseInt(std::string_view& s, int& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p == s.data()) return false;
  s.remove_prefix(std::size_t(p - s.data()));
  return true;
}
}  // namespace

std::string ChunkFileName(ChunkCoord c) {
  return "chunk_" + std::to_string(c.x) + "_" + std::to_string(c.y) + "_" + std::to_string(c.z) + ".uct";
}

std::optional<ChunkCoord> ParseChunkFileName(std::string_view name) {
  constexpr std::string_view prefix = "chunk_", suffix = ".uct";
  // The length test comes first so that the substr offsets cannot underflow, and `<=` demands at
  // least one character between prefix and suffix.
  if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - suffix.size()) != suffix)
    return std::nullopt;
  // For "chunk_-1_0_12.uct" this leaves "-1_0_12", which the steps below consume as number,
  // underscore, number, underscore, number.
  std::string_view s = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  ChunkCoord c;
  if (!ParseInt(s, c.x) || s.empty() || s[0] != '_') return std::nullopt;
  s.remove_prefix(1);
  if (!ParseInt(s, c.y) || s.empty() || s[0] != '_') return std::nullopt;
  s.remove_prefix(1);
  // Leftover characters, such as a fourth number, reject the name.
  if (!ParseInt(s, c.z) || !s.empty()) return std::nullopt;
  return c;
}

// The cast widens `n` before the product, so it is not computed in int. For n = 32 the bound is
// taken over 65536 raw bytes.
std::size_t MaxChunkFileBytes(int n) { return kChunkHeaderBytes + ZSTD_compressBound(std::size_t(n) * n * n * 2); }

bool EncodeChunk(ChunkCoord c, int n, const std::uint8_t* raw, std::vector<std::uint8_t>& out) {
  // A zstd context must not be used by two threads at once, so each thread gets its own, reused by
  // its later calls.
  thread_local ChunkCodec codec;
  return codec.Encode(c, n, raw, out);
}

ChunkCodec::ChunkCodec() : cctx_(ZSTD_createCCtx()), dctx_(ZSTD_createDCtx()) {}

ChunkCodec::~ChunkCodec() {
  ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(cctx_));
  ZSTD_freeDCtx(static_cast<ZSTD_DCtx*>(dctx_));
}

bool ChunkCodec::Encode(ChunkCoord c, int n, const std::uint8_t* raw, std::vector<std::uint8_t>& out) {
  const std::size_t samples = std::size_t(n) * n * n, rawBytes = samples * 2;
  // Room for the worst case, so compression cannot run out of space; the vector is cut to the real
  // size below.
  out.resize(kChunkHeaderBytes + ZSTD_compressBound(rawBytes));
  const std::size_t packed = ZSTD_compressCCtx(static_cast<ZSTD_CCtx*>(cctx_), out.data() + kChunkHeaderBytes,
                                               out.size() - kChunkHeaderBytes, raw, rawBytes, kLevel);
  // On failure `out` keeps its worst-case size and has no valid header, so the caller must not
  // store it.
  if (ZSTD_isError(packed)) return false;
  out.resize(kChunkHeaderBytes + packed);
  std::uint8_t* h = out.data();
  std::memcpy(h, kMagic, 4);
  Put16(h + 4, kChunkFileVersion);
  Put16(h + 6, std::uint16_t(n));
  // Negative coordinates survive the unsigned cast: -1 is stored as 0xFFFFFFFF, and Decode's cast
  // back to int restores it.
  Put32(h + 8, std::uint32_t(c.x));
  Put32(h + 12, std::uint32_t(c.y));
  Put32(h + 16, std::uint32_t(c.z));
  Put32(h + 20, std::uint32_t(samples));
  Put32(h + 24, std::uint32_t(rawBytes));
  Put32(h + 28, std::uint32_t(packed));
  Put32(h + 32, Crc32(raw, rawBytes));
  // Must come last, since it covers the 36 bytes before it, including the checksum of the samples.
  Put32(h + 36, Crc32(h, 36));
  return true;
}

std::string ChunkCodec::Decode(const std::vector<std::uint8_t>& file, ChunkCoord expected, int n,
                               std::uint8_t* raw) {
  if (file.size() < kChunkHeaderBytes) return "shorter than its header";
  const std::uint8_t* h = file.data();
  if (std::memcmp(h, kMagic, 4) != 0) return "bad magic";
  // Checked before the other fields are read, so damage to the header is reported as such and not
  // as a wrong version or size.
  if (Get32(h + 36) != Crc32(h, 36)) return "header checksum mismatch";
  if (Get16(h + 4) != kChunkFileVersion) return "unknown version " + std::to_string(Get16(h + 4));
  const std::size_t samples = std::size_t(n) * n * n, rawBytes = samples * 2;
  // Ties the stored sizes to the caller's `n`, which is also what the size of `raw` must be based
  // on.
  if (Get16(h + 6) != n || Get32(h + 20) != samples || Get32(h + 24) != rawBytes)
    return "sample count does not match this terrain";
  const ChunkCoord c{int(Get32(h + 8)), int(Get32(h + 12)), int(Get32(h + 16))};
  if (!(c == expected)) return "coordinates do not match its name";
  const std::size_t packed = Get32(h + 28);
  // An exact match rejects both a cut-off file and one with extra bytes at its end.
  if (file.size() != kChunkHeaderBytes + packed) return "size does not match its header (torn write)";
  const std::size_t got = ZSTD_decompressDCtx(static_cast<ZSTD_DCtx*>(dctx_), raw, rawBytes,
                                              h + kChunkHeaderBytes, packed);
  if (ZSTD_isError(got)) return std::string("zstd: ") + ZSTD_getErrorName(got);
  // zstd was given rawBytes as its limit, so a different count can only be a smaller one.
  if (got != rawBytes) return "payload holds too few samples";
  if (Crc32(raw, rawBytes) != Get32(h + 32)) return "sample checksum mismatch";
  return {};
}

}  // namespace engine::terrain
