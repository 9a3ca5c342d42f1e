/*
 * Stores event records as rows of one SQLite table, where ascending ids give the order of arrival.
 * Open makes the connection, replacing a damaged database once; Write puts inserts, deletes and
 * trimming into one transaction, and Oldest and Count read back what was committed. The connection
 * is opened without SQLite's own mutex, so calls must not overlap between threads.
 */
#include "services/analytics/Outbox.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

namespace services::analytics {
namespace {

// Finalizes its statement at the end of the scope; a failed prepare leaves s null, which
// sqlite3_finalize accepts.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
  }
  ~Stmt() { sqlite3_finalize(s); }
  explicit operator bool() const { return s != nullptr; }
};

sqlite3* OpenDb(const std::filesystem::path& file, std::string* error, bool* damaged) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    // NORMAL in WAL: a commit is in the file the moment it returns, so a killed process loses
    // nothing committed; only a power cut can take the last commits back.
    rc = sqlite3_exec(db,
                      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                      "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, record TEXT NOT NULL);",
                      nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) return db;
  *damaged = rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
  *error = db ? sqlite3_errmsg(db) : "out of memory";
  // The message belongs to the connection, so it is copied before the close.
  sqlite3_close(db);
  return nullptr;
}

}  // namespace

std::unique_ptr<Outbox> Outbox::Open(const std::filesystem::path& file, std::size_t limit, std::string* error) {
  std::unique_ptr<Outbox> box(new Outbox());
  box->limit_ = limit;
  bool damaged = false;
  std::string why;
  box->db_ = OpenDb(file, &why, &damaged);
  if (!box->db_ && damaged) {
    engine::log::Warn("analytics: outbox {} is damaged ({}); set aside, starting a new one", file.string(), why);
    std::error_code ec;
    // The -wal and -shm files move along, since SQLite could otherwise pair the old log with the
    // new database.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::path p = file.string() + suffix;
      if (std::filesystem::exists(p, ec)) std::filesystem::rename(p, p.string() + ".damaged", ec);
    }
    box->db_ = OpenDb(file, &why, &damaged);
  }
  if (!box->db_) {
    *error = "cannot open analytics outbox " + file.string() + ": " + why;
    return nullptr;
  }
  return box;
}

Outbox::~Outbox() { sqlite3_close(db_); }

bool Outbox::Exec(const char* sql) const { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool Outbox::Write(const std::vector<std::string>& records, const std::vector<std::int64_t>& remove,
                   std::size_t* dropped) {
  if (dropped) *dropped = 0;
  if (records.empty() && remove.empty()) return true;
  // IMMEDIATE takes the write lock now, so a busy database fails here and not halfway through the
  // rows.
  if (!Exec("BEGIN IMMEDIATE")) {
    engine::log::Error("analytics: outbox write failed to begin: {}", sqlite3_errmsg(db_));
    return false;
  }
  bool ok = true;
  {
    Stmt ins(db_, "INSERT INTO events(record) VALUES(?)");
    ok = ok && ins;
    for (size_t i = 0; ok && i < records.size(); ++i) {
      // SQLITE_STATIC makes no copy: the record must stay unchanged until the step is done.
      sqlite3_bind_text(ins.s, 1, records[i].data(), static_cast<int>(records[i].size()), SQLITE_STATIC);
      ok = sqlite3_step(ins.s) == SQLITE_DONE;
      sqlite3_reset(ins.s);
    }
    Stmt del(db_, "DELETE FROM events WHERE id = ?");
    ok = ok && del;
    for (size_t i = 0; ok && i < remove.size(); ++i) {
      sqlite3_bind_int64(del.s, 1, remove[i]);
      // An id that is no longer there also ends in SQLITE_DONE, so rows already trimmed do no
      // harm.
      ok = sqlite3_step(del.s) == SQLITE_DONE;
      sqlite3_reset(del.s);
    }
  }
  if (ok && !records.empty()) {
    // With 10003 rows and a limit of 10000, the 3 lowest ids go. The max matters below the limit:
    // SQLite takes a negative LIMIT as no limit, which would delete every row.
    Stmt trim(db_, "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT max(0, (SELECT count(*) FROM events) - ?))");
    ok = trim && sqlite3_bind_int64(trim.s, 1, static_cast<sqlite3_int64>(limit_)) == SQLITE_OK &&
         sqlite3_step(trim.s) == SQLITE_DONE;
    if (ok && dropped) *dropped = static_cast<std::size_t>(sqlite3_changes(db_));
  }
  if (ok) ok = Exec("COMMIT");
  if (!ok) {
    // Read before ROLLBACK, which would replace the message.
    engine::log::Error("analytics: outbox write failed: {}", sqlite3_errmsg(db_));
    Exec("ROLLBACK");
    if (dropped) *dropped = 0;
  }
  return ok;
}

std::vector<OutboxRow> Outbox::Oldest(std::size_t n) const {
  std::vector<OutboxRow> rows;
  Stmt q(db_, "SELECT id, record FROM events ORDER BY id LIMIT ?");
  if (!q) return rows;
  sqlite3_bind_int64(q.s, 1, static_cast<sqlite3_int64>(n));
  while (sqlite3_step(q.s) == SQLITE_ROW)
    rows.push_back({sqlite3_column_int64(q.s, 0), reinterpret_cast<const char*>(sqlite3_column_text(q.s, 1))});
  return rows;
}

// A failed query also gives 0.
std::size_t Outbox::Count() const {
  Stmt q(db_, "SELECT count(*) FROM events");
  return q && sqlite3_step(q.s) == SQLITE_ROW ? static_cast<std::size_t>(sqlite3_column_int64(q.s, 0)) : 0;
}

}  // namespace services::analytics
