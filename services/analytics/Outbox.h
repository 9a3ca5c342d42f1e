#pragma once
// The analytics outbox: a SQLite file of its own (WAL), one row per event, oldest first. An
// event is safe from a crash or a kill once Append() has committed it; rows leave only through
// Remove(), which the uploader calls after the collector answered 2xx. At most `limit` rows are
// kept: Append() drops the oldest beyond it and says how many. One thread uses an Outbox at a
// time (the analytics writer thread owns it in the game).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace services::analytics {

struct OutboxRow {
  std::int64_t id = 0;
  std::string record;  // one event as its JSON object, ready for a batch
};

class Outbox {
 public:
  // nullptr and *error set when the file cannot be opened or made; a file SQLite calls damaged
  // is set aside (renamed with its -wal and -shm) and a new one started.
  static std::unique_ptr<Outbox> Open(const std::filesystem::path& file, std::size_t limit, std::string* error);
  ~Outbox();
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  // One transaction: the new records in order, the acknowledged ids removed, then the oldest
  // rows beyond the limit dropped. Returns false (and keeps nothing of it) when the commit failed.
  bool Write(const std::vector<std::string>& records, const std::vector<std::int64_t>& remove,
             std::size_t* dropped = nullptr);
  bool Append(const std::vector<std::string>& records, std::size_t* dropped = nullptr) {
    return Write(records, {}, dropped);
  }
  bool Remove(const std::vector<std::int64_t>& ids) { return Write({}, ids); }
  std::vector<OutboxRow> Oldest(std::size_t n) const;
  std::size_t Count() const;

 private:
  Outbox() = default;
  bool Exec(const char* sql) const;
  sqlite3* db_ = nullptr;
  std::size_t limit_ = 0;
};

}  // namespace services::analytics
