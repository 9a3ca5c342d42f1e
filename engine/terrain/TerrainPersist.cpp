// Saving and loading the edited chunks, one file per chunk.
#include "engine/core/Log.h"
#include "engine/core/SaveStatus.h"
#include "engine/terrain/ChunkFile.h"
#include "engine/terrain/DurableFile.h"
#include "engine/terrain/TerrainField.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>

namespace engine::terrain {

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& s, std::string_view suffix) {
  // The size test comes first because the unsigned subtraction would wrap if the suffix were
  // longer than the string.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Damaged files are kept for inspection under a name no later load or save touches.
void SetAside(const fs::path& file, const std::string& why) {
  fs::path target = file.string() + ".corrupt";
  std::error_code ec;
  // Earlier damaged copies are never overwritten: the first is "name.corrupt", then
  // "name.2.corrupt", "name.3.corrupt" and so on. If exists fails it returns false, which ends the
  // search, and the rename reports its own outcome.
  for (int n = 2; fs::exists(target, ec); ++n) target = file.string() + "." + std::to_string(n) + ".corrupt";
  fs::rename(file, target, ec);
  if (ec) {
    log::Error("terrain: chunk file \"{}\" is damaged ({}) and could not be moved aside: {}; that chunk "
               "starts from untouched ground",
               file.string(), why, ec.message());
    return;
  }
  log::Warn("terrain: chunk file \"{}\" is damaged ({}); moved aside as \"{}\"; that chunk starts from "
            "untouched ground",
            file.string(), why, target.filename().string());
}

}  // namespace

// Walks the unsaved flags and brings each flagged chunk's file in line with memory. A flag is
// cleared only once its file was written or removed without error, so a chunk that fails is tried
// again by the next call, and one failure doesn't stop the others.
PersistReport TerrainField::PersistAll(const fs::path& dir) {
  PersistReport report;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    // Without the directory no chunk can be written, so every unsaved chunk counts as failed and
    // all flags stay set.
    report.failed = int(UnsavedChunkCount());
    report.cause = save::CauseOfErrno(ec.value());
    log::Error("terrain: cannot create the save directory \"{}\": {}; nothing saved", dir.string(), ec.message());
    return report;
  }
  const int n = grid_.N();
  for (int index = 0; index < int(unsaved_.size()); ++index) {
    if (!unsaved_[index]) continue;
    const ChunkCoord c = grid_.ChunkAt(index);
    const fs::path file = dir / ChunkFileName(c);
    // A null entry means the chunk holds no samples of its own, so its saved state is the absence
    // of a file.
    if (!chunks_[index]) {
      // Back to untouched ground: the file would bring old digging back on the next load.
      if (fs::remove(file, ec)) ++report.removed;
      if (ec) {
        log::Warn("terrain: cannot remove \"{}\": {}", file.string(), ec.message());
        if (report.cause.empty()) report.cause = save::CauseOfErrno(ec.value());
        ++report.failed;
        continue;
      }
      // This is also reached when there was no file to remove: remove then returns false without
      // an error, so the chunk is settled but not counted as removed.
      unsaved_[index] = 0;
      continue;
    }
    std::string err;
    int writeErrno = 0;
    if (!codec_->Encode(c, n, chunks_[index].get(), fileBuf_)) err = "compression failed";
    if (err.empty()) err = WriteFileDurably(file, fileBuf_.data(), fileBuf_.size(), &writeErrno);
    if (!err.empty()) {
      log::Warn("terrain: cannot save \"{}\": {}; kept for the next save", file.string(), err);
      // Only the first cause is kept for the report. A failed compression sets no errno, so its
      // text becomes the cause instead.
      if (report.cause.empty()) report.cause = writeErrno ? save::CauseOfErrno(writeErrno) : err;
      ++report.failed;
      continue;
    }
    unsaved_[index] = 0;
    ++report.written;
  }
  // One directory sync after the loop covers all files written or removed in this pass, and a pass
  // that changed nothing skips it.
  if (report.written + report.removed > 0) {
    if (std::string err = SyncDirectory(dir); !err.empty())
      log::Warn("terrain: cannot sync the save directory \"{}\": {}", dir.string(), err);
  }
  return report;
}

// Reads every chunk file in the directory into the field. A missing directory is a normal first
// start and gives an empty report. A bad file costs only its own chunk: it is counted as skipped
// or corrupt and the loop goes on.
LoadReport TerrainField::LoadPersisted(const fs::path& dir) {
  LoadReport report;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return report;
  // The paths are collected before any is handled, because the loop below deletes and renames
  // files in this same directory, and an open iterator may or may not notice such changes.
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) files.push_back(it->path());
  if (ec) log::Warn("terrain: cannot list \"{}\": {}", dir.string(), ec.message());
  // Directory order is unspecified; sorting makes the order of loading and of the log lines
  // repeatable.
  std::sort(files.begin(), files.end());

  const int n = grid_.N();
  // Each sample takes two bytes in the decoded form.
  const std::size_t rawBytes = std::size_t(grid_.ChunkSamples()) * 2;
  rawBuf_.resize(rawBytes);
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    if (EndsWith(name, kTempSuffix)) {
      // What an interrupted save left; the file it was meant to replace is still whole.
      fs::remove(file, ec);
      log::Info("terrain: removed \"{}\" left by an interrupted save", file.string());
      continue;
    }
    const auto coord = ParseChunkFileName(name);
    if (!coord) continue;
    if (!grid_.ValidChunk(*coord)) {
      log::Warn("terrain: chunk file \"{}\" lies outside this terrain; ignored", file.string());
      ++report.skipped;
      continue;
    }
    // A file longer than any chunk compresses to is not read at all: it could be gigabytes.
    const std::size_t maxBytes = MaxChunkFileBytes(n);
    // If the size can't be read, the file falls through to ReadWholeFile, which also gets the
    // limit and returns its own error.
    if (const auto size = fs::file_size(file, ec); !ec && size > maxBytes) {
      SetAside(file, "holds " + std::to_string(size) + " bytes, more than any chunk compresses to (" +
                         std::to_string(maxBytes) + ")");
      ++report.corrupt;
      continue;
    }
    std::string err = ReadWholeFile(file, fileBuf_, maxBytes);
    if (!err.empty()) {
      log::Warn("terrain: cannot read \"{}\": {}; that chunk starts from untouched ground", file.string(), err);
      // A file that can't be read stays where it is and counts as skipped, since its contents may
      // be fine; only one that is too long or fails to decode is moved aside.
      ++report.skipped;
      continue;
    }
    // Decoding goes to rawBuf_ rather than straight into the chunk, so a file that fails halfway
    // leaves the field as it was.
    err = codec_->Decode(fileBuf_, *coord, n, rawBuf_.data());
    if (!err.empty()) {
      SetAside(file, err);
      ++report.corrupt;
      continue;
    }
    const int index = grid_.ChunkIndex(*coord);
    std::memcpy(EnsureChunk(index), rawBuf_.data(), rawBytes);
    // Memory now equals the file, so the next save need not write this chunk.
    unsaved_[index] = 0;
    // The box is in sample coordinates with both corners included: with n = 16, a chunk at x = 2
    // covers samples 32 to 47.
    MarkMeshDirty({coord->x * n, coord->y * n, coord->z * n},
                  {coord->x * n + n - 1, coord->y * n + n - 1, coord->z * n + n - 1});
    ++report.loaded;
  }
  return report;
}

// Returns true when there is no such directory and false when a removal fails, though it still
// tries the remaining files. Files with other names are left alone, and a temporary file must also
// start with "chunk_" to be taken.
bool RemoveChunkFiles(const fs::path& dir) {
  std::error_code ec;
  bool ok = true;
  if (!fs::is_directory(dir, ec)) return true;
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (ParseChunkFileName(name) || (EndsWith(name, kTempSuffix) && name.rfind("chunk_", 0) == 0))
      doomed.push_back(it->path());
  }
  for (const fs::path& f : doomed) {
    fs::remove(f, ec);
    if (ec) {
      log::Warn("terrain: cannot remove \"{}\": {}", f.string(), ec.message());
      ok = false;
    }
  }
  if (!doomed.empty()) SyncDirectory(dir);
  return ok;
}

// Only the files go; the carved ground stays in memory. Flagging each chunk that holds samples
// makes the next PersistAll write it again, even if some removals failed.
bool TerrainField::DeletePersisted(const fs::path& dir) {
  const bool ok = RemoveChunkFiles(dir);
  // The files are gone, so everything still carved in memory is unsaved again.
  for (int index = 0; index < int(chunks_.size()); ++index)
    if (chunks_[index]) unsaved_[index] = 1;
  return ok;
}

}  // namespace engine::terrain
