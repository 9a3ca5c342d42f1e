// A store whose writes fail the way a full or failing disk makes them fail: SQLite's own file
// layer is wrapped so that a test can turn writes into errors at any moment.
#include "engine/prefs/PrefStore.h"

#include "engine/core/Log.h"
#include "engine/core/SaveStatus.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>

namespace engine {
namespace {

sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gFaulty;
// The store file, its WAL and its index each come with their own table of operations.
constexpr int kTables = 8;
const sqlite3_io_methods* gRealMethods[kTables] = {};
sqlite3_io_methods gFaultyMethods[kTables];
int gFailCode = SQLITE_OK;
int gFailErrno = 0;

int FaultyWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset) {
  if (gFailCode != SQLITE_OK) {
    errno = gFailErrno;
    return gFailCode;
  }
  const int i = int(f->pMethods - gFaultyMethods);
  return gRealMethods[i]->xWrite(f, data, n, offset);
}

// SQLite's files keep the real layer's state; only their table of operations is swapped, so
// every call but a write goes straight through.
int FaultyOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  const int rc = gReal->xOpen(gReal, name, f, flags, outFlags);
  if (rc != SQLITE_OK || !f->pMethods) return rc;
  for (int i = 0; i < kTables; ++i) {
    if (!gRealMethods[i]) {
      gRealMethods[i] = f->pMethods;
      gFaultyMethods[i] = *f->pMethods;
      gFaultyMethods[i].xWrite = FaultyWrite;
    }
    if (gRealMethods[i] == f->pMethods) {
      f->pMethods = &gFaultyMethods[i];
      break;
    }
  }
  return rc;
}

class PrefStoreSaveFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    gReal = sqlite3_vfs_find(nullptr);
    gFaulty = *gReal;
    gFaulty.zName = "uc-faulty";
    gFaulty.pNext = nullptr;
    gFaulty.xOpen = FaultyOpen;
    ASSERT_EQ(sqlite3_vfs_register(&gFaulty, 1), SQLITE_OK);
    log::Init();
    log::EnableCapture(true);
    save::Reset();
  }
  void TearDown() override {
    gFailCode = SQLITE_OK;
    sqlite3_vfs_unregister(&gFaulty);
    sqlite3_vfs_register(gReal, 1);
    log::EnableCapture(false);
    save::Reset();
  }
  testing_support::TempDir dir;
};

TEST_F(PrefStoreSaveFailure, AFailedSaveNamesItsCauseOnceAndTheNextSaveCatchesUp) {
  struct Case {
    const char* name;
    int code, err;
    const char* cause;
  } const cases[] = {
      {"disk full", SQLITE_FULL, ENOSPC, "disk full"},
      {"disk error", SQLITE_IOERR_WRITE, EIO, "disk error"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.path() / std::to_string(n++);
    std::string error;
    auto store = PrefStore::Open(path, &error);
    ASSERT_NE(store, nullptr) << error;
    store->SetInt("money", 20);
    ASSERT_TRUE(store->Flush());
    EXPECT_FALSE(save::CurrentProblem());

    gFailCode = c.code;
    gFailErrno = c.err;
    log::TakeCaptured();
    store->SetInt("money", 25);
    EXPECT_FALSE(store->Flush());
    store->SetInt("day", 2);
    EXPECT_FALSE(store->Flush());
    const auto lines = log::TakeCaptured();
    ASSERT_EQ(lines.size(), 1u) << "one line for an episode of the same failure";
    EXPECT_NE(lines[0].find(c.cause), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(path.string()), std::string::npos) << lines[0];
    const auto problem = save::CurrentProblem();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->cause, c.cause);

    gFailCode = SQLITE_OK;
    EXPECT_TRUE(store->Flush()) << "the next save tries again";
    EXPECT_FALSE(save::CurrentProblem());
    store.reset();
    store = PrefStore::Open(path, &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt("money"), 25);
    EXPECT_EQ(store->GetInt("day"), 2);
    // Each new episode is a new number, so the HUD tells the player again.
    EXPECT_EQ(save::CurrentProblem(), std::nullopt);
  }
}

// A checkpoint on the writer thread that fails hands its changes back under what was staged
// while it ran: the newer value of a key or blob wins, a blob dropped meanwhile stays dropped,
// and the next checkpoint writes the rest, keys and blobs together.
TEST_F(PrefStoreSaveFailure, AFailedBackgroundCheckpointPutsItsChangesBackUnderNewerOnes) {
  std::string error;
  auto store = PrefStore::Open(dir.path(), &error);
  ASSERT_NE(store, nullptr) << error;
  using Bytes = std::vector<std::uint8_t>;
  store->SetInt("money", 25);
  store->SetInt("day", 2);
  store->SetBlob("ground/a", Bytes{1});
  store->SetBlob("ground/b", [](Bytes& out) {
    out = {3, 3};
    return true;
  });
  store->SetBlob("old/c", Bytes{4});
  gFailCode = SQLITE_FULL;
  gFailErrno = ENOSPC;
  store->CheckpointInBackground();
  store->SetInt("money", 30);
  store->SetBlob("ground/a", Bytes{2});
  store->DeleteBlobs("old/");
  EXPECT_FALSE(store->WaitForCheckpoint());
  ASSERT_TRUE(save::CurrentProblem());
  EXPECT_EQ(save::CurrentProblem()->cause, "disk full");
  EXPECT_TRUE(store->HasUnflushed());

  gFailCode = SQLITE_OK;
  store->CheckpointInBackground();
  EXPECT_TRUE(store->WaitForCheckpoint());
  EXPECT_FALSE(save::CurrentProblem());
  store.reset();
  store = PrefStore::Open(dir.path(), &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->GetInt("money"), 30);
  EXPECT_EQ(store->GetInt("day"), 2);
  const auto blobs = store->ReadBlobs("", 100);
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_EQ(blobs[0].name, "ground/a");
  EXPECT_EQ(blobs[0].bytes, Bytes{2});
  EXPECT_EQ(blobs[1].name, "ground/b");
  EXPECT_EQ(blobs[1].bytes, (Bytes{3, 3}));
}

}  // namespace
}  // namespace engine
