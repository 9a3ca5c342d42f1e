// The game program end to end: it is started as a player or a script would start it.
#include "harness/SceneHarness.h"
#include "harness/TempDir.h"
#include "game/trade/AuctionClock.h"
#include "game/trade/AuctionData.h"
#include "scenes/SceneData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

std::string Bin() {
  const char* b = std::getenv("UNDERCELL_BIN");
  return b ? b : "undercell";
}

// `env`, if given, is a list of NAME=VALUE the program runs with.
Result RunGame(const std::string& args, const std::filesystem::path& errFile, const std::string& env = {}) {
  std::string cmd = (env.empty() ? "" : "env " + env + " ") + Bin() + " " + args + " 2>" + errFile.string();
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream e(errFile);
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  return r;
}

nlohmann::json LastLine(const std::string& out) {
  auto end = out.find_last_not_of('\n');
  auto start = out.rfind('\n', end);
  std::string line = out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
  return nlohmann::json::parse(line, nullptr, false);
}

class GameProgram : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  Result Run(const std::string& args) {
    return RunGame("--headless --scene gameplay --data-dir " + (dir.path() / "data").string() + " " + args,
                   dir.path() / "stderr.txt");
  }
};

TEST_F(GameProgram, ADayEndsAfterMidnightAndTheNextRunStartsThere) {
  auto r = Run("--seconds 1030 --summary");
  ASSERT_EQ(r.code, 0) << r.err;
  auto s = LastLine(r.out);
  ASSERT_FALSE(s.is_discarded()) << r.out;
  EXPECT_EQ(s["day"], 2);
  EXPECT_EQ(s["clock"].get<std::string>().substr(0, 3), "00:") << s;
  EXPECT_EQ(s["isDay"], false);
  EXPECT_EQ(s["frames"], 61800);
  EXPECT_EQ(s["event"], "none");

  r = Run("--seconds 0.5 --summary");
  ASSERT_EQ(r.code, 0) << r.err;
  s = LastLine(r.out);
  EXPECT_EQ(s["day"], 2);
  EXPECT_EQ(s["clock"], "07:00");
  EXPECT_EQ(s["isDay"], true);
}

TEST_F(GameProgram, PrefsSetTheStateAndTheSummaryShowsTheCountdown) {
  auto r = Run("--seconds 60 --pref IndexMission=11 --summary");
  ASSERT_EQ(r.code, 0) << r.err;
  auto s = LastLine(r.out);
  EXPECT_EQ(s["event"], "guardback");
  EXPECT_EQ(s["eventLabel"], "01:00");
  EXPECT_EQ(s["clock"].get<std::string>().substr(0, 3), "07:") << "a minute is a little over a second in float steps";

  r = Run("--seconds 60 --pref IndexMission=0 --summary");
  EXPECT_EQ(LastLine(r.out)["event"], "none");
}

TEST_F(GameProgram, BadArgumentsExitWithTwoAndOneClearLine) {
  struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"--pref NoSuchKey=1", "unknown key 'NoSuchKey'"},
      {"--pref DAY=two", "'two' is not a 32-bit integer"},
      {"--pref Speed=nan", "not a finite number"},
      {"--pref FirstRate=5", "a flag"},
      {"--seconds -3", "--seconds"},
      {"--seconds 1e300", "--seconds takes a number from 0 to 1000000"},
      {"--skip 1e12", "--skip takes"},
      {"--until-lesson -1", "--until-lesson takes a lesson number"},
      {"--until-lesson 3x", "--until-lesson takes a lesson number"},
      {"--scene lobby", "--scene takes splash, loading, menu or gameplay, not 'lobby'"},
      {"--data-dir ''", "--data-dir takes a directory"},
      {"--input /dev/zero", "is not a regular file"},
      {"--input /tmp", "is not a regular file"},
      {"--bogus", "unknown option"},
  };
  for (auto& c : cases) {
    auto r = Run(std::string("--seconds 1 ") + c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << " said: " << r.err;
  }
}

TEST_F(GameProgram, InputScriptPrintsSummariesAndQuits) {
  auto script = dir.path() / "play.jsonl";
  std::ofstream(script) << "# a comment\n{\"at\":2,\"summary\":true}\n\n{\"at\":5,\"quit\":true}\n";
  auto r = Run("--seconds 100 --summary --input " + script.string());
  ASSERT_EQ(r.code, 0) << r.err;
  auto first = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')), nullptr, false);
  EXPECT_DOUBLE_EQ(first["seconds"].get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(LastLine(r.out)["seconds"].get<double>(), 5.0) << "the script quit at 5 s";

  std::ofstream(script) << "{\"at\":1,\"summary\":true}\n{\"at\":2,\"dance\":true}\n";
  r = Run("--seconds 10 --input " + script.string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("play.jsonl:2:"), std::string::npos) << r.err;

  std::ofstream(script) << "{\"at\":1,\n";
  r = Run("--seconds 10 --input " + script.string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("play.jsonl:1:"), std::string::npos) << r.err;

  std::ofstream(script) << "{\"at\":1,\"summary\":true}\n{\"at\":2,\"tap\":\"" << std::string(5000, 'x') << "\"}\n";
  r = Run("--seconds 10 --input " + script.string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("play.jsonl:2: longer than"), std::string::npos) << r.err;
}

// A store holding numbers no game could have written: the start corrects each with a warning
// instead of spawning two billion ores on the table.
TEST_F(GameProgram, StoredNumbersOutOfRangeAreCorrectedAtStart) {
  auto r = Run("--seconds 1 --summary --pref tableduck=2147483647 --pref CurrentMoney=-40 --pref coin=100000");
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* key : {"'tableduck' holds 2147483647", "'CurrentMoney' holds -40", "'coin' holds 100000"})
    EXPECT_NE(r.err.find(key), std::string::npos) << key;
  auto s = LastLine(r.out);
  EXPECT_EQ(s["money"], 0);
}

// A second program on the data folder of a running one is refused; the lock dies with its
// holder, even one killed outright.
TEST_F(GameProgram, OneGamePerDataFolder) {
  const auto data = dir.path() / "data";
  const std::string first = Bin() + " --headless --seconds 100000 --data-dir " + data.string() + " 2>/dev/null";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", ("exec " + first).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{pid};
  // The holder writes its id into the lock file once it holds the lock.
  for (int i = 0; i < 200; ++i) {
    std::ifstream lock(data / "undercell.lock");
    std::string id;
    if (lock >> id && id == std::to_string(pid)) break;
    usleep(50000);
  }
  auto r = Run("--seconds 1");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("already running with data directory " + data.string()), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  reaper.pid = -1;
  r = Run("--seconds 1 --summary");
  EXPECT_EQ(r.code, 0) << r.err;
}

// The carved ground reaches the disk during play, not only at quit: a game killed outright
// after digging brings the dug chunks back at the next start.
TEST_F(GameProgram, AKilledGameKeepsTheGroundItDug) {
  const auto data = dir.path() / "data";
  const std::string game = Bin() + " --headless --autoplay --seconds 100000 --data-dir " + data.string() +
                           " >/dev/null 2>/dev/null";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", ("exec " + game).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The chunks committed so far, read beside the running game as any second reader may.
  auto storedChunks = [&] {
    sqlite3* db = nullptr;
    int n = 0;
    if (sqlite3_open_v2((data / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* q = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM blobs WHERE name LIKE 'terrain/%'", -1, &q, nullptr) ==
              SQLITE_OK &&
          sqlite3_step(q) == SQLITE_ROW)
        n = sqlite3_column_int(q, 0);
      sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return n;
  };
  bool dug = false;
  for (int i = 0; i < 1200 && !dug; ++i) {
    dug = storedChunks() > 0;
    if (!dug) usleep(50000);
  }
  const bool alive = waitpid(pid, nullptr, WNOHANG) == 0;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(dug) << "no chunk was committed within a minute of play";
  EXPECT_TRUE(alive) << "the chunks must be written while the game runs";
  const int stored = storedChunks();
  auto r = Run("--seconds 0 --summary");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(LastLine(r.out)["terrainChunksEdited"].get<int>(), stored);
  EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
}

TEST_F(GameProgram, AScriptedStickWalksThePlayerAndTheControlsAreListed) {
  auto script = dir.path() / "walk.jsonl";
  std::ofstream(script) << "{\"at\":0.5,\"joystick\":[0,1],\"for\":2}\n";
  auto r = Run("--seconds 3 --summary --input " + script.string());
  ASSERT_EQ(r.code, 0) << r.err;
  auto s = LastLine(r.out);
  auto p = s["player"];
  ASSERT_TRUE(p.is_array()) << s;
  // From the spawn point in the cell, forward runs into the box before the back wall: the walk
  // stops there, still inside the cell and on the floor.
  double x = p[0].get<double>(), z = p[2].get<double>();
  EXPECT_GT(z - 1.6, 1.2) << "walked forward";
  EXPECT_GT(x, 0.0);
  EXPECT_LT(x, 3.0);
  EXPECT_LT(z, 4.0) << "stopped by what stands in the cell";
  EXPECT_EQ(s["grounded"], true);

  r = Run("--list-controls");
  EXPECT_EQ(r.code, 0);
  for (const char* name : {"digButton", "breakButton", "jetPack", "JoystickBase"})
    EXPECT_NE(r.out.find(name), std::string::npos) << name;
}

// The plan as the player's desktop would get it: today's reminders by the hour, then 60 days of them.
TEST_F(GameProgram, ListNotificationsPrintsThePlanInLocalTimeAndExits) {
  auto r = Run("--list-notifications");
  EXPECT_EQ(r.code, 0);
  const auto lines = std::count(r.out.begin(), r.out.end(), '\n');
  EXPECT_GE(lines, 27) << r.out;
  EXPECT_LE(lines, 29) << r.out;
  EXPECT_NE(r.out.find(" 08:00:00  d1  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 20:00:00  d60-2  "), std::string::npos) << r.out;
}

TEST_F(GameProgram, UnusableDataDirectoryIsAnErrorNotACrash) {
  auto file = dir.path() / "plain-file";
  std::ofstream(file) << "x";
  auto r = RunGame("--headless --seconds 1 --data-dir " + (file / "sub").string(), dir.path() / "stderr.txt");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("undercell:"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// A DISPLAY that names no reachable X server: the game says so in one line and runs headless,
// instead of drawing into a window that nobody sees.
TEST_F(GameProgram, AnUnreachableDisplayRunsHeadlessWithOneLine) {
  auto r = RunGame("--seconds 0.5 --summary --data-dir " + (dir.path() / "data").string(), dir.path() / "stderr.txt",
                   "DISPLAY=:87 WAYLAND_DISPLAY= SDL_VIDEODRIVER=");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("render: no display"), std::string::npos) << r.err;
  auto s = LastLine(r.out);
  ASSERT_TRUE(s.is_object()) << r.out;
  EXPECT_FALSE(s.contains("drawCalls")) << "no window was drawn";
}

// Past the chain, lunch ends with hoops: the bot throws from the stand, each basket shows in the
// maximum energy, and it is back in the cell before the doors close (the check at 14:30 passes).
TEST_F(GameProgram, AutoplayShootsHoopsAtLunchAndIsBackInTheCellInTime) {
  auto r = Run("--autoplay --pref IndexMission=26 --seconds 460 --summary");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("throws this lunch"), std::string::npos) << r.out;
  auto s = LastLine(r.out);
  ASSERT_TRUE(s.is_object()) << r.out;
  int baskets = 0;
  for (size_t at = 0; (at = r.out.find("ball: a basket", at)) != std::string::npos; ++at) ++baskets;
  EXPECT_EQ(s["baskets"], baskets) << r.out;
  // Free play's treadmill run raises it by 4, and a level of the panel's energy track by 20.
  int runs = 0;
  for (size_t at = 0; (at = r.out.find("ran the treadmill", at)) != std::string::npos; ++at) ++runs;
  EXPECT_FLOAT_EQ(s["energyMax"].get<float>(), 20.f + 2.f * static_cast<float>(baskets) + 4.f * static_cast<float>(runs) +
                                                   20.f * s["upgrades"]["energy"].get<float>())
      << r.out;
  EXPECT_EQ(s["laidOres"]["of"], 4);
  EXPECT_TRUE(s["playerInCell"].get<bool>()) << r.out;
  EXPECT_FALSE(s["busted"].get<bool>()) << r.out;
}

// A new player, from an empty data folder: the bot reads the current lesson and plays it through
// the same controls a person has, through the whole chain, and prints every lesson in order.
TEST_F(GameProgram, AutoplayPlaysTheWholeMissionChainFromANewGame) {
  auto r = Run("--autoplay --seconds 520 --summary");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("playing from lesson 0 drag_look"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("autoplay stopped"), std::string::npos) << r.out;
  const char* types[] = {"drag_look", "drag_move", "interact_pencil", "box_check_open", "break_wall", "click_dig",
                         "interact_items", "interact_table", "box_check_close", "hide_tools", "interact_toilet",
                         "click_sell", "interact_watertotake", "click_buy_fillE", "click_buy_shovel", "trigger_cell",
                         "check_timelunch", "interact_eatlunch", "interact_treadmil", "click_when_run",
                         "interact_ladder", "knock_door", "break_sec_wall", "pick_shovel", "move_bed", "call_guard_back"};
  size_t at = 0;
  for (int i = 0; i < 26; ++i) {
    std::string done = "mission " + std::to_string(i + 1) + "/26 done: " + types[i];
    size_t found = r.out.find(done, at);
    EXPECT_NE(found, std::string::npos) << done << " (in order)\n" << r.out;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(r.out.find("the mission chain is complete", at), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("12:00  DAY 1  event lunch"), std::string::npos);
  auto s = LastLine(r.out);
  EXPECT_EQ(s["mission"]["index"], 26);
  EXPECT_EQ(s["mission"]["type"], "done");
  EXPECT_EQ(s["wallsBroken"], 2);
  EXPECT_FALSE(s["busted"].get<bool>());
  EXPECT_GT(s["energyMax"].get<float>(), 20.f) << "the treadmill run raised the maximum";
  EXPECT_EQ(s["upgrades"]["breaker"], 1) << "the sharper pen bought in the tutorial";
  // The rest of that lunch at the cups table, and back in the cell before the doors shut.
  EXPECT_NE(r.out.find("left the cups table (enough bets)", at), std::string::npos) << r.out;
  EXPECT_EQ(s["cups"]["bets"], 3);
  // Back in the cell when the doors shut: the head count after lunch busts nobody (by the end
  // free play may be down the shaft).
  EXPECT_EQ(r.out.find("busted:", at), std::string::npos) << r.out;
}

// A copy of the data with props of the player's cell moved, as a designer would move one: the
// object in the cell block and the mission spot named after it; the scenes read the copy while
// this lives (children started meanwhile inherit it).
class MovedCellData {
 public:
  explicit MovedCellData(const std::filesystem::path& to) : dir_(to) {
    std::filesystem::copy(scenes::AssetDir(), dir_, std::filesystem::copy_options::recursive);
    if (const char* old = std::getenv("UNDERCELL_ASSETS")) saved_ = old;
    setenv("UNDERCELL_ASSETS", dir_.c_str(), 1);
  }
  ~MovedCellData() {
    if (saved_)
      setenv("UNDERCELL_ASSETS", saved_->c_str(), 1);
    else
      unsetenv("UNDERCELL_ASSETS");
  }
  // Moves `name` of the player's cell and its mission spot `spot` by `by` (x, z); false when the
  // data has no such object.
  bool Move(const std::string& name, const std::string& spot, glm::vec2 by) {
    bool moved = false;
    Edit("cellblock.json", [&](nlohmann::json& doc) {
      for (auto& group : doc["groups"])
        if (group.value("name", "") == "PlayerCell")
          for (auto& o : group["objects"])
            if (o.value("name", "") == name) moved = Shift(o["position"], by);
    });
    Edit("missions.json", [&](nlohmann::json& doc) { Shift(doc["spots"][spot], by); });
    return moved;
  }
  // The table's top, where what is laid on it lands, goes with it.
  void MoveTableTop(glm::vec2 by) {
    Edit("gameplay.json", [&](nlohmann::json& doc) {
      for (const char* key : {"minPos", "maxPos"}) Shift(doc["table"][key], by);
    });
  }

  // The loading screen stops at the mode screen, as the remote switch "isShowChooseMode" asks.
  void ShowModeScreen() {
    Edit("remote_config.json", [](nlohmann::json& doc) { doc["isShowChooseMode"] = 1; });
  }

 private:
  static bool Shift(nlohmann::json& p, glm::vec2 by) {
    if (!p.is_array() || p.size() != 3) return false;
    p[0] = p[0].get<float>() + by.x;
    p[2] = p[2].get<float>() + by.y;
    return true;
  }
  template <typename Fn> void Edit(const char* file, Fn fn) {
    auto path = dir_ / "data" / file;
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(path));
    fn(doc);
    std::ofstream(path) << doc.dump(1);
  }
  std::filesystem::path dir_;
  std::optional<std::string> saved_;
};

// The bot takes its spots, targets and ways from the scene, not from places of its own. The table
// moves toward the door, where the spot to knock from was (and still is for whoever keeps it in
// code), and the bed a little; the bot still plays the whole chain from a new game.
TEST_F(GameProgram, AutoplayPlaysTheChainWithTheCellsTableAndBedMoved) {
  const glm::vec2 table{0.06f, -0.3f}, bed{-0.07f, 0.08f};
  MovedCellData data(dir.path() / "assets");
  ASSERT_TRUE(data.Move("Table", "table", table));
  ASSERT_TRUE(data.Move("Bed", "bed", bed));
  data.MoveTableTop(table);
  {  // the scenes build from the copy
    testing_support::SceneHarness h;
    auto* t = h.scene().Find("PlayerCell/Table");
    auto* b = h.scene().Find("PlayerCell/Bed");
    ASSERT_TRUE(t && b);
    EXPECT_NEAR(t->transform().position().z, 1.5f + table.y, 1e-4f);
    EXPECT_NEAR(b->transform().position().x, 0.55f + bed.x, 1e-4f);
  }
  auto r = Run("--autoplay --seconds 520 --summary");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("cannot be read"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("autoplay stopped"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the mission chain is complete"), std::string::npos) << r.out;
  auto s = LastLine(r.out);
  EXPECT_EQ(s["mission"]["type"], "done") << r.out;
  EXPECT_FALSE(s["busted"].get<bool>());
}

// A start without --scene: the splash, the loading screen, then the game; with the mode screen
// on, the game waits there for Play, which the bot presses like a person.
TEST_F(GameProgram, AStartGoesThroughTheLoadingScreenAndTheModeScreenWaitsForPlay) {
  struct Case {
    bool modeScreen;
    const char* args;
    const char* scene;
  } cases[] = {
      {false, "", "GameplayScene"},
      {true, "", "Loading"},
      {true, "--autoplay", "GameplayScene"},
  };
  MovedCellData data(dir.path() / "assets");
  for (const Case& c : cases) {
    if (c.modeScreen) data.ShowModeScreen();
    const auto at = dir.path() / (std::string("run") + (c.modeScreen ? "-mode" : "") + c.args);
    auto r = RunGame("--headless --seconds 12 --summary " + std::string(c.args) + " --data-dir " + at.string(),
                     dir.path() / "stderr.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Loading Scene: Loading"), std::string::npos) << r.err;
    auto s = LastLine(r.out);
    EXPECT_EQ(s["scene"], c.scene) << c.modeScreen << " " << c.args << "\n" << r.out;
    if (std::string(c.scene) == "GameplayScene") {
      EXPECT_EQ(s["day"], 1);
    }
  }
}

}  // namespace

namespace {

// Past the chain, the bot opens the auction panel when a lot is about to end, and the lot pays
// once; the summary counts it.
TEST_F(GameProgram, TheBotCollectsAnAuctionLotThatIsAboutToEnd) {
  game::AuctionData d;
  d.items[0] = game::AuctionItemData(game::ObjectType::bear, 3, 8, 24, 3);
  d.items[0].startTime = game::PackLocalTicks(std::chrono::system_clock::now());
  auto r = Run("--autoplay --seconds 8 --summary --pref IndexMission=26 --pref 'dataAuction=" + game::WriteAuction(d) + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("auction: 24$ paid so far, 0 lot(s) still running"), std::string::npos) << r.out;
  nlohmann::json s = LastLine(r.out);
  EXPECT_EQ(s["auction"], nlohmann::json({{"lots", 0}, {"pending", 0}, {"paid", 24}})) << s.dump();
}

}  // namespace

namespace {

// The corridor's billboard is in view from the cell through the bars once the player turns to
// the door (the right arrow key for 1.7 s); the summary counts its impression, and none while
// the player faces the back wall.
TEST_F(GameProgram, TheSummaryCountsABillboardSeenFromTheCell) {
  struct Case {
    const char* name;
    const char* script;
    int billboards;
  } cases[] = {{"facing the back wall", "", 0}, {"turned to the corridor", "{\"at\":0.5,\"key\":\"Right\",\"for\":1.7}\n", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto script = dir.path() / "look.jsonl";
    std::ofstream(script) << c.script << "{\"at\":4,\"quit\":true}\n";
    std::filesystem::remove_all(dir.path() / "data");
    auto r = Run("--seconds 5 --summary --input " + script.string());
    ASSERT_EQ(r.code, 0) << r.err;
    auto s = LastLine(r.out);
    EXPECT_EQ(s["ads"]["billboards"], c.billboards) << s.dump();
  }
}

// One day line of free play, as the progression tool reads it.
struct DayLine {
  int day = 0;
  double depth = 0;
  int collected = 0, sold = 0, earned = 0, spent = 0, money = 0;
  std::map<std::string, int> levels;
};

std::vector<DayLine> DayLines(const std::string& out) {
  static const std::regex kLine(
      R"(freeplay day=(\d+) depth=(\d+\.\d\d) collected=(\d+) sold=(\d+) earned=(\d+) spent=(\d+) money=(-?\d+) levels=((?:\w+:\d+,?)+))");
  static const std::regex kLevel(R"((\w+):(\d+))");
  std::vector<DayLine> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("freeplay ", 0) != 0) continue;
    std::smatch m;
    EXPECT_TRUE(std::regex_match(l, m, kLine)) << "not a day line: " << l;
    if (m.empty()) continue;
    DayLine d{std::stoi(m[1]), std::stod(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]),
              std::stoi(m[7]), {}};
    std::string levels = m[8];
    for (std::sregex_iterator it(levels.begin(), levels.end(), kLevel), end; it != end; ++it)
      d.levels[(*it)[1]] = std::stoi((*it)[2]);
    lines.push_back(d);
  }
  return lines;
}

// Past the chain (the walls broken, the pen and the shovel found), two game days of free play:
// the shaft goes deeper, ores come up and are sold, the money goes on upgrades, and each day
// ends with its line, whose money adds up and whose figures the summary's run stats agree with.
TEST_F(GameProgram, FreePlayDigsSellsAndBuysUpgradesForTwoDays) {
  auto r = Run("--autoplay --seconds 3100 --summary --pref IndexMission=26 --pref breaked1=1 --pref breaked2=1 "
               "--pref Pen=1 --pref Shovel=1 --pref updatebreaker=1");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("autoplay stopped"), std::string::npos) << r.out;
  std::vector<DayLine> days = DayLines(r.out);
  ASSERT_GE(days.size(), 2u) << r.out;
  const std::vector<std::string> tracks = {"shovel", "bag", "shoes", "energy", "max_energy", "jetpack", "drill", "breaker"};
  int earned = 0, spent = 0, collected = 0, sold = 0, bought = 0;
  for (size_t i = 0; i < days.size(); ++i) {
    const DayLine& d = days[i];
    EXPECT_EQ(d.day, static_cast<int>(i) + 1);
    std::vector<std::string> names;
    for (const auto& [name, level] : d.levels) names.push_back(name);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), std::set<std::string>(tracks.begin(), tracks.end()));
    if (i > 0) {
      EXPECT_GE(d.depth, days[i - 1].depth) << "the deepest so far never shrinks";
      EXPECT_EQ(d.money - days[i - 1].money, d.earned - d.spent) << "day " << d.day << ": the day's money adds up";
    }
    earned += d.earned, spent += d.spent, collected += d.collected, sold += d.sold;
  }
  for (const std::string& t : tracks) bought += days.back().levels[t];
  EXPECT_GT(days.back().depth, 4.0) << r.out;
  EXPECT_GT(collected, 10) << r.out;
  EXPECT_GT(sold, 10) << r.out;
  EXPECT_LE(sold, collected + 1) << "sold more than it found";
  EXPECT_GT(earned, 100) << r.out;
  EXPECT_GT(spent, 50) << r.out;
  EXPECT_GT(bought, 1 + 2) << "breaker:1 to start with, and upgrades bought on top:\n" << r.out;

  nlohmann::json s = LastLine(r.out);
  ASSERT_TRUE(s.is_object()) << r.out;
  const nlohmann::json& st = s["stats"];
  EXPECT_GE(st["deepest"].get<double>(), days.back().depth - 0.01) << st;
  EXPECT_GE(st["oresCollected"].get<int>(), collected) << st;
  EXPECT_GE(st["oresSold"].get<int>(), sold) << st;
  EXPECT_GE(st["moneyEarned"].get<int>(), earned) << st;
  EXPECT_EQ(st["daysPlayed"].get<int>(), s["day"].get<int>()) << "a run from day 1: " << st;
  EXPECT_EQ(s["money"].get<int>(), 20 + st["moneyEarned"].get<int>() - st["moneySpent"].get<int>())
      << "a new game's 20 and the run's money in and out: " << st;
  EXPECT_FALSE(s["busted"].get<bool>()) << r.out;
}

}  // namespace
