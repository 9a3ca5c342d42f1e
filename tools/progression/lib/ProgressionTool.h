#pragma once
// The progression_chart program, as functions the tests can call:
//   progression_chart --game PATH --days N [--seed S] --out DIR [--data-dir D]
//   progression_chart --from-log FILE [--days N] --out DIR
// The first runs the game headless with the bot for N game days (plus the ~450 s of the lesson
// chain and some room) in a fresh data folder, reads the bot's day reports from its standard
// output as they come and stops it after the Nth; the second reads a captured standard output.
// Both write DIR/progression.csv and DIR/progression.png; a game run also leaves what the game
// printed in DIR/game-stdout.txt (which --from-log reads again) and DIR/game-stderr.txt.
// Exit codes: 0 done, 1 the run or its output fell short (what could be written still is),
// 2 bad arguments.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tools::progression {

// The game's --seconds is at most 1000000: 600 + 416 * 2400 fits, one day more does not.
inline constexpr int kMaxDays = 416;

struct ToolOptions {
  std::filesystem::path game;
  std::filesystem::path fromLog;
  std::filesystem::path out;
  std::filesystem::path dataDir;  // empty: a fresh temporary folder, removed after a good run
  int days = 0;                   // 0 with --from-log: every day in it
  std::uint64_t seed = 1;
};

// False with `error` set on a bad or missing argument.
bool ParseToolOptions(const std::vector<std::string>& args, ToolOptions& o, std::string& error);
std::string ToolUsage();

// The game's arguments for a run of `o.days` days in `dataDir`.
std::vector<std::string> GameArguments(const ToolOptions& o, const std::filesystem::path& dataDir);

// Does the work; progress, warnings and errors go to `log`. Returns the exit code.
int RunTool(const ToolOptions& o, std::ostream& log);

}  // namespace tools::progression
