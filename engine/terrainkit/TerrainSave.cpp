// The kit's saving: its chunks as blobs of the current store, and the move of older chunk files
// into it (see TerrainKit.h).
#include "engine/core/Log.h"
#include "engine/core/SaveStatus.h"
#include "engine/prefs/PrefStore.h"
#include "engine/terrain/ChunkFile.h"
#include "engine/terrain/DurableFile.h"
#include "engine/terrainkit/TerrainKit.h"

#include <string>
#include <system_error>

namespace engine::terrainkit {

namespace fs = std::filesystem;

namespace {
std::string BlobName(terrain::ChunkCoord c) { return TerrainKit::kBlobPrefix + terrain::ChunkFileName(c); }

bool HasChunkFiles(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (terrain::ParseChunkFileName(name) || (name.rfind("chunk_", 0) == 0 && name.ends_with(terrain::kTempSuffix)))
      return true;
  }
  return false;
}
}  // namespace

void TerrainKit::LoadSaved() {
  PrefStore& store = Prefs();
  const std::string_view prefix = kBlobPrefix;
  std::vector<std::string> tooLong;
  const auto blobs = store.ReadBlobs(prefix, terrain::MaxChunkFileBytes(field_->Grid().N()), &tooLong);
  int loaded = 0, damaged = int(tooLong.size());
  for (const std::string& name : tooLong)
    log::Warn("terrain: stored chunk \"{}\" is longer than any chunk compresses to; set aside unread in the store's "
              "blobs_aside; that chunk starts from untouched ground",
              name);
  for (const PrefStore::StoredBlob& b : blobs) {
    const auto coord = terrain::ParseChunkFileName(std::string_view(b.name).substr(prefix.size()));
    if (!coord) {
      log::Warn("terrain: stored blob \"{}\" names no chunk; ignored", b.name);
      continue;
    }
    const std::string err = field_->LoadChunkBytes(*coord, b.bytes);
    if (err.empty()) {
      ++loaded;
      continue;
    }
    ++damaged;
    store.SetBlobAside(b.name, err);
    log::Warn("terrain: stored chunk \"{}\" is damaged ({}); set aside in the store's blobs_aside; that chunk starts "
              "from untouched ground",
              b.name, err);
  }
  savedEdits_ = store.GetInt(kEditsKey, 0);
  // Keys and chunks are committed together, so they agree unless something outside the game
  // changed the file.
  if (store.HasKey(kDigestKey) && damaged == 0 &&
      std::uint32_t(store.GetInt(kDigestKey)) != field_->SavedDigest()) {
    log::Error("terrain: the stored chunks do not match their checkpoint (digest {:08x}, the checkpoint says {:08x})",
               field_->SavedDigest(), std::uint32_t(store.GetInt(kDigestKey)));
  }
  if (loaded > 0) log::Info("terrain: restored {} carved chunk(s), {} edit(s) in all", loaded, savedEdits_);
}

void TerrainKit::MoveOldFilesIn() {
  if (!HasChunkFiles(persistDir)) return;
  PrefStore& store = Prefs();
  if (store.GetInt(kFilesMovedKey, 0) == 0) {
    const terrain::LoadReport r = field_->LoadPersisted(persistDir);
    // Every chunk goes in again, the loaded files' and the stored ones, so that the digest
    // written with them covers the whole ground.
    field_->ForgetSaved();
    PersistAll();
    store.SetInt(kFilesMovedKey, 1);
    if (!store.Checkpoint()) {
      log::Error("terrain: could not move {} chunk file(s) from \"{}\" into the store; the files stay and the next "
                 "save point tries again",
                 r.loaded, persistDir.string());
      return;
    }
    log::Info("terrain: moved {} chunk file(s) from \"{}\" into the store", r.loaded, persistDir.string());
  }
  // Only now that the store holds them: a kill before this line leaves the files for the next start.
  terrain::RemoveChunkFiles(persistDir);
}

bool TerrainKit::PersistAll() {
  if (!field_ || persistDir.empty()) return false;
  PrefStore& store = Prefs();
  std::vector<terrain::ChunkSamples> changed;
  field_->TakeUnsavedSamples(changed);
  const int n = field_->Grid().N();
  // Compressed where the store writes: on its writer thread at a background checkpoint.
  for (terrain::ChunkSamples& c : changed) {
    if (c.raw.empty()) {
      store.DeleteBlob(BlobName(c.coord));
      continue;
    }
    store.SetBlob(BlobName(c.coord), [coord = c.coord, n, raw = std::move(c.raw)](std::vector<std::uint8_t>& out) {
      return terrain::EncodeChunk(coord, n, raw.data(), out);
    });
  }
  store.SetInt(kEditsKey, savedEdits_ + int(editCount_));
  store.SetInt(kDigestKey, int(field_->SavedDigest()));
  return true;
}

bool TerrainKit::DeletePersisted() {
  if (!field_ || persistDir.empty()) return false;
  PrefStore& store = Prefs();
  store.DeleteBlobs(kBlobPrefix);
  field_->ForgetSaved();
  store.SetInt(kDigestKey, 0);
  return terrain::RemoveChunkFiles(persistDir);
}

}  // namespace engine::terrainkit
