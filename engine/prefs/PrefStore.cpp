#include "engine/prefs/PrefStore.h"

#include "engine/core/Log.h"
#include "engine/core/SaveStatus.h"
#include "engine/prefs/PrefStoreTesting.h"
#include "engine/prefs/WalCheck.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

namespace engine {
namespace fs = std::filesystem;

void (*prefs_testing::afterSetAsideStep)(int step) = nullptr;

namespace {

// On-disk layout, schema version 2 (PRAGMA user_version):
//   prefs(key TEXT PRIMARY KEY, kind INTEGER, value)
//   blobs(name TEXT PRIMARY KEY, data BLOB)             since 2
//   blobs_aside(name, data, reason TEXT, at TEXT)      since 2: damaged blobs, kept, never read
//   kind 1: int    value INTEGER within 32 bits
//   kind 2: float  value INTEGER, the float's 32 bits; a REAL would turn NaN into NULL
//   kind 3: string value TEXT
// Kind numbers are never reused, so an older build skips a row it can't read instead of
// misreading it.
constexpr int kSchemaVersion = 2;
enum Kind : int { kInt = 1, kFloat = 2, kString = 3 };

constexpr const char* kFileName = "prefs.db";
// Companions SQLite keeps beside the file: they belong to it and must travel with it, since a
// stale WAL next to a fresh file would be replayed into it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
// Long enough to ride out another process's checkpoint, short enough not to freeze a frame for
// long when something holds the file.
constexpr int kBusyTimeoutMs = 250;
constexpr int kMaxSkipWarnings = 5;
constexpr int kFailuresPerLogLine = 100;

PrefStore* gCurrent = nullptr;

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// What an attempt to open the file concluded.
enum class Verdict {
  kOk,
  kUnusable,  // SQLite calls the file damaged: set it aside and start over
  kFailed,    // anything else (permission, lock, file handles, I/O, a newer build's file): leave it alone
};

// Only SQLite's own verdict on the bytes counts as damage. Everything else that stops an open
// (another user's file, a lock, no file handles left, a disk error) says nothing about the
// progress inside, and moving such a file aside would throw away a healthy game.
bool IsBadFile(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A failed SQLite call in the player's words, from its result code and the errno behind it.
std::string CauseOf(int rc, int sysErrno) {
  const int primary = rc & 0xff;
  if (primary == SQLITE_FULL) return "disk full";
  if (primary == SQLITE_READONLY) return "the save file is read-only";
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return "another program is using the save file";
  if (primary == SQLITE_NOMEM) return "out of memory";
  if (sysErrno != 0) return save::CauseOfErrno(sysErrno);
  if (primary == SQLITE_IOERR) return "disk error";
  if (primary == SQLITE_CANTOPEN) return "cannot open the file";
  return sqlite3_errstr(rc);
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

// SQLite reports some problems (the integrity check above all) over many lines; a log line and the
// caller's error text stay one line.
std::string OneLine(std::string text) {
  constexpr size_t kMax = 200;
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Puts a copy of `from` at `to` without a moment when neither exists: a hard link, or where the
// file system has none, a copy made durable before anyone removes the original.
bool KeepCopy(const fs::path& from, const fs::path& to, std::string* why) {
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::none, ec);
  if (!ec) {
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::fsync(fd) == 0) {
      ::close(fd);
      return true;
    }
    if (fd >= 0) ::close(fd);
  }
  *why = fmt::format("cannot keep a copy of '{}': {}", from.string(), ec ? ec.message() : std::strerror(errno));
  return false;
}

void SyncDir(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A free "<file>.corrupt-<time>[-N]" name, free for the companions too.
std::optional<fs::path> FreeAsideName(const fs::path& file, std::string_view tag) {
  const std::string base = file.string() + std::string(tag) + Timestamp();
  for (int n = 0; n <= 10000; ++n) {
    fs::path target = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    bool taken = Exists(target);
    for (const char* c : kCompanions) taken = taken || Exists(WithSuffix(target, c));
    if (!taken) return target;
  }
  return std::nullopt;
}

// Moves a damaged store file and its companions to a free "<file>.corrupt-<time>[-N]" name.
// Nothing is ever deleted before its copy exists under the new name, and the originals go
// companions first: a kill at any point leaves either the old set whole, or the copies whole
// beside a store file that still fails and is set aside again. A store file removed before its
// WAL would let SQLite meet the WAL alone and discard it, with the progress it holds.
std::optional<fs::path> SetAside(const fs::path& file, std::string* why) {
  const std::optional<fs::path> target = FreeAsideName(file, ".corrupt-");
  if (!target) {
    *why = "no free name to move it to";
    return std::nullopt;
  }
  std::vector<std::pair<fs::path, fs::path>> moves;
  for (const char* c : kCompanions)
    if (Exists(WithSuffix(file, c))) moves.emplace_back(WithSuffix(file, c), WithSuffix(*target, c));
  moves.emplace_back(file, *target);
  int step = 0;
  auto stepDone = [&] {
    if (prefs_testing::afterSetAsideStep) prefs_testing::afterSetAsideStep(step);
    ++step;
  };
  for (const auto& [from, to] : moves) {
    if (!KeepCopy(from, to, why)) return std::nullopt;
    stepDone();
  }
  SyncDir(file.parent_path());
  for (const auto& [from, to] : moves) {
    std::error_code ec;
    fs::remove(from, ec);
    if (ec) {
      *why = fmt::format("kept a copy, but cannot remove '{}': {}", from.string(), ec.message());
      return std::nullopt;
    }
    stepDone();
  }
  SyncDir(file.parent_path());
  return target;
}

// SQLite drops a damaged WAL without a word and overwrites it at the next write; a copy is kept
// first. The original stays, so SQLite still replays the whole frames before the damage.
void KeepDamagedWal(const fs::path& file) {
  const fs::path wal = WithSuffix(file, "-wal");
  std::error_code ec;
  std::string damage = WalDamage(wal);
  // SQLite deletes a log it finds beside a missing or empty store file.
  const bool walHolds = fs::file_size(wal, ec) > 0 && !ec;
  if (damage.empty() && walHolds && (!Exists(file) || fs::file_size(file, ec) == 0)) damage = "no store file beside it";
  if (damage.empty()) return;
  const std::optional<fs::path> target = FreeAsideName(wal, ".damaged-");
  if (target) fs::copy_file(wal, *target, fs::copy_options::none, ec);
  if (!target || ec) {
    log::Error("prefs: the log '{}' is damaged ({}) and no copy could be kept: {}", wal.string(), damage,
               target ? ec.message() : "no free name");
    return;
  }
  log::Error("prefs: the log '{}' is damaged ({}); kept a copy as '{}'; progress after the damage may be lost",
             wal.string(), damage, target->string());
}

}  // namespace

struct PrefStore::Db {
  sqlite3* handle = nullptr;
  Stmt begin, commit, rollback, upsert, erase, eraseAll, blobPut, blobErase, blobErasePrefix;
  std::string lastError;
  int lastCode = SQLITE_OK;
  int lastErrno = 0;

  ~Db() {
    begin.reset();
    commit.reset();
    rollback.reset();
    upsert.reset();
    erase.reset();
    eraseAll.reset();
    blobPut.reset();
    blobErase.reset();
    blobErasePrefix.reset();
    sqlite3_close(handle);
  }

  std::string Message() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }

  Stmt Prepare(const char* sql, int* rc) {
    sqlite3_stmt* s = nullptr;
    *rc = sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return Stmt(s);
  }

  // Runs a cached statement to completion and leaves it ready for the next use.
  int Run(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
      lastError = Message();
      lastCode = sqlite3_extended_errcode(handle);
      lastErrno = sqlite3_system_errno(handle);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc;
  }

  // First column of the first row of a one-off query, as text (empty when there is no row).
  int QueryText(const char* sql, std::string* out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &raw, nullptr);
    Stmt s(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    out->clear();
    if (rc == SQLITE_ROW) {
      if (const unsigned char* t = sqlite3_column_text(s.get(), 0)) out->assign(reinterpret_cast<const char*>(t));
      return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
};

namespace {

struct Attempt {
  Verdict verdict = Verdict::kFailed;
  std::string reason;
  std::unique_ptr<PrefStore::Db> db;
};

// Opens `file` and proves it usable before anything is written to it: sqlite3_open succeeds on
// any file, so the header, the pages and the table are all read first. Until the verdict is in,
// closing must not checkpoint, or a bad file's WAL would be folded into it and removed.
template <typename Row>
Attempt TryOpen(const fs::path& file, Row&& onRow) {
  Attempt a;
  auto db = std::make_unique<PrefStore::Db>();
  int rc = sqlite3_open_v2(file.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (db->handle) {
    sqlite3_extended_result_codes(db->handle, 1);
    sqlite3_db_config(db->handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db->handle, kBusyTimeoutMs);
  }

  auto verdict = [&](int code, std::string_view what) {
    a.verdict = IsBadFile(code) ? Verdict::kUnusable : Verdict::kFailed;
    const int sysErrno = db->handle ? sqlite3_system_errno(db->handle) : 0;
    a.reason = fmt::format("{} ({}: {})", CauseOf(code, sysErrno), what, OneLine(db->Message()));
    return std::move(a);
  };
  // A file that is whole but not ours to read (a newer build's, another program's) holds
  // nothing this build may throw away: the start stops and the file stays as it is.
  auto refuse = [&](std::string why) {
    a.verdict = Verdict::kFailed;
    a.reason = std::move(why) + "; it is left as it is (move it away to start a new game)";
    return std::move(a);
  };
  auto unusable = [&](std::string why) {
    a.verdict = Verdict::kUnusable;
    a.reason = std::move(why);
    return std::move(a);
  };

  if (rc != SQLITE_OK) return verdict(rc, "open");

  std::string text;
  if ((rc = db->QueryText("PRAGMA user_version", &text)) != SQLITE_OK) return verdict(rc, "reading the file");
  const int version = std::atoi(text.c_str());
  if ((rc = db->QueryText("PRAGMA quick_check", &text)) != SQLITE_OK) return verdict(rc, "integrity check");
  if (text != "ok") return unusable("integrity check: " + OneLine(text));
  if (version > kSchemaVersion) {
    return refuse(fmt::format("written by a newer build (schema {}, this build reads up to {})", version,
                              kSchemaVersion));
  }
  if (version == 0) {
    if ((rc = db->QueryText("SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", &text)) != SQLITE_OK) {
      return verdict(rc, "reading the schema");
    }
    if (text != "0") return refuse("holds a 'prefs' table this store did not make");
  }

  // The layout is checked before the first write below, so a file that turns out not to be ours
  // is set aside exactly as it was found.
  Stmt select;
  auto prepareSelect = [&] {
    select = db->Prepare("SELECT key, kind, value FROM prefs", &rc);
    return rc;
  };
  if (version == kSchemaVersion && prepareSelect() != SQLITE_OK) {
    if ((rc & 0xff) == SQLITE_ERROR) return refuse("unexpected table layout: " + OneLine(db->Message()));
    return verdict(rc, "reading preferences");
  }

  // The mode is a property of the file, so this is a no-op after the first run.
  if ((rc = db->QueryText("PRAGMA journal_mode=WAL", &text)) != SQLITE_OK) return verdict(rc, "setting WAL mode");
  if (text != "wal") {
    log::Warn("prefs: '{}' stays in journal mode '{}' (WAL unavailable); a crash mid-flush is still safe",
              file.string(), text);
  }
  if ((rc = sqlite3_exec(db->handle, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK) {
    return verdict(rc, "setting synchronous mode");
  }

  // Each entry brings the file one version forward, in one transaction with the version bump.
  if (version < kSchemaVersion) {
    static constexpr const char* kMigrations[] = {
        // 0 -> 1
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;",
        // 1 -> 2
        "CREATE TABLE blobs(name TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL);"
        "CREATE TABLE blobs_aside(name TEXT NOT NULL, data BLOB, reason TEXT NOT NULL, at TEXT NOT NULL);",
    };
    for (int v = version; v < kSchemaVersion; ++v) {
      const std::string sql = fmt::format("BEGIN IMMEDIATE; {} PRAGMA user_version = {}; COMMIT;", kMigrations[v], v + 1);
      if ((rc = sqlite3_exec(db->handle, sql.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
        Attempt out = verdict(rc, fmt::format("upgrading the schema to {}", v + 1));
        sqlite3_exec(db->handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return out;
      }
    }
  }

  if (!select && prepareSelect() != SQLITE_OK) return verdict(rc, "reading preferences");
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) onRow(select.get());
  if (rc != SQLITE_DONE) return verdict(rc, "reading preferences");
  select.reset();

  struct {
    Stmt* stmt;
    const char* sql;
  } const cached[] = {
      {&db->begin, "BEGIN IMMEDIATE"},
      {&db->commit, "COMMIT"},
      {&db->rollback, "ROLLBACK"},
      {&db->upsert, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
      {&db->erase, "DELETE FROM prefs WHERE key = ?1"},
      {&db->eraseAll, "DELETE FROM prefs"},
      {&db->blobPut, "INSERT OR REPLACE INTO blobs(name, data) VALUES(?1, ?2)"},
      {&db->blobErase, "DELETE FROM blobs WHERE name = ?1"},
      {&db->blobErasePrefix, "DELETE FROM blobs WHERE substr(name, 1, length(?1)) = ?1"},
  };
  for (const auto& c : cached) {
    *c.stmt = db->Prepare(c.sql, &rc);
    if (rc != SQLITE_OK) return verdict(rc, "preparing statements");
  }

  sqlite3_db_config(db->handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  a.verdict = Verdict::kOk;
  a.db = std::move(db);
  return a;
}

}  // namespace

std::unique_ptr<PrefStore> PrefStore::Open(const fs::path& dir, std::string* error) {
  auto fail = [&](std::string line) -> std::unique_ptr<PrefStore> {
    if (error) {
      *error = std::move(line);
    } else {
      log::Error("{}", line);
    }
    return nullptr;
  };

  if (dir.empty()) return fail("prefs: no directory given for the preference store");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    return fail(fmt::format("prefs: cannot create directory '{}': {}", dir.string(),
                            ec ? ec.message() : "a file of that name is in the way"));
  }
  // Directory permissions lie to root and differ per filesystem; writing a file is the only test
  // that tells whether the WAL and the set-aside files can be made here later.
  {
    const fs::path probe = dir / ".prefs-write-probe";
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    bool ok = f && std::fputc('x', f) != EOF;
    int err = errno;
    if (f && std::fclose(f) != 0 && ok) {
      ok = false;
      err = errno;
    }
    fs::remove(probe, ec);
    // A full disk still lets the player play what is saved; the failed saves say so.
    if (!ok && (err == ENOSPC || err == EDQUOT)) {
      log::Error("prefs: directory '{}' has no room left ({}); progress cannot be saved until there is",
                 dir.string(), std::strerror(err));
      save::ReportFailure("prefs", save::CauseOfErrno(err));
    } else if (!ok) {
      return fail(fmt::format("prefs: cannot write in directory '{}': {}", dir.string(), std::strerror(err)));
    }
  }

  auto store = std::unique_ptr<PrefStore>(new PrefStore());
  store->path_ = dir / kFileName;
  const std::string file = store->path_.string();

  int skipped = 0;
  auto onRow = [&](sqlite3_stmt* s) {
    std::string key;
    if (sqlite3_column_type(s, 0) == SQLITE_TEXT) {
      key.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
    }
    const int kind = sqlite3_column_int(s, 1);
    const int type = sqlite3_column_type(s, 2);
    const sqlite3_int64 n = sqlite3_column_int64(s, 2);
    std::optional<Value> value;
    const char* problem = nullptr;
    if (key.empty()) {
      problem = "empty or non-text key";
    } else if (kind == kInt) {
      if (type == SQLITE_INTEGER && n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
        value = static_cast<int>(n);
      } else {
        problem = "int value out of range or of the wrong type";
      }
    } else if (kind == kFloat) {
      if (type == SQLITE_INTEGER && n >= 0 && n <= std::numeric_limits<uint32_t>::max()) {
        value = std::bit_cast<float>(static_cast<uint32_t>(n));
      } else {
        problem = "float bits out of range or of the wrong type";
      }
    } else if (kind == kString) {
      if (type == SQLITE_TEXT) {
        value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), sqlite3_column_bytes(s, 2));
      } else {
        problem = "string value of the wrong type";
      }
    } else {
      problem = "unknown kind";
    }
    if (value) {
      store->values_.emplace(std::move(key), std::move(*value));
      return;
    }
    // The row stays in the file untouched: it may mean something to another build or a tool.
    if (++skipped <= kMaxSkipWarnings) {
      log::Warn("prefs: skipping key '{}' (kind {}) in '{}': {}", key, kind, file, problem);
    }
  };

  std::error_code sizeEc;
  const bool wasEmpty = Exists(store->path_) && fs::file_size(store->path_, sizeEc) == 0 && !sizeEc;
  KeepDamagedWal(store->path_);
  Attempt a = TryOpen(store->path_, onRow);
  if (a.verdict == Verdict::kUnusable) {
    a.db.reset();  // SQLite must let go of the file before it can move
    store->values_.clear();
    skipped = 0;
    std::string why;
    std::optional<fs::path> aside = SetAside(store->path_, &why);
    if (!aside) {
      return fail(fmt::format("prefs: store file '{}' is unreadable ({}) and could not be moved aside: {}", file,
                              a.reason, why));
    }
    log::Error("prefs: store file '{}' is unreadable ({}); moved it to '{}' and starting with empty preferences",
               file, a.reason, aside->string());
    a = TryOpen(store->path_, onRow);
  }
  if (a.verdict != Verdict::kOk) return fail(fmt::format("prefs: cannot open '{}': {}", file, a.reason));
  if (skipped > kMaxSkipWarnings) {
    log::Warn("prefs: skipped {} unreadable rows in '{}' in all", skipped, file);
  }
  if (wasEmpty && store->values_.empty()) log::Info("prefs: '{}' is empty; starting a new game", file);
  store->db_ = std::move(a.db);
  if (sqlite3_db_readonly(store->db_->handle, "main") == 1) {
    store->readOnly_ = true;
    log::Error("prefs: '{}' opened read-only; progress made in this run cannot be saved", file);
    save::ReportFailure("prefs", "the save file is read-only");
  }
  return store;
}

std::unique_ptr<PrefStore> PrefStore::InMemory() { return std::unique_ptr<PrefStore>(new PrefStore()); }

PrefStore::~PrefStore() {
  if (gCurrent == this) gCurrent = nullptr;
  WaitForCheckpoint();
  if (db_ && HasUnflushed()) {
    log::Warn("prefs: closing '{}' with {} unflushed change(s); they are dropped", path_.string(),
              dirty_.size() + (cleared_ ? 1 : 0) + blobs_.size() + blobPrefixDeletes_.size());
  }
}

int PrefStore::GetInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float PrefStore::GetFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(def);
}

bool PrefStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefStore::SetInt(std::string_view key, int v) { Set(key, v); }
void PrefStore::SetFloat(std::string_view key, float v) { Set(key, v); }
void PrefStore::SetString(std::string_view key, std::string_view v) { Set(key, std::string(v)); }

void PrefStore::Set(std::string_view key, Value v) {
  if (key.empty()) {
    log::Warn("prefs: ignoring a set with an empty key");
    return;
  }
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(v));
  } else {
    // Menus re-apply every setting each time they close; unchanged values must not cost a write.
    // Floats compare by bits so that -0.0 over 0.0, or one NaN over another, still counts.
    const bool same = it->second.index() == v.index() &&
                      (std::holds_alternative<float>(v)
                           ? std::bit_cast<uint32_t>(std::get<float>(v)) == std::bit_cast<uint32_t>(std::get<float>(it->second))
                           : it->second == v);
    if (same) return;
    it->second = std::move(v);
  }
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void PrefStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void PrefStore::DeleteAll() {
  values_.clear();
  dirty_.clear();
  cleared_ = true;
}

bool PrefStore::Flush() { return deferred_ || Checkpoint(); }

// What one checkpoint writes, taken from the store at one instant; filled in with its outcome.
struct PrefStore::Batch {
  bool cleared = false;
  std::vector<std::pair<std::string, std::optional<Value>>> keys;  // nullopt: delete
  std::vector<std::string> prefixDeletes;
  std::vector<std::pair<std::string, std::optional<Blob>>> blobs;  // nullopt: delete
  bool ok = false;
  std::string step, detail;
  int code = SQLITE_OK, sysErrno = 0;
  size_t Changes() const { return keys.size() + (cleared ? 1 : 0) + prefixDeletes.size() + blobs.size(); }
};

namespace {

// The transaction of one batch; touches only the connection and the batch, so it runs on either
// thread (never both at once: the writer owns the connection while a batch is out).
void Write(PrefStore::Db& db, PrefStore::Batch& b, void (*bindValue)(sqlite3_stmt*, const void*)) {
  auto fail = [&](const char* step) {
    b.ok = false;
    b.step = step;
    b.detail = db.lastError;
    b.code = db.lastCode;
    b.sysErrno = db.lastErrno;
    if (!sqlite3_get_autocommit(db.handle)) db.Run(db.rollback.get());
  };
  // Encoding first, outside the transaction: the write lock is held only for the writes.
  for (auto& [name, blob] : b.blobs) {
    if (blob && blob->encode) {
      if (!blob->encode(blob->bytes)) {
        db.lastError = "cannot encode '" + name + "'";
        db.lastCode = SQLITE_ERROR;
        db.lastErrno = 0;
        return fail("encode");
      }
      blob->encode = nullptr;
    }
  }
  // A failed ROLLBACK earlier can leave a transaction open; starting clean beats failing forever.
  if (!sqlite3_get_autocommit(db.handle)) db.Run(db.rollback.get());
  if (db.Run(db.begin.get()) != SQLITE_DONE) return fail("begin");
  if (b.cleared && db.Run(db.eraseAll.get()) != SQLITE_DONE) return fail("clear");
  for (const auto& [key, value] : b.keys) {
    sqlite3_stmt* s = value ? db.upsert.get() : db.erase.get();
    sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (value) bindValue(s, &*value);
    if (db.Run(s) != SQLITE_DONE) return fail(value ? "write" : "delete");
  }
  for (const std::string& prefix : b.prefixDeletes) {
    sqlite3_bind_text64(db.blobErasePrefix.get(), 1, prefix.data(), prefix.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (db.Run(db.blobErasePrefix.get()) != SQLITE_DONE) return fail("delete blobs");
  }
  for (const auto& [name, blob] : b.blobs) {
    sqlite3_stmt* s = blob ? db.blobPut.get() : db.blobErase.get();
    sqlite3_bind_text64(s, 1, name.data(), name.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (blob) sqlite3_bind_blob64(s, 2, blob->bytes.data(), blob->bytes.size(), SQLITE_STATIC);
    if (db.Run(s) != SQLITE_DONE) return fail(blob ? "write blob" : "delete blob");
  }
  if (db.Run(db.commit.get()) != SQLITE_DONE) return fail("commit");
  b.ok = true;
}

}  // namespace

// The writer thread: one batch at a time, handed over and back under the mutex.
struct PrefStore::Writer {
  std::mutex m;
  std::condition_variable cv;
  std::unique_ptr<Batch> job, done;
  bool busy = false;  // from handing a job over until its outcome is back
  bool stop = false;
  std::thread thread;
  ~Writer() {
    {
      std::lock_guard<std::mutex> lock(m);
      stop = true;
    }
    cv.notify_all();
    if (thread.joinable()) thread.join();
  }
};

PrefStore::PrefStore() = default;

std::unique_ptr<PrefStore::Batch> PrefStore::TakeBatch() {
  auto b = std::make_unique<Batch>();
  b->cleared = cleared_;
  b->keys.reserve(dirty_.size());
  for (const std::string& key : dirty_) {
    auto it = values_.find(key);
    b->keys.emplace_back(key, it == values_.end() ? std::nullopt : std::optional<Value>(it->second));
  }
  b->prefixDeletes = std::move(blobPrefixDeletes_);
  for (auto& [name, blob] : blobs_) b->blobs.emplace_back(name, std::move(blob));
  dirty_.clear();
  cleared_ = false;
  blobs_.clear();
  blobPrefixDeletes_.clear();
  return b;
}

namespace {
void BindValue(sqlite3_stmt* s, const void* v) {
  const auto& value = *static_cast<const std::variant<int, float, std::string>*>(v);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(s, 2, kInt);
    sqlite3_bind_int64(s, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(s, 2, kFloat);
    sqlite3_bind_int64(s, 3, std::bit_cast<uint32_t>(*f));
  } else {
    const std::string& str = std::get<std::string>(value);
    sqlite3_bind_int(s, 2, kString);
    sqlite3_bind_text64(s, 3, str.data(), str.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
}
}  // namespace

bool PrefStore::Finish(Batch& b) {
  if (b.ok) {
    if (!lastFailure_.empty()) {
      log::Info("prefs: saving to '{}' works again", path_.string());
      lastFailure_.clear();
      failuresSinceLog_ = 0;
    }
    save::ReportSuccess("prefs");
    return true;
  }
  const std::string cause = b.step == "encode" ? "compression failed" : CauseOf(b.code, b.sysErrno);
  // Every change flushes, so a full disk would otherwise write a line per coin picked up.
  if (cause != lastFailure_ || ++failuresSinceLog_ >= kFailuresPerLogLine) {
    log::Error("prefs: could not save {} change(s) to '{}': {} ({}: {}); keeping them for the next try", b.Changes(),
               path_.string(), cause, b.step, b.detail);
    failuresSinceLog_ = 0;
  }
  lastFailure_ = cause;
  save::ReportFailure("prefs", cause);
  // Back under what was staged since: a key's current value is in values_ whatever happened,
  // a blob staged again or dropped by a later DeleteBlobs stays as it is now.
  if (b.cleared) cleared_ = true;
  for (auto& [key, value] : b.keys) dirty_.insert(key);
  for (auto& entry : b.blobs) {
    const std::string& name = entry.first;
    const bool droppedSince = std::any_of(blobPrefixDeletes_.begin(), blobPrefixDeletes_.end(),
                                          [&](const std::string& p) { return name.compare(0, p.size(), p) == 0; });
    if (!droppedSince) blobs_.try_emplace(name, std::move(entry.second));
  }
  blobPrefixDeletes_.insert(blobPrefixDeletes_.begin(), b.prefixDeletes.begin(), b.prefixDeletes.end());
  return false;
}

bool PrefStore::Checkpoint() {
  const bool previous = WaitForCheckpoint();
  if (!HasUnflushed()) return previous;
  if (!db_) {
    TakeBatch();
    return true;
  }
  std::unique_ptr<Batch> b = TakeBatch();
  Write(*db_, *b, BindValue);
  return Finish(*b);
}

void PrefStore::CheckpointInBackground() {
  Poll();
  if (!HasUnflushed() || CheckpointRunning()) return;
  if (!db_) {
    TakeBatch();
    return;
  }
  if (!writer_) {
    writer_ = std::make_unique<Writer>();
    Writer* w = writer_.get();
    Db* db = db_.get();
    w->thread = std::thread([w, db] {
      std::unique_lock<std::mutex> lock(w->m);
      for (;;) {
        w->cv.wait(lock, [w] { return w->stop || w->job; });
        if (!w->job) return;
        std::unique_ptr<Batch> b = std::move(w->job);
        lock.unlock();
        Write(*db, *b, BindValue);
        lock.lock();
        w->done = std::move(b);
        w->busy = false;
        w->cv.notify_all();
      }
    });
  }
  {
    std::lock_guard<std::mutex> lock(writer_->m);
    writer_->job = TakeBatch();
    writer_->busy = true;
  }
  writer_->cv.notify_all();
}

bool PrefStore::CheckpointRunning() const {
  if (!writer_) return false;
  std::lock_guard<std::mutex> lock(writer_->m);
  return writer_->busy;
}

void PrefStore::Poll() {
  if (!writer_) return;
  std::unique_ptr<Batch> done;
  {
    std::lock_guard<std::mutex> lock(writer_->m);
    done = std::move(writer_->done);
  }
  if (done) Finish(*done);
}

bool PrefStore::WaitForCheckpoint() {
  if (!writer_) return true;
  std::unique_ptr<Batch> done;
  {
    std::unique_lock<std::mutex> lock(writer_->m);
    writer_->cv.wait(lock, [&] { return !writer_->busy; });
    done = std::move(writer_->done);
  }
  return done ? Finish(*done) : true;
}

void PrefStore::SetBlob(std::string_view name, std::vector<std::uint8_t> bytes) {
  if (name.empty()) {
    log::Warn("prefs: ignoring a blob with an empty name");
    return;
  }
  blobs_.insert_or_assign(std::string(name), Blob{std::move(bytes), nullptr});
}

void PrefStore::SetBlob(std::string_view name, BlobEncoder encode) {
  if (name.empty() || !encode) {
    log::Warn("prefs: ignoring a blob with an empty name or no encoder");
    return;
  }
  blobs_.insert_or_assign(std::string(name), Blob{{}, std::move(encode)});
}

void PrefStore::DeleteBlob(std::string_view name) { blobs_.insert_or_assign(std::string(name), std::nullopt); }

void PrefStore::DeleteBlobs(std::string_view prefix) {
  std::erase_if(blobs_, [&](const auto& b) { return std::string_view(b.first).substr(0, prefix.size()) == prefix; });
  blobPrefixDeletes_.emplace_back(prefix);
}

std::vector<PrefStore::StoredBlob> PrefStore::ReadBlobs(std::string_view prefix, std::size_t maxBytes,
                                                        std::vector<std::string>* setAside) {
  std::vector<StoredBlob> out;
  if (!db_) return out;
  WaitForCheckpoint();
  Db& db = *db_;
  int rc = SQLITE_OK;
  std::vector<std::pair<std::string, std::string>> tooLong;
  {
    Stmt list = db.Prepare("SELECT name, length(data) FROM blobs WHERE substr(name, 1, length(?1)) = ?1 ORDER BY name", &rc);
    Stmt read = db.Prepare("SELECT data FROM blobs WHERE name = ?1", &rc);
    if (!list || !read) {
      log::Error("prefs: cannot read the blobs of '{}': {}", path_.string(), db.Message());
      return out;
    }
    sqlite3_bind_text64(list.get(), 1, prefix.data(), prefix.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
      std::string name(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)), sqlite3_column_bytes(list.get(), 0));
      const sqlite3_int64 size = sqlite3_column_int64(list.get(), 1);
      // Never read whole: a blob this long is not one of ours, and could be as large as the disk.
      if (size < 0 || std::uint64_t(size) > maxBytes) {
        tooLong.emplace_back(std::move(name), fmt::format("holds {} bytes, more than any of ours ({})", size, maxBytes));
        continue;
      }
      sqlite3_bind_text64(read.get(), 1, name.data(), name.size(), SQLITE_STATIC, SQLITE_UTF8);
      if (sqlite3_step(read.get()) == SQLITE_ROW) {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(read.get(), 0));
        StoredBlob b{name, std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(read.get(), 0))};
        out.push_back(std::move(b));
      }
      sqlite3_reset(read.get());
      sqlite3_clear_bindings(read.get());
    }
    if (rc != SQLITE_DONE) log::Error("prefs: reading the blobs of '{}' stopped: {}", path_.string(), db.Message());
  }
  for (const auto& [name, why] : tooLong) {
    log::Warn("prefs: blob '{}' in '{}' {}; set aside unread", name, path_.string(), why);
    SetBlobAside(name, why);
    if (setAside) setAside->push_back(name);
  }
  return out;
}

bool PrefStore::SetBlobAside(std::string_view name, std::string_view reason) {
  if (!db_) return false;
  WaitForCheckpoint();
  Db& db = *db_;
  if (!sqlite3_get_autocommit(db.handle)) db.Run(db.rollback.get());
  int rc = SQLITE_OK;
  Stmt copy = db.Prepare(
      "INSERT INTO blobs_aside(name, data, reason, at) SELECT name, data, ?2, datetime('now') FROM blobs WHERE name = ?1", &rc);
  if (rc == SQLITE_OK && db.Run(db.begin.get()) == SQLITE_DONE) {
    sqlite3_bind_text64(copy.get(), 1, name.data(), name.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text64(copy.get(), 2, reason.data(), reason.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text64(db.blobErase.get(), 1, name.data(), name.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (db.Run(copy.get()) == SQLITE_DONE && db.Run(db.blobErase.get()) == SQLITE_DONE &&
        db.Run(db.commit.get()) == SQLITE_DONE)
      return true;
  }
  log::Error("prefs: cannot set the damaged blob '{}' aside in '{}': {}", name, path_.string(), db.Message());
  if (!sqlite3_get_autocommit(db.handle)) db.Run(db.rollback.get());
  return false;
}

fs::path PrefStore::path() const { return path_; }

std::vector<std::string> PrefStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

PrefStore& Prefs() {
  // Never destroyed: static helpers may still ask for prefs while the process tears down.
  static PrefStore* const fallback = PrefStore::InMemory().release();
  return gCurrent ? *gCurrent : *fallback;
}

void SetPrefs(PrefStore* store) { gCurrent = store; }

}  // namespace engine
