/*
 * Replaces files so that a crash leaves either the old contents or the new, and reads whole files
 * up to a size limit. Writing goes through a temporary file that is flushed and then renamed over
 * the target. The rename itself is sure to survive a power loss only after SyncDirectory on the
 * parent directory, which WriteFileDurably does not call. Functions that return a string give an
 * empty one on success.
 */
#include "engine/terrain/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine::terrain {

namespace {
// Kept per thread so that writers running at once do not see each other's codes.
thread_local int lastErrno = 0;
std::string Errno(const char* what) {
  lastErrno = errno;
  return std::string(what) + ": " + std::strerror(errno);
}
}  // namespace

static std::string WriteTemporaryAndRename(const std::filesystem::path& file, const std::uint8_t* data,
                                           std::size_t size);

std::string WriteFileDurably(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size,
                             int* errnoOut) {
  std::string err = WriteTemporaryAndRename(file, data, size);
  if (errnoOut) *errnoOut = err.empty() ? 0 : lastErrno;
  return err;
}

std::string WriteTemporaryAndRename(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  // The suffix keeps the temporary in the target's own directory, so the rename stays on one file
  // system and is atomic. The name is fixed, so a given path must have one writer at a time.
  const std::string tmp = file.string() + kTempSuffix;
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Errno("open");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t w = ::write(fd, data + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // The message is built before the cleanup, because close and unlink may overwrite errno.
      std::string err = Errno("write");
      ::close(fd);
      ::unlink(tmp.c_str());
      return err;
    }
    // A write may take only part of the data; the next pass goes on from here.
    done += std::size_t(w);
  }
  // Without this flush before the rename, a crash could leave the final name on incomplete
  // contents.
  if (::fsync(fd) != 0) {
    std::string err = Errno("fsync");
    ::close(fd);
    ::unlink(tmp.c_str());
    return err;
  }
  // Some file systems report a failed write only at close, so this too stops the rename.
  if (::close(fd) != 0) {
    std::string err = Errno("close");
    ::unlink(tmp.c_str());
    return err;
  }
  if (std::rename(tmp.c_str(), file.c_str()) != 0) {
    std::string err = Errno("rename");
    ::unlink(tmp.c_str());
    return err;
  }
  return {};
}

// Flushes the directory's entries, so one call can cover several renames made in it.
std::string SyncDirectory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno("open directory");
  std::string err;
  if (::fsync(fd) != 0) err = Errno("fsync directory");
  ::close(fd);
  return err;
}

std::string ReadWholeFile(const std::filesystem::path& file, std::vector<std::uint8_t>& out, std::size_t maxBytes) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Errno("open");
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    std::string err = Errno("stat");
    ::close(fd);
    return err;
  }
  // Checked before the resize, so an oversized file costs no memory. A directory opens without
  // error and is turned away here.
  if (!S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > maxBytes) {
    ::close(fd);
    return !S_ISREG(st.st_mode) ? "not a regular file"
                                : "holds " + std::to_string(st.st_size) + " bytes, more than any chunk compresses to (" +
                                      std::to_string(maxBytes) + ")";
  }
  out.resize(std::size_t(st.st_size));
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t r = ::read(fd, out.data() + done, out.size() - done);  // a file that grew is cut at its stat size
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      std::string err = Errno("read");
      ::close(fd);
      return err;
    }
    if (r == 0) break;
    done += std::size_t(r);
  }
  // A file that shrank after the stat ends early, so the buffer is cut to the bytes really read,
  // and this still counts as success.
  out.resize(done);
  ::close(fd);
  return {};
}

}  // namespace engine::terrain
