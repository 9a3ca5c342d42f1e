// The carved ground kept in the store: the chunks as blobs committed with the keys, the move of
// older chunk files into it, and damaged blobs set aside.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "engine/terrain/ChunkFile.h"
#include "engine/terrainkit/TerrainKit.h"
#include "tests/engine/terrain/TerrainTestUtil.h"
#include "tests/harness/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

using namespace terrain_test;
namespace fs = std::filesystem;
namespace elog = engine::log;
using engine::terrainkit::TerrainKit;

namespace {

std::vector<fs::path> ChunkFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (ParseChunkFileName(e.path().filename().string())) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

void DigTwoPlaces(TerrainField& f) {
  f.Modify(Edit(EditAction::dig, {0.2f, -0.2f, 0.1f}, 1.0f, BrushShape::sphere, 2));
  f.Modify(Edit(EditAction::dig, {0.0f, -10.0f, 0.0f}, 0.6f, BrushShape::rounded_cube, 5));
}

// A game start on `data`: the store opened there and a scene with the terrain component, which
// loads when it is created.
struct Start {
  std::unique_ptr<engine::PrefStore> store;
  engine::Runtime rt;
  TerrainKit* kit = nullptr;
  explicit Start(const fs::path& data, const std::function<void()>& beforeScene = {}) {
    std::string err;
    store = engine::PrefStore::Open(data, &err);
    EXPECT_TRUE(store) << err;
    engine::SetPrefs(store.get());
    if (beforeScene) beforeScene();
    rt.RegisterScene("s", [&](engine::Scene& s) {
      kit = s.CreateObject("Terrain")->AddComponent<TerrainKit>();
      kit->persistDir = data / "terrain";
    });
    rt.LoadScene("s");
  }
  ~Start() {
    rt.Shutdown();
    engine::SetPrefs(nullptr);
  }
};

// What the file holds, read with a connection of its own.
int Count(const fs::path& data, const char* table) {
  sqlite3* db = nullptr;
  sqlite3_open_v2((data / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &s, nullptr);
  const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

void Exec(const fs::path& data, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open((data / "prefs.db").c_str(), &db);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(TerrainStore, ChunksAreCommittedWithTheKeysAndComeBackWhole) {
  testing_support::TempDir tmp;
  Snapshot dug;
  {
    Start a(tmp.path());
    a.kit->Modify({0.2f, -0.2f, 0.1f}, 0, 0, 2, 1, 1.0f);
    a.kit->Modify({0.0f, -10.0f, 0.0f}, 0, 0, 5, 1, 0.6f);
    dug = TakeSnapshot(a.kit->field());
    a.store->SetInt("IndexMission", 9);
    ASSERT_TRUE(a.kit->PersistAll());
    EXPECT_EQ(Count(tmp.path(), "blobs"), 0) << "staged, not written, until the checkpoint";
    a.store->CheckpointInBackground();
    ASSERT_TRUE(a.store->WaitForCheckpoint());
    EXPECT_EQ(Count(tmp.path(), "blobs"), int(a.kit->field().EditedChunkCount()));
    // Filled back to untouched ground: that chunk's blob goes with the next checkpoint.
    a.kit->Modify({0.0f, -10.0f, 0.0f}, 0, 4, 5, 1, 2.0f);
    dug = TakeSnapshot(a.kit->field());
    a.kit->PersistAll();
    ASSERT_TRUE(a.store->Checkpoint());
    EXPECT_EQ(Count(tmp.path(), "blobs"), int(a.kit->field().EditedChunkCount()));
  }
  Start b(tmp.path());
  EXPECT_TRUE(TakeSnapshot(b.kit->field()) == dug);
  EXPECT_EQ(b.store->GetInt(TerrainKit::kEditsKey), 3);
  EXPECT_EQ(std::uint32_t(b.store->GetInt(TerrainKit::kDigestKey)), b.kit->field().SavedDigest());
  EXPECT_EQ(b.store->GetInt("IndexMission"), 9);
}

// Files of the older format, one per chunk: read once, moved into the store in one transaction,
// and removed only after it committed, so a start that cannot commit keeps them for the next.
TEST(TerrainStore, OldChunkFilesAreMovedInAndRemovedOnlyOnceCommitted) {
  testing_support::TempDir tmp;
  const fs::path old = tmp.path() / "terrain";
  TerrainField before;
  DigTwoPlaces(before);
  ASSERT_TRUE(before.PersistAll(old).ok());
  const auto files = ChunkFiles(old);
  ASSERT_GE(files.size(), 2u);
  std::ofstream(files.front().string() + ".tmp") << "an interrupted write";
  std::ofstream(old / "notes.txt") << "not ours";
  {
    std::string err;
    auto store = engine::PrefStore::Open(tmp.path(), &err);  // the file exists, as in a game before this one
    ASSERT_TRUE(store);
  }

  {  // a store another program holds: nothing moves, nothing is removed
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((tmp.path() / "prefs.db").c_str(), &holder), SQLITE_OK);
    {
      elog::EnableCapture(true);
      Start s(tmp.path(), [&] {
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
      });
      const auto lines = elog::TakeCaptured();
      elog::EnableCapture(false);
      EXPECT_TRUE(TakeSnapshot(s.kit->field()) == TakeSnapshot(before)) << "played from the files meanwhile";
      bool said = false;
      for (const auto& l : lines) said = said || l.find("could not move") != std::string::npos;
      EXPECT_TRUE(said);
    }
    EXPECT_EQ(ChunkFiles(old).size(), files.size());
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
  }

  {
    Start s(tmp.path());
    EXPECT_TRUE(TakeSnapshot(s.kit->field()) == TakeSnapshot(before));
  }
  EXPECT_TRUE(ChunkFiles(old).empty());
  EXPECT_FALSE(fs::exists(files.front().string() + ".tmp"));
  EXPECT_TRUE(fs::exists(old / "notes.txt"));
  EXPECT_EQ(Count(tmp.path(), "blobs"), int(files.size()));
  Start again(tmp.path());  // from the store alone now
  EXPECT_TRUE(TakeSnapshot(again.kit->field()) == TakeSnapshot(before));
  EXPECT_EQ(std::uint32_t(again.store->GetInt(TerrainKit::kDigestKey)), again.kit->field().SavedDigest());
}

TEST(TerrainStore, DamagedBlobsAreSetAsideAndTheirChunksStartUntouched) {
  struct Case {
    const char* name;
    const char* sql;  // run on the victim's row, named by ?name
    const char* says;
  } cases[] = {
      {"truncated", "UPDATE blobs SET data = substr(data, 1, length(data) / 2) WHERE name = '{}'", "torn write"},
      {"flipped byte",
       "UPDATE blobs SET data = substr(data, 1, 43) || x'FF' || substr(data, 45) WHERE name = '{}'", "terrain:"},
      {"not ours", "UPDATE blobs SET data = x'4A554E4B' WHERE name = '{}'", "shorter than its header"},
      // Never read: a blob longer than any chunk compresses to.
      {"too long", "UPDATE blobs SET data = zeroblob(4000000) WHERE name = '{}'", "set aside unread"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir tmp;
    std::string victim;
    ChunkCoord lost;
    {
      Start a(tmp.path());
      a.kit->Modify({0.2f, -0.2f, 0.1f}, 0, 0, 2, 1, 1.0f);
      a.kit->Modify({0.0f, -10.0f, 0.0f}, 0, 0, 5, 1, 0.6f);
      a.kit->PersistAll();
      ASSERT_TRUE(a.store->Checkpoint());
      for (int i = 0; i < a.kit->field().Grid().TotalChunks() && victim.empty(); ++i)
        if (a.kit->field().HasChunk(lost = a.kit->field().Grid().ChunkAt(i)))
          victim = TerrainKit::kBlobPrefix + ChunkFileName(lost);
    }
    const int stored = Count(tmp.path(), "blobs");
    std::string sql = c.sql;
    sql.replace(sql.find("{}"), 2, victim);
    Exec(tmp.path(), sql);

    elog::EnableCapture(true);
    Start b(tmp.path());
    const auto lines = elog::TakeCaptured();
    elog::EnableCapture(false);
    bool said = false;
    for (const auto& l : lines) said = said || (l.find(victim) != std::string::npos && l.find(c.says) != std::string::npos);
    EXPECT_TRUE(said) << "a warning naming the chunk and what is wrong";
    EXPECT_FALSE(b.kit->field().HasChunk(lost));
    EXPECT_EQ(int(b.kit->field().EditedChunkCount()), stored - 1);
    EXPECT_EQ(Count(tmp.path(), "blobs"), stored - 1);
    EXPECT_EQ(Count(tmp.path(), "blobs_aside"), 1) << "kept, never deleted";
  }
}

}  // namespace
