#pragma once
// Preferences: a small typed key -> value store (settings, progress flags, last choices) kept in
// "prefs.db", an SQLite file in the player's data directory.
//
// Every value lives in memory; Gets never reach the disk and a Set is visible at once. Only Flush
// writes, and it writes just the keys changed or deleted since the previous Flush, together with
// the blobs staged since then (SetBlob: named byte strings such as the carved ground's chunks),
// all in one transaction, so the file on disk always holds the state of some complete Flush: one
// checkpoint, never a mix of two. The file runs in
// WAL mode with synchronous=NORMAL: a killed or crashed process leaves the store at its last Flush
// (or later), never broken; a power loss may lose the last Flush or two, but never corrupts.
//
// A key holds one kind of value (int, float or string). Reading it as another kind gives the
// caller's default, as an unset key does; HasKey answers for any kind. Keys are case-sensitive
// and may not be empty. Floats come back bit for bit (signed zeros, NaN payloads included).
//
// A game whose state lives in several writers (keys, the ground, the spawned objects' record) must
// commit them only together: DeferFlushes(true) turns every Flush into a no-op, and only Checkpoint
// writes, at the save points the app chooses, after every writer has put in its part.
//
// Ownership: whoever calls Open owns the store. The destructor does NOT flush: changes not
// flushed by then are dropped (with a warning), so the app flushes on quit and at its own save
// points. Prefs() hands out whichever store the app installed with SetPrefs, without owning it.
//
// Not thread-safe: one store, one thread (the main thread). The writer thread of
// CheckpointInBackground is the store's own: it sees only the batch it was handed and the
// connection, which nothing else touches until the batch is back. Two processes on the same directory
// don't corrupt the file, but each only sees its own changes until it reopens.
#include <filesystem>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class PrefStore {
 public:
  // Opens (creating if needed) `dir / "prefs.db"`. Returns null and sets *error to one clear line
  // when the directory cannot be created or written, or the store cannot be opened at all (the
  // caller prints it and exits 2).
  // Only a file SQLite itself calls damaged (not a database, malformed, fails its integrity
  // check) is moved aside, to "prefs.db.corrupt-YYYYmmdd-HHMMSS" (with "-N" added if that name is
  // taken), together with its -wal/-shm companions, never deleted; an error line naming both
  // paths is logged and the store starts empty. Any other failure (permission, a lock, no file
  // handles, I/O, a file from a newer build) leaves the file alone and returns null with the
  // cause. A damaged -wal is copied aside before SQLite would drop it. An empty file is a new
  // game. A file that can only be read opens read-only: readOnly() says so and every Flush fails.
  static std::unique_ptr<PrefStore> Open(const std::filesystem::path& dir, std::string* error);

  // A store that never touches the disk: Flush succeeds and keeps nothing. For tools and tests.
  static std::unique_ptr<PrefStore> InMemory();

  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0.f) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;
  bool HasKey(std::string_view key) const;

  // A Set replaces the key whatever kind it held before. An empty key is refused with a warning.
  void SetInt(std::string_view key, int v);
  void SetFloat(std::string_view key, float v);
  void SetString(std::string_view key, std::string_view v);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Makes every Set/Delete so far durable in one transaction. With nothing changed it returns true
  // without touching the file. On failure it logs an error line, returns false and keeps the
  // pending changes, so the next Flush tries them again. Each outcome is reported to
  // engine::save (engine/core/SaveStatus.h) with the cause in words, for the HUD.
  bool Flush();
  // Flush regardless of DeferFlushes: the one writer of a game that defers. Waits for a
  // background checkpoint still running first.
  bool Checkpoint();
  void DeferFlushes(bool on) { deferred_ = on; }
  // A checkpoint on the store's writer thread: this call takes what changed (the keys' values, the
  // staged blobs) and returns; blob encoders and the transaction run on the writer. One runs at
  // a time: asked while one runs, it does nothing and the changes wait for the next. Its outcome
  // is reported (log line, engine::save) by the Poll or WaitForCheckpoint that sees it end; a
  // failed one puts its changes back, under whatever was staged since.
  void CheckpointInBackground();
  void Poll();  // the main thread, once a frame
  bool WaitForCheckpoint();  // false when the one it waited for failed
  bool CheckpointRunning() const;
  bool HasUnflushed() const { return cleared_ || !dirty_.empty() || !blobs_.empty() || !blobPrefixDeletes_.empty(); }

  // Blobs: named byte strings kept in the same file and written in the same transaction as the
  // keys. Staged like a Set (the last one staged for a name wins) and written by the next Flush.
  // DeleteBlobs drops every stored blob whose name starts with `prefix` (and what is staged
  // under it); blobs staged after it are written after the drop.
  void SetBlob(std::string_view name, std::vector<std::uint8_t> bytes);
  // The bytes made by `encode` when the blob is written: on the writer thread for a background
  // checkpoint, so `encode` must own what it reads. False from it fails the checkpoint.
  using BlobEncoder = std::function<bool(std::vector<std::uint8_t>& out)>;
  void SetBlob(std::string_view name, BlobEncoder encode);
  void DeleteBlob(std::string_view name);
  void DeleteBlobs(std::string_view prefix);
  struct StoredBlob {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  // The committed blobs whose name starts with `prefix`, in name order. One longer than
  // `maxBytes` is not read: it is set aside (SetBlobAside) with that reason and a warning, and
  // named in *setAside. Empty for an in-memory store. Reads the file: at load, not in a frame.
  std::vector<StoredBlob> ReadBlobs(std::string_view prefix, std::size_t maxBytes,
                                    std::vector<std::string>* setAside = nullptr);
  // Moves a committed blob to the side table "blobs_aside" (kept with `reason` and the time, never
  // read again by the game), at once and in a transaction of its own. False with an error line
  // when that fails; the blob then stays where it is.
  bool SetBlobAside(std::string_view name, std::string_view reason);

  std::filesystem::path path() const;  // empty for an in-memory store
  bool readOnly() const { return readOnly_; }
  std::vector<std::string> Keys() const;  // sorted, for tools

  struct Db;  // the SQLite side, kept out of this header
  struct Batch;
  struct Writer;

 private:
  using Value = std::variant<int, float, std::string>;
  struct Blob {
    std::vector<std::uint8_t> bytes;
    BlobEncoder encode;  // when set, makes `bytes` at write time
  };
  PrefStore();
  void Set(std::string_view key, Value v);
  std::unique_ptr<Batch> TakeBatch();
  bool Finish(Batch& b);  // reports; puts a failed batch's changes back

  std::filesystem::path path_;
  std::unique_ptr<Db> db_;  // null for an in-memory store
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;  // set or deleted since the last Flush
  bool cleared_ = false;                      // DeleteAll since the last Flush
  bool deferred_ = false;
  // Staged blobs: bytes to write, or nullopt to delete; prefix drops run first.
  std::map<std::string, std::optional<Blob>, std::less<>> blobs_;
  std::unique_ptr<Writer> writer_;  // started by the first background checkpoint
  std::vector<std::string> blobPrefixDeletes_;
  bool readOnly_ = false;
  std::string lastFailure_;  // cause of the last failed Flush, empty once one succeeds
  int failuresSinceLog_ = 0;
};

// The process-wide current store, used by the game's static helpers. Until the app (or a test)
// installs one, this is a process-local in-memory store, so early or stray calls never crash.
PrefStore& Prefs();
// Non-owning; null restores the in-memory fallback. A store being destroyed while current
// uninstalls itself, so Prefs() never dangles.
void SetPrefs(PrefStore* store);

}  // namespace engine
