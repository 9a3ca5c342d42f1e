// One chunk's bytes as the terrain store hands them back: ChunkCodec::Decode, the function every
// chunk read goes through whatever holds the bytes (a file, a row).
// Promises checked: nothing crashes or reads past the bytes; a refusal says why; a chunk that
// decodes encodes back to bytes that decode to the same samples. Each input is decoded as it is
// and once more with its header checksum made right, so the fields behind that checksum and
// the compressed payload get fuzzed too instead of stopping at the checksum.
#include "engine/terrain/ChunkFile.h"
#include "engine/terrain/Crc32.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The edge the header claims when a terrain could have it (TerrainGrid keeps 4..64; the game's
// data sets 8), else the game's: each input is decoded as a chunk of a terrain it could fit.
int EdgeOf(const std::vector<std::uint8_t>& file) {
  if (file.size() < 8) return 8;
  const int n = file[6] | file[7] << 8;
  return n >= 4 && n <= 64 ? n : 8;
}

engine::terrain::ChunkCoord CoordOf(const std::vector<std::uint8_t>& file) {
  auto get = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(file[at + i]) << (8 * i);
    return int(v);
  };
  if (file.size() < engine::terrain::kChunkHeaderBytes) return {};
  return {get(8), get(12), get(16)};
}

void DecodeAndCheck(engine::terrain::ChunkCodec& codec, const std::vector<std::uint8_t>& file) {
  const int n = EdgeOf(file);
  const std::size_t rawBytes = std::size_t(n) * n * n * 2;
  // Exactly the samples' size, so ASan sees any write past the last one.
  std::vector<std::uint8_t> raw(rawBytes), again(rawBytes), encoded;
  const engine::terrain::ChunkCoord c = CoordOf(file);
  if (!codec.Decode(file, c, n, raw.data()).empty()) return;
  FUZZ_CHECK(file.size() <= engine::terrain::MaxChunkFileBytes(n));
  FUZZ_CHECK(codec.Encode(c, n, raw.data(), encoded));
  FUZZ_CHECK(encoded.size() <= engine::terrain::MaxChunkFileBytes(n));
  FUZZ_CHECK(codec.Decode(encoded, c, n, again.data()).empty());
  FUZZ_CHECK(raw == again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::terrain::ChunkCodec codec;
  // An exact-size buffer, so ASan sees any read past the chunk's last byte.
  std::vector<std::uint8_t> file(data, data + size);
  DecodeAndCheck(codec, file);
  if (file.size() >= engine::terrain::kChunkHeaderBytes) {
    const std::uint32_t crc = engine::terrain::Crc32(file.data(), 36);
    for (int i = 0; i < 4; ++i) file[36 + i] = std::uint8_t(crc >> (8 * i));
    DecodeAndCheck(codec, file);
  }
  // The same bytes as a chunk's name, which says which chunk a stored entry holds.
  const std::string name(reinterpret_cast<const char*>(data), size);
  if (auto c = engine::terrain::ParseChunkFileName(name))
    FUZZ_CHECK(engine::terrain::ParseChunkFileName(engine::terrain::ChunkFileName(*c)) == c);
  return 0;
}
