#pragma once
// Starting a helper program the desktop provides (an opener, the user's timers): by an argument
// vector looked up on PATH, never through a shell, reading nothing from us and writing nowhere.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace engine::platform {

// The child's pid, or nothing with `error` set. Its stdin and stdout are /dev/null, and so is its
// stderr unless `keepStderr`. The caller reaps it.
std::optional<pid_t> SpawnQuiet(const std::vector<std::string>& args, bool keepStderr, std::string& error);

}  // namespace engine::platform
