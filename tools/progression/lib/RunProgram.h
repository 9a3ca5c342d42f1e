#pragma once
// Running a program (the game) with its standard output read through a pipe, line by line, as
// it runs: posix_spawn with an argument vector, never a shell. Its standard input is
// /dev/null and its standard error goes to a file. When the reader has seen enough, the
// program is asked to stop with SIGTERM (the game quits cleanly on it, saving as on
// --seconds); if it is still there 30 s later it is killed.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::progression {

struct RunResult {
  bool started = false;
  bool stoppedByUs = false;  // the reader asked for the stop
  int exitCode = -1;         // when it exited
  int signal = 0;            // when a signal ended it
  std::string error;         // why it did not start, or could not be waited for
  // True when it ran to its end or stopped when asked, and did not crash.
  bool Ok() const;
  std::string Describe() const;
};

// `argv[0]` is the program's path. `onLine` gets each line of its standard output without the
// newline (a last line without one too) and returns false to stop the program.
RunResult RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& stderrFile,
                     const std::function<bool(std::string_view)>& onLine);

}  // namespace tools::progression
