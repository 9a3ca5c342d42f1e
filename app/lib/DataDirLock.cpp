/*
 * Takes an exclusive flock on a file in the data folder without waiting, and hands the descriptor
 * to an object whose destructor closes it and so drops the lock. The holder writes its process id
 * there for a refused start to quote.
 */
#include "app/lib/DataDirLock.h"

#include "engine/core/SaveStatus.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace app {

std::unique_ptr<DataDirLock> DataDirLock::Acquire(const std::filesystem::path& dir, std::string* error) {
  const std::filesystem::path file = dir / "undercell.lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot make the lock file " + file.string() + ": " + engine::save::CauseOfErrno(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because pread and close may change errno before the message is built.
    const int err = errno;
    std::string holder;
    char buf[32] = {};
    // Reading one byte less than the zeroed buffer holds keeps the text terminated.
    if (err == EWOULDBLOCK && ::pread(fd, buf, sizeof buf - 1, 0) > 0) holder = std::string(buf);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    ::close(fd);
    *error = err == EWOULDBLOCK ? "already running with data directory " + dir.string() +
                                      (holder.empty() ? "" : " (process " + holder + ")")
                                : "cannot lock " + file.string() + ": " + engine::save::CauseOfErrno(err);
    return nullptr;
  }
  // The holder's id, for the refusal line of a second start; the lock itself is what counts.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Done only under the lock, so a refused start never wipes the holder's id.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t w = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock() { ::close(fd_); }

}  // namespace app
