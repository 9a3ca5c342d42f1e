/*
 * Writes through a stream that is closed before its state is tested, so the rename only ever moves
 * a finished file.
 */
#include "tools/progression/lib/WriteFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tools::progression {

bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  std::error_code ec;
  {
    // Cleared so that a stale errno from earlier work is not reported as the cause.
    errno = 0;
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
      error = "cannot write " + tmp.string() + (errno ? std::string(": ") + std::strerror(errno) : "");
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    // The message is built before the removal, which overwrites `ec`.
    error = "cannot rename " + tmp.string() + " to " + path.string() + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace tools::progression
