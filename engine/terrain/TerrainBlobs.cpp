// Saving and loading the edited chunks through a store that keeps their bytes (see TerrainField.h).
#include "engine/core/Log.h"
#include "engine/terrain/ChunkFile.h"
#include "engine/terrain/TerrainField.h"

#include <cstring>

namespace engine::terrain {

namespace {
// A chunk's part of the digest: a hash of its position and samples, never 0. The digest is an
// XOR over chunks, so a chunk replaced or removed takes its old part out again. Eight bytes at a
// time: a frame hashes every chunk it saves.
std::uint32_t Term(int index, const std::uint8_t* raw, std::size_t bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull ^ std::uint64_t(index) * 0x9E3779B97F4A7C15ull;
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, raw + i, 8);
    h = (h ^ w) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  for (; i < bytes; ++i) h = (h ^ raw[i]) * 0x100000001b3ull;
  h ^= h >> 32;
  return std::uint32_t(h) | 1u;
}
}  // namespace

void TerrainField::SetSaved(int index, const std::uint8_t* raw) {
  if (savedTerm_.empty()) savedTerm_.assign(chunks_.size(), 0);
  const std::uint32_t term = raw ? Term(index, raw, std::size_t(grid_.ChunkSamples()) * 2) : 0;
  savedDigest_ ^= savedTerm_[index] ^ term;
  savedTerm_[index] = term;
}

int TerrainField::TakeUnsavedChunks(std::vector<ChunkBytes>& out) {
  int failed = 0;
  const int n = grid_.N();
  for (int index = 0; index < int(unsaved_.size()); ++index) {
    if (!unsaved_[index]) continue;
    const ChunkCoord c = grid_.ChunkAt(index);
    ChunkBytes b{c, {}};
    if (chunks_[index] && !codec_->Encode(c, n, chunks_[index].get(), b.bytes)) {
      log::Warn("terrain: cannot compress chunk {},{},{}; kept for the next save", c.x, c.y, c.z);
      ++failed;
      continue;
    }
    SetSaved(index, chunks_[index].get());
    unsaved_[index] = 0;
    out.push_back(std::move(b));
  }
  return failed;
}

void TerrainField::TakeUnsavedSamples(std::vector<ChunkSamples>& out) {
  const std::size_t rawBytes = std::size_t(grid_.ChunkSamples()) * 2;
  for (int index = 0; index < int(unsaved_.size()); ++index) {
    if (!unsaved_[index]) continue;
    ChunkSamples s{grid_.ChunkAt(index), {}};
    if (const std::uint8_t* data = chunks_[index].get()) s.raw.assign(data, data + rawBytes);
    SetSaved(index, chunks_[index].get());
    unsaved_[index] = 0;
    out.push_back(std::move(s));
  }
}

std::string TerrainField::LoadChunkBytes(ChunkCoord c, const std::vector<std::uint8_t>& bytes) {
  if (!grid_.ValidChunk(c)) return "lies outside this terrain";
  const int n = grid_.N();
  const std::size_t rawBytes = std::size_t(grid_.ChunkSamples()) * 2;
  rawBuf_.resize(rawBytes);
  if (std::string err = codec_->Decode(bytes, c, n, rawBuf_.data()); !err.empty()) return err;
  const int index = grid_.ChunkIndex(c);
  std::memcpy(EnsureChunk(index), rawBuf_.data(), rawBytes);
  unsaved_[index] = 0;
  SetSaved(index, rawBuf_.data());
  MarkMeshDirty({c.x * n, c.y * n, c.z * n}, {c.x * n + n - 1, c.y * n + n - 1, c.z * n + n - 1});
  return {};
}

void TerrainField::ForgetSaved() {
  for (int index = 0; index < int(chunks_.size()); ++index) {
    if (!savedTerm_.empty()) SetSaved(index, nullptr);
    if (chunks_[index]) unsaved_[index] = 1;
  }
}

}  // namespace engine::terrain
