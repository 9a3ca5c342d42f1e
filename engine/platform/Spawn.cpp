/*
 * Builds a null-terminated argument vector and a list of descriptor redirections, then hands both
 * to posix_spawnp, which applies the redirections in the child only.
 */
#include "engine/platform/Spawn.h"

#include <spawn.h>

#include <cstring>
#include <fcntl.h>

extern char** environ;

namespace engine::platform {

std::optional<pid_t> SpawnQuiet(const std::vector<std::string>& args, bool keepStderr, std::string& error) {
  if (args.empty()) {
    error = "no program";
    return std::nullopt;
  }
  std::vector<char*> argv;
  // These pointers borrow the strings in `args`, which must stay unchanged until the spawn call
  // returns.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (!keepStderr) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    // posix_spawnp returns its error number directly, so errno is not consulted.
    error = std::strerror(rc);
    return std::nullopt;
  }
  return pid;
}

}  // namespace engine::platform
