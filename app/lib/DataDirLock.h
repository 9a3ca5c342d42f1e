#pragma once
// One game per data folder. Two programs on one folder would each keep their own copy of the
// progress in memory and overwrite each other's saves; the second is refused instead. The lock
// is advisory (flock on "undercell.lock" in the folder), so the kernel releases it when the
// holder dies in any way, kill -9 included, and a stale lock file never blocks a start.
#include <filesystem>
#include <memory>
#include <string>

namespace app {

class DataDirLock {
 public:
  // Null with one line in *error when another program holds the folder or the lock file
  // cannot be made.
  static std::unique_ptr<DataDirLock> Acquire(const std::filesystem::path& dir, std::string* error);
  ~DataDirLock();  // releases the lock
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace app
