// The game program killed outright at random instants while a new game plays its way through the
// first lessons (the wall, the digging, the ores into the bag): every restart must find one whole checkpoint, the keys and the carved chunks of
// the same save point, never the keys of one and the ground of another.
#include "engine/terrain/ChunkFile.h"
#include "engine/terrain/TerrainField.h"
#include "engine/terrainkit/TerrainKit.h"
#include "harness/TempDir.h"
#include "scenes/SceneData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;
using engine::terrainkit::TerrainKit;

std::string Bin() {
  const char* b = std::getenv("UNDERCELL_BIN");
  return b ? b : "undercell";
}

// The ground as the gameplay scene builds it, so that the stored chunks decode as the game reads them.
engine::terrain::TerrainSettings GameTerrain() {
  const auto doc = nlohmann::json::parse(std::ifstream(scenes::AssetDir() / "data" / "gameplay.json"));
  const auto& t = doc["digging"]["terrain"];
  auto vec3 = [&](const char* k) { return glm::vec3(t[k][0], t[k][1], t[k][2]); };
  engine::terrain::TerrainSettings s;
  s.origin = vec3("origin");
  s.size = vec3("size");
  s.groundSurfaceY = t["groundSurfaceY"];
  s.hardFloorY = t["hardFloorY"];
  s.chunkVoxels = t["chunkVoxels"];
  s.shaftMin = {t["shaftMin"][0], t["shaftMin"][2]};
  s.shaftMax = {t["shaftMax"][0], t["shaftMax"][2]};
  return s;
}

// What a killed game left in its store, read with a connection of our own.
struct Stored {
  std::map<std::string, long long> ints;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks;
  std::optional<long long> Int(const std::string& k) const {
    auto it = ints.find(k);
    return it == ints.end() ? std::nullopt : std::optional<long long>(it->second);
  }
};

std::optional<Stored> ReadStore(const fs::path& data, std::string* why) {
  if (!fs::exists(data / "prefs.db")) return std::nullopt;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((data / "prefs.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    *why = sqlite3_errmsg(db);
    sqlite3_close(db);
    return std::nullopt;
  }
  Stored s;
  sqlite3_stmt* q = nullptr;
  // One read transaction: both tables from the same commit.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs WHERE kind = 1", -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW)
      s.ints[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] = sqlite3_column_int64(q, 1);
  }
  sqlite3_finalize(q);
  if (sqlite3_prepare_v2(db, "SELECT name, data FROM blobs ORDER BY name", -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW) {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(q, 1));
      s.chunks.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                            std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(q, 1)));
    }
  }
  sqlite3_finalize(q);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return s;
}

// The game from a new start, its lines read back so that a kill can be aimed at a point of play.
struct Game {
  pid_t pid = -1;
  FILE* out = nullptr;
  explicit Game(const fs::path& data) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string cmd = "exec " + Bin() + " --headless --scene gameplay --autoplay --seconds 100000 --data-dir " +
                            data.string() + " 2>/dev/null";
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    out = fdopen(fds[0], "r");
  }
  // Reads the game's lines until one holds `text`; false when the game ended first.
  bool WaitFor(const std::string& text) {
    char line[4096];
    while (out && std::fgets(line, sizeof line, out))
      if (std::strstr(line, text.c_str())) return true;
    return false;
  }
  int Kill() {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (out) std::fclose(out);
    out = nullptr;
    return status;
  }
  ~Game() {
    if (out) Kill();
  }
};

// The program's own view after the kill: it starts, loads, and quits at once.
nlohmann::json Restart(const fs::path& data, std::string* err) {
  const fs::path errFile = data.parent_path() / (data.filename().string() + ".stderr");
  const std::string cmd = Bin() + " --headless --scene gameplay --seconds 0 --summary --data-dir " + data.string() +
                          " 2>" + errFile.string();
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  std::ifstream e(errFile);
  err->assign(std::istreambuf_iterator<char>(e), {});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  const auto start = out.rfind('\n');
  return nlohmann::json::parse(start == std::string::npos ? out : out.substr(start + 1), nullptr, false);
}

TEST(CheckpointCrash, AKillAtAnyInstantRestoresOneWholeCheckpoint) {
  constexpr int kTrials = 30;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Aimed by the lesson just done, then a random wait: the wall (4), the digging (5, 6), the ores
  // into the bag and onto the table (6, 7), the box, the tools, the toilet, the first sale (12).
  // A save point comes every 5 s of play, about 35 ms on a quiet machine.
  std::uniform_int_distribution<int> afterLesson(3, 12), thenMs(0, 60);
  const engine::terrain::TerrainSettings terrain = GameTerrain();
  testing_support::TempDir tmp;
  int dug = 0, empty = 0, maxEdits = 0, maxChunks = 0, behind = 0;
  std::map<long long, int> byLesson;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const fs::path data = tmp.path() / ("t" + std::to_string(trial));
    Game game(data);
    ASSERT_GT(game.pid, 0);
    const int lesson = afterLesson(rng);
    ASSERT_TRUE(game.WaitFor("mission " + std::to_string(lesson) + "/26 done")) << "the game ended first";
    std::this_thread::sleep_for(std::chrono::milliseconds(thenMs(rng)));
    const int status = game.Kill();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before it was killed";

    std::string why;
    const std::optional<Stored> s = ReadStore(data, &why);
    ASSERT_TRUE(s || why.empty()) << why;
    if (!s) continue;  // killed before the store existed: a new game, nothing to agree on
    // The chunks are those the digest committed beside them describes.
    engine::terrain::TerrainField field(terrain);
    for (const auto& [name, bytes] : s->chunks) {
      const auto coord = engine::terrain::ParseChunkFileName(std::string_view(name).substr(std::strlen(TerrainKit::kBlobPrefix)));
      ASSERT_TRUE(coord) << name;
      EXPECT_EQ(field.LoadChunkBytes(*coord, bytes), "") << name;
    }
    EXPECT_EQ(s->Int(TerrainKit::kDigestKey).value_or(0), static_cast<int>(field.SavedDigest()))
        << s->chunks.size() << " chunks";
    // The game's own keys agree with the ground: the lesson that digs ends with its strike, so
    // a checkpoint past it has that strike's ground in it, and ground only comes from strikes.
    const long long restored = s->Int("IndexMission").value_or(0), edits = s->Int(TerrainKit::kEditsKey).value_or(0);
    if (restored > 5) {
      EXPECT_GE(edits, 1) << "lesson " << restored << " with none of the ground dug";
    }
    if (edits == 0) {
      EXPECT_TRUE(s->chunks.empty()) << "carved chunks with no edit counted";
    }

    // And the game restores exactly that.
    std::string err;
    const nlohmann::json summary = Restart(data, &err);
    ASSERT_TRUE(summary.is_object()) << err;
    for (const char* bad : {"damaged", "do not match", "corrupt", "unreadable", "could not"})
      EXPECT_EQ(err.find(bad), std::string::npos) << err;
    EXPECT_EQ(summary["terrainChunksEdited"].get<int>(), int(s->chunks.size()));
    EXPECT_EQ(summary["mission"]["index"].get<long long>(), restored);

    ++byLesson[restored];
    behind += restored < lesson;  // the lessons done within the last save interval
    (s->chunks.empty() ? empty : dug) += 1;
    maxEdits = std::max(maxEdits, int(edits));
    maxChunks = std::max(maxChunks, int(s->chunks.size()));
  }
  std::cout << "checkpoint crash: " << kTrials << " kills (seed " << seed << "), " << dug << " restored with carved ground, " << empty
            << " without; at most " << maxEdits << " edits and " << maxChunks << " chunks; " << behind
            << " restored a lesson before the one done just before the kill; lessons restored:";
  for (const auto& [lesson, n] : byLesson) std::cout << " " << lesson << "x" << n;
  std::cout << std::endl;
}

}  // namespace
