/*
 * Runs a child program and turns its output into callbacks and its end into a RunResult.
 * RunProgram spawns the child with a pipe as its standard output, cuts what it reads into lines
 * for the callback, and stops at end of file or when the callback returns false. Only after
 * closing the read end does it call Reap, whose wait status becomes an exit code or a signal
 * number.
 */
#include "tools/progression/lib/RunProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

extern char** environ;

namespace tools::progression {
namespace {

// Checked after each read of at most 4096 bytes, so `pending` never holds more than 65536 + 4096 =
// 69632 bytes.
constexpr size_t kLongestLine = 64 * 1024;

// Waits for `pid`; once it has been sent SIGTERM, 30 s at most before SIGKILL. Nothing when
// waiting fails (errno says why).
std::optional<int> Reap(pid_t pid, bool terminated) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + seconds(30);
  int status = 0;
  for (;;) {
    // With WNOHANG waitpid returns 0 while the child still runs, which lets the loop watch the
    // deadline; without it the call blocks for as long as the child lives.
    pid_t got = waitpid(pid, &status, terminated ? WNOHANG : 0);
    if (got == pid) return status;
    if (got < 0 && errno != EINTR) return std::nullopt;
    if (terminated && got == 0) {
      if (steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        terminated = false;  // the blocking wait now ends at once
        continue;
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
  }
}

}  // namespace

bool RunResult::Ok() const {
  if (!started || !error.empty()) return false;
  // A program told to stop may exit with any code, but one that needed SIGKILL counts as failed.
  if (stoppedByUs) return signal == 0 || signal == SIGTERM;
  return signal == 0 && exitCode == 0;
}

std::string RunResult::Describe() const {
  if (!error.empty()) return error;
  if (signal) return std::string("ended by signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
  return "exited with code " + std::to_string(exitCode);
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& stderrFile,
                     const std::function<bool(std::string_view)>& onLine) {
  RunResult result;
  if (argv.empty()) {
    result.error = "no program to run";
    return result;
  }
  int fds[2];
  // Close-on-exec keeps the child from inheriting the read end; the dup2 copy on its standard
  // output lacks the flag and survives exec.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    result.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, hence strerror(rc) below.
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, read would never report end of file.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    result.error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return result;
  }
  result.started = true;

  std::string pending;
  char buf[4096];
  bool more = true;
  while (more) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    size_t start = 0;
    // With "ab", a newline and "cd" pending, "ab" is handed on, `start` becomes 3 and the erase
    // leaves "cd" for the next read to complete.
    for (size_t nl; more && (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1)
      more = onLine(std::string_view(pending).substr(start, nl - start));
    pending.erase(0, start);
    // Nothing the game prints is this long: hand it on as a line rather than hold it all.
    if (more && pending.size() > kLongestLine) {
      more = onLine(pending);
      pending.clear();
    }
  }
  if (more && !pending.empty()) more = onLine(pending);
  close(fds[0]);  // a program still writing gets EPIPE now, not a full pipe
  if (!more) {
    result.stoppedByUs = true;
    kill(pid, SIGTERM);
  }
  std::optional<int> status = Reap(pid, !more);
  if (!status) result.error = "cannot wait for " + argv[0] + ": " + std::strerror(errno);
  else if (WIFEXITED(*status)) result.exitCode = WEXITSTATUS(*status);
  else if (WIFSIGNALED(*status)) result.signal = WTERMSIG(*status);
  return result;
}

}  // namespace tools::progression
