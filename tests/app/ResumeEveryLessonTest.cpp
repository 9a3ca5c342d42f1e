// A clean quit at any lesson of the mission chain and a new start in the same data folder: the
// chain goes on from there. For every lesson, the bot plays a new game up to that lesson, the
// game quits cleanly, and a second start of the game program with the bot must finish the chain.
#include "harness/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Bin() {
  const char* b = std::getenv("UNDERCELL_BIN");
  return b ? b : "undercell";
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

nlohmann::json LastJsonLine(const std::string& out) {
  std::istringstream in(out);
  nlohmann::json last;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '{') last = nlohmann::json::parse(line, nullptr, false);
  return last;
}

// The line the bot stops with, or the end of the output when it did not say.
std::string Why(const std::string& out) {
  auto at = out.find("autoplay stopped");
  if (at == std::string::npos) return out.size() > 600 ? "..." + out.substr(out.size() - 600) : out;
  return out.substr(at, out.find('\n', at) - at);
}

// The lessons in their order; the chain's data holds them.
constexpr const char* kLessons[] = {
    "drag_look",         "drag_move",        "interact_pencil",   "box_check_open",    "break_wall",
    "click_dig",         "interact_items",   "interact_table",    "box_check_close",   "hide_tools",
    "interact_toilet",   "click_sell",       "interact_watertotake", "click_buy_fillE", "click_buy_shovel",
    "trigger_cell",      "check_timelunch",  "interact_eatlunch", "interact_treadmil", "click_when_run",
    "interact_ladder",   "knock_door",       "break_sec_wall",    "pick_shovel",       "move_bed",
    "call_guard_back"};
constexpr int kCount = static_cast<int>(std::size(kLessons));

// Children at a time: the lessons run side by side, a few at once, each its own data folder.
constexpr int kParallel = 6;

}  // namespace

TEST(ResumeEveryLesson, AQuitAtAnyLessonLetsTheChainGoOnAtTheNextStart) {
  testing_support::TempDir dir;
  // A new game to the lesson, then a second start that must reach the chain's end. Each run is
  // bounded in simulated time: the chain from a new game ends before 13:30 of its first day, a
  // second start begins at 07:00 and waits for lunch at the most.
  auto command = [&](int lesson) {
    auto at = dir.path() / std::to_string(lesson);
    std::string data = (at / "data").string();
    std::string game = Bin() + " --headless --scene gameplay --autoplay --summary --data-dir " + data;
    return "mkdir -p " + at.string() + " && " + game + " --until-lesson " + std::to_string(lesson) +
           " --seconds 600 >" + (at / "first.out").string() + " 2>" + (at / "first.err").string() + " && " + game +
           " --until-lesson " + std::to_string(kCount) + " --seconds 800 >" + (at / "second.out").string() + " 2>" +
           (at / "second.err").string();
  };
  std::map<pid_t, int> running;
  std::map<int, int> exitCodes;
  int next = 0;
  while (next < kCount || !running.empty()) {
    while (next < kCount && static_cast<int>(running.size()) < kParallel) {
      std::string cmd = command(next);
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      running[pid] = next++;
    }
    int status = 0;
    pid_t done = waitpid(-1, &status, 0);
    ASSERT_GT(done, 0);
    if (auto it = running.find(done); it != running.end()) {
      exitCodes[it->second] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      running.erase(it);
    }
  }

  std::vector<std::string> stuck;
  for (int lesson = 0; lesson < kCount; ++lesson) {
    auto at = dir.path() / std::to_string(lesson);
    std::string first = ReadAll(at / "first.out"), second = ReadAll(at / "second.out");
    std::string name = std::to_string(lesson) + " " + kLessons[lesson];
    auto quitAt = LastJsonLine(first);
    if (!quitAt.is_object() || quitAt["mission"]["index"] != lesson) {
      ADD_FAILURE() << "a new game did not reach lesson " << name << " (exit " << exitCodes[lesson] << "): "
                    << Why(first) << "\n" << ReadAll(at / "first.err");
      continue;
    }
    EXPECT_EQ(quitAt["mission"]["type"], kLessons[lesson]) << "the chain's data is in this order";
    EXPECT_NE(second.find("playing from lesson " + name), std::string::npos) << second;
    auto end = LastJsonLine(second);
    bool finished = exitCodes[lesson] == 0 && second.find("autoplay stopped") == std::string::npos &&
                    end.is_object() && end["mission"]["type"] == "done";
    if (!finished) stuck.push_back(name + ": " + Why(second));
    EXPECT_EQ(ReadAll(at / "second.err").find("[error]"), std::string::npos) << name << "\n" << ReadAll(at / "second.err");
  }
  std::string list;
  for (auto& s : stuck) list += "\n  " + s;
  EXPECT_TRUE(stuck.empty()) << "after a quit at these lessons the chain could not go on:" << list;
}
