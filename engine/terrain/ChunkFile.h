#pragma once
// The stored form of one edited chunk (a blob in the store, or a file of the older format): a fixed little-endian header, then the zstd-compressed raw
// samples (N^3 density bytes, then N^3 material bytes).
//
//   offset size  field
//   0      4     magic "UCTC"
//   4      2     version (1)
//   6      2     chunk edge in voxels
//   8      12    chunk coordinates x, y, z (int32)
//   20     4     sample count (N^3)
//   24     4     raw payload bytes (2 N^3)
//   28     4     compressed payload bytes
//   32     4     CRC-32 of the raw payload
//   36     4     CRC-32 of bytes 0..35
//   40     ...   payload
#include "engine/terrain/TerrainGrid.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::terrain {

inline constexpr std::uint16_t kChunkFileVersion = 1;
inline constexpr std::size_t kChunkHeaderBytes = 40;

std::string ChunkFileName(ChunkCoord c);  // "chunk_X_Y_Z.uct"
std::optional<ChunkCoord> ParseChunkFileName(std::string_view name);
// Removes the chunk files (and the temporary files of interrupted writes) in `dir`, nothing else;
// false with a warning per file that stays.
bool RemoveChunkFiles(const std::filesystem::path& dir);
// The largest file Encode can make for a chunk of edge n: anything longer is not ours.
std::size_t MaxChunkFileBytes(int n);

// Encode with a codec of the calling thread's own, for writers off the main thread.
bool EncodeChunk(ChunkCoord c, int n, const std::uint8_t* raw, std::vector<std::uint8_t>& out);

// Compression and decompression with contexts and buffers kept between calls.
class ChunkCodec {
 public:
  ChunkCodec();
  ~ChunkCodec();
  ChunkCodec(const ChunkCodec&) = delete;
  ChunkCodec& operator=(const ChunkCodec&) = delete;

  // Builds the whole file for chunk `c` of edge `n` from `raw` (2 n^3 bytes) into `out`.
  bool Encode(ChunkCoord c, int n, const std::uint8_t* raw, std::vector<std::uint8_t>& out);
  // Checks `file` and unpacks it into `raw` (2 n^3 bytes). Returns an empty string on success,
  // otherwise what is wrong with it; `raw` is then unspecified.
  std::string Decode(const std::vector<std::uint8_t>& file, ChunkCoord expected, int n, std::uint8_t* raw);

 private:
  void* cctx_;
  void* dctx_;
};

}  // namespace engine::terrain
