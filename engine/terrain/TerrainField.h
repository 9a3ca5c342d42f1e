#pragma once
// The density field: chunked samples of the ground, brush edits, ray queries and persistence.
// Owns every edited chunk; untouched chunks hold nothing and read as the ground's shape.
#include "engine/terrain/Brush.h"
#include "engine/terrain/TerrainGrid.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::terrain {

class ChunkCodec;

struct RayHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
};

struct PersistReport {
  int written = 0;   // chunk files replaced
  int removed = 0;   // files of chunks back to untouched ground
  int failed = 0;    // chunks that stay unsaved and are retried by the next save
  std::string cause;  // of the first failure, in a player's words ("disk full")
  bool ok() const { return failed == 0; }
};

// One chunk's stored form (ChunkFile.h), or empty bytes for a chunk back to untouched ground.
struct ChunkBytes {
  ChunkCoord coord;
  std::vector<std::uint8_t> bytes;
};
// One chunk's samples as they are now (density N^3, then material N^3), or empty for a chunk
// back to untouched ground: what a writer on another thread encodes.
struct ChunkSamples {
  ChunkCoord coord;
  std::vector<std::uint8_t> raw;
};

struct LoadReport {
  int loaded = 0;
  int corrupt = 0;   // set aside with a ".corrupt" name
  int skipped = 0;   // names or coordinates that are not ours; left where they are
};

class TerrainField {
 public:
  explicit TerrainField(const TerrainSettings& settings = {});
  ~TerrainField();
  TerrainField(const TerrainField&) = delete;
  TerrainField& operator=(const TerrainField&) = delete;

  const TerrainGrid& Grid() const { return grid_; }
  const TerrainSettings& Settings() const { return grid_.Settings(); }

  // Edits. Modify applies at once. ModifyBuffered queues; ApplyBuffered applies up to
  // `maxEdits` queued edits in order and runs each one's `onDone` right after it. Both paths run
  // the same code, so a buffered sequence leaves exactly the samples the synchronous one would.
  void Modify(const TerrainEdit& edit);
  void Modify(glm::vec3 position, int brush, int action, int textureIndex, float opacity, float size,
              float stalagmiteHeight, bool upsideDown, bool opacityIsTarget);
  void ModifyBuffered(const TerrainEdit& edit, std::function<void()> onDone = {});
  void ModifyBuffered(glm::vec3 position, int brush, int action, int textureIndex, float opacity,
                      float size, float stalagmiteHeight, bool upsideDown, bool opacityIsTarget,
                      std::function<void()> onDone = {});
  std::size_t ApplyBuffered(std::size_t maxEdits = std::numeric_limits<std::size_t>::max());
  std::size_t PendingEdits() const { return queue_.size(); }

  // Samples by global index; any index is valid (outside the stored range: untouched ground).
  std::int8_t Density(int i, int j, int k) const;
  std::uint8_t Material(int i, int j, int k) const;
  // Copies the dim x dim x dim block starting at `start` (x fastest, then y, then z). Either
  // destination may be null: that half of the samples is not copied.
  void GatherBlock(SampleIndex start, int dim, std::int8_t* density, std::uint8_t* material) const {
    GatherBox(start, dim, dim, dim, density, material);
  }
  void GatherBox(SampleIndex start, int dx, int dy, int dz, std::int8_t* density,
                 std::uint8_t* material) const;
  // Interpolated signed distance in world units (negative inside the ground).
  float DistanceAt(glm::vec3 p) const;
  // The first entry into solid ground along the ray within the volume.
  std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 dir, float maxDist) const;

  bool HasChunk(ChunkCoord c) const;
  std::size_t EditedChunkCount() const { return liveChunks_; }
  // Bytes held for samples and bookkeeping, excluding the fixed tables of the grid.
  std::size_t MemoryBytes() const;

  // Chunks whose mesh may have changed since the last call (up to `max`), in the order they
  // became dirty. All chunks the ground surface crosses are dirty after construction.
  void TakeDirtyChunks(std::vector<ChunkCoord>& out,
                       std::size_t max = std::numeric_limits<std::size_t>::max());
  std::size_t DirtyChunkCount() const { return dirtyList_.size(); }

  // Persistence in files of the older format, one per chunk in `dir`: the game only reads them,
  // to move them into its store (TerrainKit); tools and tests still write them. PersistAll writes
  // every chunk changed since the last save, each durably (temporary file, fsync, rename) and
  // removes the files of chunks reset to untouched ground. LoadPersisted reads every chunk file;
  // a damaged one is renamed with ".corrupt", logged, and its chunk stays untouched ground.
  // DeletePersisted removes the chunk files (not the ".corrupt" ones); the field in memory is
  // kept, and the next PersistAll writes all of it again.
  PersistReport PersistAll(const std::filesystem::path& dir);
  LoadReport LoadPersisted(const std::filesystem::path& dir);
  bool DeletePersisted(const std::filesystem::path& dir);
  std::size_t UnsavedChunkCount() const;

  // Persistence through a store that keeps the chunks itself (the game's: one blob per chunk in
  // the same transaction as its keys). TakeUnsavedChunks encodes every chunk changed since the
  // last call and clears its flag; the store owns retrying from then on. A chunk that fails to
  // compress stays unsaved; their count is returned. LoadChunkBytes decodes one stored chunk into
  // this field: an empty string on success, otherwise what is wrong (the chunk is then untouched
  // ground). ForgetSaved says the store lost every chunk: all of them are unsaved again.
  int TakeUnsavedChunks(std::vector<ChunkBytes>& out);
  // The same, copied unencoded: a copy per chunk, cheap enough for a frame.
  void TakeUnsavedSamples(std::vector<ChunkSamples>& out);
  std::string LoadChunkBytes(ChunkCoord c, const std::vector<std::uint8_t>& bytes);
  void ForgetSaved();
  // A digest of the chunks as last taken or loaded (each chunk's position and samples),
  // 0 for untouched ground: a checkpoint writes it beside the chunks, and a load compares.
  std::uint32_t SavedDigest() const { return savedDigest_; }

 private:
  struct Pending {
    TerrainEdit edit;
    std::function<void()> onDone;
  };
  std::uint8_t* ChunkData(int index) const { return chunks_[index].get(); }
  std::uint8_t* EnsureChunk(int index);
  void ReleaseChunk(int index);
  bool ChunkIsGround(int index) const;
  void FillGround(int index, std::uint8_t* data) const;
  void MarkMeshDirty(SampleIndex lo, SampleIndex hi);
  void MarkChunkDirty(int index);
  void Apply(const TerrainEdit& e);

  TerrainGrid grid_;
  std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;  // density N^3, then material N^3
  std::vector<std::unique_ptr<std::uint8_t[]>> spare_;   // released buffers, reused first
  std::size_t liveChunks_ = 0;
  std::vector<std::uint8_t> unsaved_;
  std::vector<std::uint8_t> dirtyFlag_;
  std::deque<ChunkCoord> dirtyList_;
  std::deque<Pending> queue_;
  // Scratch of one edit, kept to avoid allocating per edit.
  std::vector<std::int8_t> oldD_, newD_;
  std::vector<std::uint8_t> oldM_, newM_;
  std::vector<float> rowDist_;
  std::vector<std::uint8_t> rowImmune_;
  std::unique_ptr<ChunkCodec> codec_;
  std::vector<std::uint8_t> fileBuf_, rawBuf_;
  std::vector<std::uint32_t> savedTerm_;  // per chunk: its part of the digest as saved, 0 for none
  std::uint32_t savedDigest_ = 0;
  void SetSaved(int index, const std::uint8_t* raw);  // null: back to untouched ground
};

}  // namespace engine::terrain
