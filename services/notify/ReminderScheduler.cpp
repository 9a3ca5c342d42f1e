/*
 * Builds the command lines that set and stop reminder timers, and runs them on a background
 * thread. Run only queues, so the caller does not wait; the worker takes commands in order and
 * waits for each process to end before the next. A command that fails is logged and the queue goes
 * on.
 */
#include "services/notify/ReminderScheduler.h"

#include "engine/core/Log.h"
#include "engine/platform/Spawn.h"

#include <sys/wait.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace services::notify {
namespace {

// Scheduling and cancelling both build names here, so the cancel pattern matches what was
// scheduled.
std::string Unit(std::string_view id) { return std::string(kUnitPrefix) + std::string(id); }

void RunOne(const Argv& args) {
  std::string error;
  const auto pid = engine::platform::SpawnQuiet(args, /*keepStderr=*/true, error);
  if (!pid) {
    engine::log::Error("notifications: could not start {}: {}", args[0], error);
    return;
  }
  int status = 0;
  if (waitpid(*pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    engine::log::Warn("notifications: '{} {}' failed (status {})", args[0], args.size() > 1 ? args[1] : "", status);
}

// One worker, so a cancel always ends before the schedule that follows it starts.
class ProcessSpawner : public Spawner {
 public:
  ProcessSpawner() : worker_([this] { Work(); }) {}
  ~ProcessSpawner() override {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_one();
    // Blocks until the queue is drained and the last process has exited.
    worker_.join();
  }
  void Run(std::vector<Argv> commands) override {
    {
      std::lock_guard lock(m_);
      for (auto& c : commands)
        if (!c.empty()) queue_.push_back(std::move(c));
    }
    cv_.notify_one();
  }

 private:
  // What is queued when the game quits still runs: a plan half scheduled is worse than a late exit.
  void Work() {
    std::unique_lock lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      // An empty queue after the wait means stop_ is set; while commands remain, stop_ alone does
      // not end the loop.
      if (queue_.empty()) return;
      Argv next = std::move(queue_.front());
      queue_.pop_front();
      // Released while the process runs, so Run can add commands meanwhile.
      lock.unlock();
      RunOne(next);
      lock.lock();
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Argv> queue_;
  bool stop_ = false;
  // Declared last: members are initialised in this order, and the thread uses the ones above as
  // soon as it starts.
  std::thread worker_;
};

}  // namespace

std::unique_ptr<Spawner> MakeProcessSpawner() { return std::make_unique<ProcessSpawner>(); }

Argv CancelAllArgv() {
  // systemctl matches the pattern itself against loaded units: only ours carry the prefix.
  return {"systemctl", "--user", "stop", Unit("*.timer")};
}

// The "--" ends notify-send's options, so a title starting with a dash is still shown as text.
// AccuracySec is given because systemd may otherwise delay a timer by up to a minute.
Argv ScheduleArgv(const Reminder& r, const ReminderSettings& s) {
  return {"systemd-run",
          "--user",
          "--quiet",
          "--collect",
          "--unit=" + Unit(r.id),
          "--on-calendar=" + FormatLocal(r.at),
          "--timer-property=AccuracySec=1s",
          "notify-send",
          "--app-name=" + s.appName,
          "--icon=" + s.icon,
          "--hint=string:x-undercell-reminder:" + r.id,
          "--",
          r.text.title,
          r.text.text};
}

bool UserSessionAt(const char* runtimeDir) {
  if (!runtimeDir || !*runtimeDir) return false;
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined counts as no session.
  return std::filesystem::exists(std::filesystem::path(runtimeDir) / "systemd" / "private", ec);
}

bool HasUserSession() { return UserSessionAt(std::getenv("XDG_RUNTIME_DIR")); }

}  // namespace services::notify
