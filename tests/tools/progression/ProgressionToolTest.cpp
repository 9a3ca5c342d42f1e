// The progression_chart program end to end, with a stand-in for the game: a shell script that
// prints what it was asked and some day reports. It must be run as the contract says, stopped
// after the days asked for, and leave the table and the chart; a game that dies early still
// leaves what it reported, and the run says it fell short.
#include "harness/FileBytes.h"
#include "harness/TempDir.h"
#include "tools/progression/lib/ProgressionTool.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <sstream>

namespace tools::progression {
namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

std::string Report(int day, int money) {
  return "freeplay day=" + std::to_string(day) + " depth=" + std::to_string(day * 2) +
         " collected=1 sold=1 earned=1 spent=1 money=" + std::to_string(money) + " levels=shovel:" +
         std::to_string(day) + "\n";
}

std::filesystem::path FakeGame(const TempDir& dir, const std::string& body) {
  std::filesystem::path game = dir.path() / "fake_game";
  WriteBytes(game, "#!/bin/sh\necho \"args: $*\"\necho 'to stderr' >&2\n" + body);
  chmod(game.c_str(), 0755);
  return game;
}

std::string DataDirOf(const std::string& stdoutText) {
  size_t at = stdoutText.find("--data-dir ");
  if (at == std::string::npos) return "";
  at += 11;
  return stdoutText.substr(at, stdoutText.find('\n', at) - at);
}

TEST(ProgressionTool, PlaysTheGameForTheDaysAskedAndStopsIt) {
  TempDir dir;
  // Three days are reported, then the game would run on for a long time: only two are asked for.
  std::filesystem::path game =
      FakeGame(dir, "printf '" + Report(1, 30) + "lesson line\\n" + Report(2, 90) + Report(3, 150) + "'\nexec sleep 30\n");
  ToolOptions o;
  std::string error;
  ASSERT_TRUE(ParseToolOptions({"--game", game.string(), "--days", "2", "--seed", "7", "--out",
                                (dir.path() / "out").string()},
                               o, error))
      << error;
  std::ostringstream log;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunTool(o, log), 0) << log.str();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "the game was not stopped";
  const std::string out = ReadBytes(dir.path() / "out" / "game-stdout.txt");
  const std::string dataDir = DataDirOf(out);
  EXPECT_EQ(out.substr(0, out.find(" --data-dir")), "args: --headless --autoplay --seconds 5400 --seed 7");
  EXPECT_FALSE(dataDir.empty());
  EXPECT_FALSE(std::filesystem::exists(dataDir)) << "a good run's own data folder is removed";
  EXPECT_EQ(ReadBytes(dir.path() / "out" / "game-stderr.txt"), "to stderr\n");
  EXPECT_EQ(ReadBytes(dir.path() / "out" / "progression.csv"),
            "day,depth,collected,sold,earned,spent,money,shovel\n1,2,1,1,1,1,30,1\n2,4,1,1,1,1,90,2\n");
  EXPECT_EQ(ReadBytes(dir.path() / "out" / "progression.png").substr(1, 3), "PNG");
  // The capture reads back with --from-log to the same table.
  ToolOptions again;
  ASSERT_TRUE(ParseToolOptions({"--from-log", (dir.path() / "out" / "game-stdout.txt").string(), "--out",
                                (dir.path() / "again").string()},
                               again, error));
  EXPECT_EQ(RunTool(again, log), 0) << log.str();
  EXPECT_EQ(ReadBytes(dir.path() / "again" / "progression.csv"), ReadBytes(dir.path() / "out" / "progression.csv"));
}

TEST(ProgressionTool, AShortRunKeepsWhatItGotAndFails) {
  TempDir dir;
  std::filesystem::path game = FakeGame(dir, "printf '" + Report(1, 30) + "'\nexit 3\n");
  ToolOptions o;
  std::string error;
  ASSERT_TRUE(ParseToolOptions({"--game", game.string(), "--days", "4", "--out", (dir.path() / "out").string()}, o,
                               error));
  std::ostringstream log;
  EXPECT_EQ(RunTool(o, log), 1);
  EXPECT_NE(log.str().find("the game exited with code 3"), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("the game reported 1 of 4 days"), std::string::npos) << log.str();
  const std::string dataDir = DataDirOf(ReadBytes(dir.path() / "out" / "game-stdout.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(dataDir)) << "kept for a look at the game's log";
  EXPECT_NE(log.str().find("kept the game's data folder " + dataDir), std::string::npos) << log.str();
  std::filesystem::remove_all(dataDir);
  EXPECT_EQ(ReadBytes(dir.path() / "out" / "progression.csv"),
            "day,depth,collected,sold,earned,spent,money,shovel\n1,2,1,1,1,1,30,1\n");

  // A game that is not there, and a log with no reports in it, fail with a line that says so.
  std::ostringstream missing;
  o.game = dir.path() / "no_such_game";
  EXPECT_EQ(RunTool(o, missing), 1);
  EXPECT_NE(missing.str().find("cannot run the game " + o.game.string()), std::string::npos) << missing.str();
  WriteBytes(dir.path() / "empty.log", "lesson 1 done\n");
  ToolOptions fromLog;
  ASSERT_TRUE(ParseToolOptions({"--from-log", (dir.path() / "empty.log").string(), "--out",
                                (dir.path() / "empty").string()},
                               fromLog, error));
  std::ostringstream empty;
  EXPECT_EQ(RunTool(fromLog, empty), 1);
  EXPECT_NE(empty.str().find("no day reports"), std::string::npos) << empty.str();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "empty" / "progression.png"));
}

TEST(ProgressionTool, BadArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--game", "g", "--days", "3"}, "--out DIR is required"},
      {{"--out", "o", "--days", "3"}, "give either --game or --from-log"},
      {{"--game", "g", "--from-log", "l", "--out", "o"}, "give either --game or --from-log"},
      {{"--game", "g", "--out", "o"}, "--days N is required with --game"},
      {{"--game", "g", "--out", "o", "--days", "0"}, "--days takes a whole number from 1 to 416, not '0'"},
      {{"--game", "g", "--out", "o", "--days", "417"}, "--days takes a whole number from 1 to 416, not '417'"},
      {{"--game", "g", "--out", "o", "--days", "2", "--seed", "-1"}, "--seed takes a whole number, not '-1'"},
      {{"--from-log", "l", "--out", "o", "--data-dir", "d"}, "--data-dir goes with --game"},
      {{"--game", "g", "--out"}, "--out needs a value"},
      {{"--colour", "red"}, "unknown argument '--colour'"},
  };
  for (const Case& c : cases) {
    ToolOptions o;
    std::string error;
    EXPECT_FALSE(ParseToolOptions(c.args, o, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace tools::progression
