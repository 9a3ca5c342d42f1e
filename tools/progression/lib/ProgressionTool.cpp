/*
 * Runs the whole job from parsed options to the two output files. RunTool gets a Progression
 * either from a saved log through ReadLog or from a live game through RunGame, and from there both
 * ways share the same steps: print the warnings, write the CSV, draw and write the picture.
 * RunGame feeds the game's output to a DayLogReader line by line while it plays. A run that falls
 * short still hands back the days it got, and only the exit code tells of it.
 */
#include "tools/progression/lib/ProgressionTool.h"

#include "tools/progression/lib/Chart.h"
#include "tools/progression/lib/Csv.h"
#include "tools/progression/lib/DayLog.h"
#include "tools/progression/lib/RunProgram.h"
#include "tools/progression/lib/Png.h"
#include "tools/progression/lib/WriteFile.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tools::progression {
namespace {

// The lesson chain takes about 450 s before the first day's report can come.
constexpr int kLeadSeconds = 600;
// A game day is 1440 s of its clock, but the clock stands still in the panels, the ads, the cups
// and the treadmill: the run is given room for more, and is stopped after the last day's line.
constexpr int kDaySeconds = 2400;

// The text must be a number to its last character; for the unsigned seed a minus sign fails too.
template <typename T>
bool Whole(const std::string& s, T& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

struct GameRunOutcome {
  Progression progression;
  bool ok = false;
};

GameRunOutcome RunGame(const ToolOptions& o, std::ostream& log) {
  GameRunOutcome outcome;
  const std::filesystem::path stdoutFile = o.out / "game-stdout.txt", stderrFile = o.out / "game-stderr.txt";
  DayLogReader reader(stdoutFile.string());
  // Checked before anything is created, so a wrong path leaves no temporary folder behind.
  if (access(o.game.c_str(), X_OK) != 0) {
    log << "progression_chart: cannot run the game " << o.game.string() << ": " << std::strerror(errno) << "\n";
    outcome.progression = reader.Finish();
    return outcome;
  }
  std::filesystem::path dataDir = o.dataDir;
  // Remembered now because `dataDir` is about to be filled in; only a folder made here may be
  // deleted at the end.
  const bool ownDataDir = dataDir.empty();
  if (ownDataDir) {
    // mkdtemp replaces the X's in this very string, so afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "progression_chart-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      log << "progression_chart: cannot make a data folder " << pattern << ": " << std::strerror(errno) << "\n";
      outcome.progression = reader.Finish();
      return outcome;
    }
    dataDir = pattern;
  }
  std::ofstream capture(stdoutFile, std::ios::trunc);
  if (!capture) log << "progression_chart: cannot write " << stdoutFile.string() << "; the game's output is not kept\n";
  log << "progression_chart: playing " << o.days << " days (seed " << o.seed << ") in " << dataDir.string() << "\n";
  RunResult run = RunProgram(GameArguments(o, dataDir), stderrFile, [&](std::string_view line) {
    // endl flushes each line, so the file keeps up with the game while it is still playing.
    capture << line << std::endl;
    if (reader.Feed(line)) {
      // last() is valid here only because Feed has just returned true.
      const DayRecord& d = reader.last();
      log << "progression_chart: day " << d.day << ": depth " << FormatNumber(d.depth) << ", money "
          << FormatNumber(d.money) << "\n";
    }
    // Turns false with the report that completes the requested days, which is what ends the run
    // early.
    return reader.reports() < o.days;
  });
  outcome.progression = reader.Finish();
  const int got = reader.reports();
  // Both are needed: a game that ends well but reports too few days is still a failed run.
  outcome.ok = run.Ok() && got >= o.days;
  if (!run.Ok())
    log << "progression_chart: the game " << run.Describe() << " (its standard error: " << stderrFile.string()
        << ", its log: " << (dataDir / "undercell.log").string() << ")\n";
  if (run.started && got < o.days)
    log << "progression_chart: the game reported " << got << " of " << o.days
        << " days (a line a day starts with \"freeplay day=\" once the lesson chain is done)\n";
  // After a failed run the folder is kept, because the game's log named in the message above lies
  // in it.
  if (ownDataDir && outcome.ok) {
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  } else if (ownDataDir) {
    log << "progression_chart: kept the game's data folder " << dataDir.string() << "\n";
  }
  return outcome;
}

}  // namespace

std::string ToolUsage() {
  return "usage: progression_chart --game PATH_TO_undercell --days N [--seed S] --out DIR [--data-dir D]\n"
         "       progression_chart --from-log FILE [--days N] --out DIR\n";
}

// Expects `error` to be empty on entry, since the final result is read from it. On false, `o` may
// already hold some of the values.
bool ParseToolOptions(const std::vector<std::string>& args, ToolOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a != "--game" && a != "--from-log" && a != "--out" && a != "--data-dir" && a != "--days" && a != "--seed") {
      error = "unknown argument '" + a + "'";
      return false;
    }
    // Every option takes a value, so the arguments go in pairs; an empty value counts as missing,
    // which lets an empty path mean "not given" below.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = a + " needs a value";
      return false;
    }
    const std::string& v = args[++i];
    if (a == "--game") o.game = v;
    if (a == "--from-log") o.fromLog = v;
    if (a == "--out") o.out = v;
    if (a == "--data-dir") o.dataDir = v;
    // Zero is refused here, so days == 0 later means that the option was absent.
    if (a == "--days" && (!Whole(v, o.days) || o.days < 1 || o.days > kMaxDays)) {
      error = "--days takes a whole number from 1 to " + std::to_string(kMaxDays) + ", not '" + v + "'";
      return false;
    }
    if (a == "--seed" && !Whole(v, o.seed)) {
      error = "--seed takes a whole number, not '" + v + "'";
      return false;
    }
  }
  // Only the first problem found is reported. Comparing the two empty() results catches both cases
  // at once: neither source given, or both.
  if (o.out.empty()) error = "--out DIR is required";
  else if (o.game.empty() == o.fromLog.empty()) error = "give either --game or --from-log";
  else if (!o.game.empty() && o.days == 0) error = "--days N is required with --game";
  else if (!o.fromLog.empty() && !o.dataDir.empty()) error = "--data-dir goes with --game";
  return error.empty();
}

// The program's own path comes first. Three days ask for 600 + 3 * 2400 = 7800 seconds; the
// parser's limit on days keeps the sum in the game's range.
std::vector<std::string> GameArguments(const ToolOptions& o, const std::filesystem::path& dataDir) {
  return {o.game.string(), "--headless", "--autoplay", "--seconds", std::to_string(kLeadSeconds + o.days * kDaySeconds),
          "--seed", std::to_string(o.seed), "--data-dir", dataDir.string()};
}

int RunTool(const ToolOptions& o, std::ostream& log) {
  std::error_code ec;
  // Has to come before RunGame, which opens its capture files in this folder. A folder that
  // already exists is no error.
  std::filesystem::create_directories(o.out, ec);
  if (ec) {
    log << "progression_chart: cannot make " << o.out.string() << ": " << ec.message() << "\n";
    return 1;
  }
  Progression p;
  bool ok = true;
  std::string caption;
  if (!o.fromLog.empty()) {
    std::ifstream in(o.fromLog);
    if (!in) {
      log << "progression_chart: cannot read " << o.fromLog.string() << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    // Without --days this passes 0, which reads the log to its end.
    p = ReadLog(in, o.fromLog.string(), o.days);
    caption = "progression from " + o.fromLog.filename().string();
  } else {
    GameRunOutcome run = RunGame(o, log);
    p = std::move(run.progression);
    ok = run.ok;
    caption = "progression over " + std::to_string(o.days) + " days, seed " + std::to_string(o.seed);
  }
  for (const std::string& w : p.warnings) log << "progression_chart: warning: " << w << "\n";
  // Not a reason to stop: both files are still written, but the exit code becomes 1.
  if (p.days.empty()) {
    log << "progression_chart: no day reports; the table and the chart are empty\n";
    ok = false;
  }
  std::string error;
  const std::filesystem::path csv = o.out / "progression.csv", png = o.out / "progression.png";
  // The table goes first; if it cannot be written, the picture is not attempted, and `error` holds
  // the one failure.
  if (!WriteFile(csv, FormatCsv(p), error) || !WritePng(png, DrawChart(p, caption).picture, error)) {
    log << "progression_chart: " << error << "\n";
    return 1;
  }
  log << "progression_chart: wrote " << csv.string() << " and " << png.string() << " (" << p.days.size()
      << " days)\n";
  return ok ? 0 : 1;
}

}  // namespace tools::progression
