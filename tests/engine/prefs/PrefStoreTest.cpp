/*
 * Exercises PrefStore, a key-value store kept in an SQLite file, both through its own calls and by
 * reading or editing the file directly. A common path is to set or delete keys, which stay staged
 * in memory until Flush, then drop the store, open the same directory again and compare. Other
 * tests hold the write lock, kill a writing process, plant damaged files or switch the store
 * behind Prefs(). The fixture gives each test its own directory and captures the log, and tests
 * empty the capture with TakeCaptured just before a step whose messages they check.
 */
#include "engine/prefs/PrefStore.h"

#include "engine/core/Log.h"
#include "engine/core/SaveStatus.h"
#include "engine/prefs/PrefStoreTesting.h"
#include "harness/FileBytes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <thread>

namespace engine {
namespace {

namespace fs = std::filesystem;

using testing_support::ReadBytes;
using testing_support::WriteBytes;

// Runs SQL on a store file behind the store's back, as a tool or another build would.
void RawExec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // The message is copied because SQLite owns the buffer and it is freed on the next line.
  const std::string message = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  // Checked only after the close, so that a failing statement does not leave a connection open on
  // the file.
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Counts the rows of the file itself that match a condition, so a test sees what was really
// written and not what a store holds in memory. The condition is pasted into the SQL as it is.
// Returns -1 when the query yields no row, which no expected count can equal.
int RawCount(const fs::path& file, const std::string& where) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  const std::string sql = "SELECT count(*) FROM prefs WHERE " + where;
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

// True only if a single line contains every part. Parts spread over two lines do not count, so a
// test can demand that one message names both the problem and the file.
bool AnyLineHas(const std::vector<std::string>& lines, std::initializer_list<std::string> parts) {
  for (const std::string& line : lines) {
    bool all = true;
    for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The main set-aside files in `dir`, without their -wal/-shm companions.
std::vector<fs::path> AsideFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    if (name.rfind("prefs.db.corrupt-", 0) != 0) continue;
    if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
    out.push_back(e.path());
  }
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Fixture that owns a fresh directory for each test and removes it with everything in it
// afterwards.
class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::Init();
    log::EnableCapture(true);
    std::string tmpl = (fs::temp_directory_path() / "uc-prefs-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and tmpl holds
    // the real path only after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Prefs() is shared by the whole process, so the current store is cleared here to keep one
    // test from leaking into the next.
    SetPrefs(nullptr);
    log::EnableCapture(false);
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing out of the teardown.
    fs::remove_all(dir_, ec);
  }

  // Reports a failed open with its reason but still returns null, so callers must assert on the
  // result before using it.
  std::unique_ptr<PrefStore> OpenAt(const fs::path& dir) {
    std::string error;
    auto store = PrefStore::Open(dir, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }
  std::unique_ptr<PrefStore> Open() { return OpenAt(dir_); }
  fs::path File() const { return dir_ / "prefs.db"; }

  fs::path dir_;
};

// Setting a key with another kind replaces the old value entirely. After SetInt(k, 1) and
// SetFloat(k, 0.5f), GetFloat gives 0.5, while GetInt gives the caller's default and not 1.
TEST_F(PrefStoreTest, EachKeyHoldsOneKindAndOtherKindsReadAsDefault) {
  struct Case {
    const char* key;
    std::function<void(PrefStore&, const char*)> apply;
    std::optional<int> asInt;
    std::optional<float> asFloat;
    std::optional<std::string> asString;
  };
  const Case cases[] = {
      {"unset", [](PrefStore&, const char*) {}, {}, {}, {}},
      {"int", [](PrefStore& p, const char* k) { p.SetInt(k, 42); }, 42, {}, {}},
      {"zeroInt", [](PrefStore& p, const char* k) { p.SetInt(k, 0); }, 0, {}, {}},
      {"float", [](PrefStore& p, const char* k) { p.SetFloat(k, 2.5f); }, {}, 2.5f, {}},
      {"string", [](PrefStore& p, const char* k) { p.SetString(k, "hi"); }, {}, {}, "hi"},
      // An empty string is a value, not an absent key.
      {"emptyString", [](PrefStore& p, const char* k) { p.SetString(k, ""); }, {}, {}, ""},
      {"intThenFloat", [](PrefStore& p, const char* k) { p.SetInt(k, 1); p.SetFloat(k, 0.5f); }, {}, 0.5f, {}},
      {"floatThenString", [](PrefStore& p, const char* k) { p.SetFloat(k, 1.f); p.SetString(k, "s"); }, {}, {}, "s"},
      {"stringThenInt", [](PrefStore& p, const char* k) { p.SetString(k, "s"); p.SetInt(k, -3); }, -3, {}, {}},
      {"setThenDeleted", [](PrefStore& p, const char* k) { p.SetInt(k, 9); p.DeleteKey(k); }, {}, {}, {}},
  };

  // The defaults passed here differ from every value in the table, so a getter that falls back
  // cannot be mistaken for one that found something. An empty optional means the default is
  // expected: for "float", GetInt must return -7 and GetFloat 2.5. It runs twice, first against
  // staged values and then against those loaded from the file.
  auto check = [&](const PrefStore& p, const char* when) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.key) + " " + when);
      EXPECT_EQ(p.GetInt(c.key, -7), c.asInt.value_or(-7));
      EXPECT_EQ(p.GetFloat(c.key, -7.5f), c.asFloat.value_or(-7.5f));
      EXPECT_EQ(p.GetString(c.key, "dflt"), c.asString.value_or("dflt"));
      EXPECT_EQ(p.HasKey(c.key), c.asInt || c.asFloat || c.asString);
    }
  };

  auto store = Open();
  ASSERT_TRUE(store);
  for (const Case& c : cases) c.apply(*store, c.key);
  check(*store, "before flush");
  ASSERT_TRUE(store->Flush());
  // The old store has to be gone before Open runs. In a plain assignment the right side is
  // evaluated first, so two stores would be open on the same file for a moment.
  store.reset();
  store = Open();
  ASSERT_TRUE(store);
  check(*store, "after reopen");
}

TEST_F(PrefStoreTest, KeysAreCaseSensitiveSortedAndNeverEmpty) {
  auto store = Open();
  ASSERT_TRUE(store);
  store->SetInt("volume", 1);
  store->SetInt("Volume", 2);
  store->SetString("b", "x");
  EXPECT_EQ(store->GetInt("volume"), 1);
  EXPECT_EQ(store->GetInt("Volume"), 2);
  EXPECT_FALSE(store->HasKey("VOLUME"));

  // Drops earlier messages so that the line found below can only come from the two calls with an
  // empty key.
  log::TakeCaptured();
  store->SetInt("", 5);
  store->SetString("", "x");
  EXPECT_FALSE(store->HasKey(""));
  const auto lines = log::TakeCaptured();
  EXPECT_TRUE(AnyLineHas(lines, {"empty key"})) << Joined(lines);

  // The order is by byte value, with capitals ahead of small letters: 'V' is 0x56, 'b' is 0x62 and
  // 'v' is 0x76. The rejected empty key must not appear.
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"Volume", "b", "volume"}));
}

TEST_F(PrefStoreTest, ValuesComeBackBitExactAfterReopen) {
  const float floats[] = {
      0.1f,
      -0.0f,
      0.0f,
      3.4e38f,
      -3.4e38f,
      std::numeric_limits<float>::max(),
      std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::bit_cast<float>(0x7fc01234u),  // quiet NaN with a payload
      std::bit_cast<float>(0xff800001u),  // signalling NaN, sign bit set
  };
  const int ints[] = {0, -1, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  // The explicit length of 10 keeps the text after the embedded zero; without it the string would
  // end at "nul". The quote and SQL text must come back as plain data.
  const std::string strings[] = {
      "",
      std::string("nul\0inside", 10),
      "Ünïcødé ✓ 日本",
      "'); DROP TABLE prefs; --",
      std::string(200000, 'z'),
  };

  auto store = Open();
  ASSERT_TRUE(store);
  for (size_t i = 0; i < std::size(floats); ++i) store->SetFloat("f" + std::to_string(i), floats[i]);
  for (size_t i = 0; i < std::size(ints); ++i) store->SetInt("i" + std::to_string(i), ints[i]);
  for (size_t i = 0; i < std::size(strings); ++i) store->SetString("s" + std::to_string(i), strings[i]);
  ASSERT_TRUE(store->Flush());
  store.reset();

  store = Open();
  ASSERT_TRUE(store);
  for (size_t i = 0; i < std::size(floats); ++i) {
    // Bits are compared because float equality would miss errors here: -0.0 equals 0.0, and a NaN
    // is not even equal to itself. The default 1.0 is not in the table, so a lost key shows up as
    // a mismatch.
    EXPECT_EQ(std::bit_cast<uint32_t>(store->GetFloat("f" + std::to_string(i), 1.f)), std::bit_cast<uint32_t>(floats[i]))
        << "float #" << i;
  }
  for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store->GetInt("i" + std::to_string(i), 7), ints[i]);
  for (size_t i = 0; i < std::size(strings); ++i) {
    EXPECT_EQ(store->GetString("s" + std::to_string(i), "dflt"), strings[i]) << "string #" << i;
  }
}

TEST_F(PrefStoreTest, ReopenShowsOnlyWhatWasFlushed) {
  auto store = Open();
  ASSERT_TRUE(store);
  store->SetInt("kept", 1);
  store->SetString("name", "first");
  ASSERT_TRUE(store->Flush());
  // These three staged changes cover an overwrite, a new key and a delete. None is flushed, so the
  // reopened store must show kept as 1, name as "first" and no lost key.
  store->SetInt("kept", 2);
  store->SetString("lost", "never flushed");
  store->DeleteKey("name");
  log::TakeCaptured();
  store.reset();  // no implicit flush
  EXPECT_TRUE(AnyLineHas(log::TakeCaptured(), {"unflushed"}));

  store = Open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("kept"), 1);
  EXPECT_EQ(store->GetString("name"), "first");
  EXPECT_FALSE(store->HasKey("lost"));

  // An unflushed DeleteAll is dropped in the same way, so both keys are back after the reopen.
  store->DeleteAll();
  store.reset();
  store = Open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"kept", "name"}));
}

TEST_F(PrefStoreTest, DeletesSurviveReopen) {
  auto store = Open();
  ASSERT_TRUE(store);
  for (const char* k : {"a", "b", "c"}) store->SetInt(k, 1);
  ASSERT_TRUE(store->Flush());

  // One flush carries a real delete, a delete of a key that never existed, and a set, delete and
  // set of the same key. What remains is b with 6 and the untouched c.
  store->DeleteKey("a");
  store->DeleteKey("missing");
  store->SetInt("b", 5);
  store->DeleteKey("b");
  store->SetInt("b", 6);  // deleted and set again within one flush: the set wins
  ASSERT_TRUE(store->Flush());
  store.reset();
  store = Open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(store->GetInt("b"), 6);

  // Keys set after a DeleteAll, before the same flush, are all that remain.
  store->DeleteAll();
  // DeleteAll must clear only what came before it. If the flush applied it after the staged sets,
  // fresh would be lost as well.
  store->SetString("fresh", "yes");
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"fresh"}));
  ASSERT_TRUE(store->Flush());
  store.reset();
  store = Open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"fresh"}));
}

TEST_F(PrefStoreTest, FlushRewritesOnlyChangedKeys) {
  auto store = Open();
  ASSERT_TRUE(store);
  store->SetInt("touched", 1);
  store->SetInt("untouched", 2);
  store->SetFloat("reapplied", 0.25f);
  ASSERT_TRUE(store->Flush());

  // A tool edits two rows while the game runs; a flush that rewrote everything would undo it.
  RawExec(File(), "UPDATE prefs SET value = 99 WHERE key IN ('untouched', 'reapplied')");
  // A real change to one key makes the flush write to the file, so the two edited rows are put to
  // the test and not simply passed over by a flush with nothing to do.
  store->SetInt("touched", 3);
  store->SetFloat("reapplied", 0.25f);  // same bits as before: not a change
  ASSERT_TRUE(store->Flush());
  store.reset();

  // Read straight from the file after the store is closed, since the store's own memory would not
  // show the edited values.
  EXPECT_EQ(RawCount(File(), "key = 'touched' AND value = 3"), 1);
  EXPECT_EQ(RawCount(File(), "key = 'untouched' AND value = 99"), 1);
  EXPECT_EQ(RawCount(File(), "key = 'reapplied' AND value = 99"), 1);
}

TEST_F(PrefStoreTest, FailedFlushKeepsChangesForTheNextTry) {
  auto store = Open();
  ASSERT_TRUE(store);
  store->SetInt("score", 1);
  ASSERT_TRUE(store->Flush());

  // Another connection holding the write lock stands in for any failed write (disk full, I/O
  // error) without needing privileges.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and block
  // nobody yet.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(store->Flush()) << "nothing pending must not touch the file";
  // Staged on top of a file that already holds score 1. The outcome should be name "bea" alone, so
  // the DeleteAll must outlive the failed flush too, or the old score would come back.
  store->SetInt("score", 2);
  store->SetString("name", "ada");
  store->DeleteAll();
  store->SetString("name", "bea");
  log::TakeCaptured();
  EXPECT_FALSE(store->Flush());
  const auto lines = log::TakeCaptured();
  EXPECT_TRUE(AnyLineHas(lines, {"could not save", File().string()})) << Joined(lines);
  // A failed flush must leave the staged values readable, not just remember them for later.
  EXPECT_EQ(store->GetString("name"), "bea");

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Nothing is set again before this call: what the failed flush left pending has to be enough to
  // bring the file up to date.
  EXPECT_TRUE(store->Flush());
  store.reset();
  store = Open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"name"}));
  EXPECT_EQ(store->GetString("name"), "bea");
}

// Each round forks a child that flushes numbered generations into the same directory, kills it at
// a random moment and opens the file it left. The file must hold one complete generation, no older
// than the last one reported as flushed. The seed is in the trace so that a failing run shows it.
TEST_F(PrefStoreTest, KilledWriterLeavesAWholeFlush) {
  constexpr int kKeys = 20;
  constexpr int kRounds = 8;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  int lastConfirmed = 0;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Every flush writes one generation to all keys; the pipe tells the parent which
      // generations Flush reported durable. The deadline only matters if the parent is gone.
      close(fds[0]);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      std::string error;
      auto store = PrefStore::Open(dir_, &error);
      // The child leaves only through _exit. Returning from the test body would run the fixture's
      // teardown in the child and delete the directory the parent is still using. The different
      // codes show in the status which step failed.
      if (!store) _exit(3);
      // Continues from the stored generation, so numbers keep rising from round to round and
      // lastConfirmed can be compared across all of them.
      for (int gen = store->GetInt("gen") + 1; std::chrono::steady_clock::now() < deadline; ++gen) {
        for (int k = 0; k < kKeys; ++k) {
          store->SetInt("k" + std::to_string(k), gen);
          // The text changes length with the generation, so rows do not keep one size: 100 gives
          // three dots and then "100", since 100 % 97 is 3.
          store->SetString("s" + std::to_string(k), std::string(gen % 97, '.') + std::to_string(gen));
        }
        store->SetInt("gen", gen);
        if (!store->Flush()) _exit(4);
        // Sent only after Flush returned true. A kill between the two leaves the file one
        // generation ahead of the pipe, which is allowed; the reverse is not.
        if (write(fds[1], &gen, sizeof gen) != sizeof gen) _exit(5);
      }
      _exit(6);
    }
    // The parent must give up its copy of the write end. Otherwise the read loop further down
    // would never reach end of file and would block once the pipe is empty.
    close(fds[1]);
    // Whatever assertion fails below, the writer must not outlive the test.
    struct Reaper {
      pid_t pid;
      int fd;
      int status = 0;
      bool Reap() {
        // Makes a second call harmless, as the destructor calls this again after an explicit Reap.
        // Passing the -1 left in pid to kill would signal every process this user may signal.
        if (pid <= 0) return false;
        kill(pid, SIGKILL);
        const bool ok = waitpid(pid, &status, 0) == pid;
        pid = -1;
        return ok;
      }
      ~Reaper() {
        Reap();
        close(fd);
      }
    } writer{pid, fds[0]};

    int gen = 0;
    // Half the rounds are sure to kill mid-stream; the others may land anywhere, even in Open.
    if (round % 2 == 0) {
      // Blocks until the child has one confirmed flush. Round 0 takes this branch, so
      // lastConfirmed is at least 1 from the first round on.
      ASSERT_EQ(read(writer.fd, &gen, sizeof gen), static_cast<ssize_t>(sizeof gen));
    }
    // Waits between 0 and 29999 microseconds, so the kill can fall at any step of a flush.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    ASSERT_TRUE(writer.Reap());
    ASSERT_TRUE(WIFSIGNALED(writer.status) && WTERMSIG(writer.status) == SIGKILL)
        << "writer ended by itself: " << writer.status;
    // Numbers sent before the kill are still in the pipe, so they are read to the end to find the
    // newest. If 41 was read above and 42 and 43 follow, confirmed ends as 43, and the file may
    // hold 43 or 44.
    int confirmed = gen;
    while (read(writer.fd, &gen, sizeof gen) == static_cast<ssize_t>(sizeof gen)) confirmed = gen;
    lastConfirmed = std::max(lastConfirmed, confirmed);

    log::TakeCaptured();
    auto store = Open();
    ASSERT_TRUE(store);
    // A kill in the middle of a write is something the store must recover from on opening, without
    // treating the file as damaged or moving it aside.
    EXPECT_FALSE(AnyLineHas(log::TakeCaptured(), {"unreadable"}));
    EXPECT_TRUE(AsideFiles(dir_).empty());
    const int stored = store->GetInt("gen", -1);
    EXPECT_GE(stored, lastConfirmed) << "a flush that returned true was lost";
    if (stored < 1) continue;
    // Every key must carry the same generation as "gen"; a single older or newer one means that
    // part of a flush was kept.
    for (int k = 0; k < kKeys; ++k) {
      ASSERT_EQ(store->GetInt("k" + std::to_string(k), -1), stored) << "key k" << k << " from another flush";
      ASSERT_EQ(store->GetString("s" + std::to_string(k)), std::string(stored % 97, '.') + std::to_string(stored));
    }
  }
  // Guards against a run in which nothing was ever confirmed, where the comparison above would
  // prove nothing.
  EXPECT_GT(lastConfirmed, 0);
}

// A real store file to damage: several pages, so truncation and page damage hit data.
std::string HealthyStoreBytes(const fs::path& scratch) {
  std::string error;
  auto store = PrefStore::Open(scratch, &error);
  EXPECT_NE(store, nullptr) << error;
  if (!store) return {};
  // 400 values of 100 letters are 40000 bytes before any overhead, which puts the file above the 8
  // * 4096 = 32768 bytes the caller asserts.
  for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
  EXPECT_TRUE(store->Flush());
  store.reset();  // the last close folds the WAL back into the file
  return ReadBytes(scratch / "prefs.db");
}

TEST_F(PrefStoreTest, UnreadableFileIsMovedAsideWithItsBytes) {
  const std::string healthy = HealthyStoreBytes(dir_ / "scratch");
  ASSERT_GT(healthy.size(), 8u * 4096u);
  // A fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(rng());

  // Overwrites as many bytes as the patch has, so the file keeps its length and only the content
  // is damaged.
  auto withPatch = [&](size_t at, std::string_view patch) {
    std::string out = healthy;
    out.replace(at, patch.size(), patch);
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::string wal;  // a WAL that must travel with the file, when not empty
    std::function<void(const fs::path&)> make;  // for files built through SQLite
  };
  // The torn header keeps SQLite's 16 magic bytes and spoils the other 84 of its 100-byte header.
  // The mid-page cut lands 100 bytes past half the file, which is never a multiple of the page
  // size, while the other cut leaves four whole pages.
  const Case cases[] = {
      {"random bytes", noise, noise.substr(0, 1000), nullptr},
      {"text", "player=ada\nvolume=7\n", {}, nullptr},
      {"header magic only", std::string("SQLite format 3\0", 16), {}, nullptr},
      {"torn header", withPatch(16, std::string(84, '\xff')), {}, nullptr},
      {"truncated mid-page", healthy.substr(0, healthy.size() / 2 + 100), {}, nullptr},
      {"truncated at a page boundary", healthy.substr(0, 4 * 4096), {}, nullptr},
      {"damaged pages", withPatch(4096, noise), {}, nullptr},
  };

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = dir_ / ("case" + std::to_string(n++));
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.db";
    if (c.make) {
      c.make(file);
    } else {
      WriteBytes(file, c.bytes);
    }
    // Only a case that supplies WAL bytes gets companion files; the others start with the main
    // file alone.
    if (!c.wal.empty()) {
      WriteBytes(dir / "prefs.db-wal", c.wal);
      WriteBytes(dir / "prefs.db-shm", "shm");
    }
    // Must be read before the store is opened, because opening moves this file away and puts a new
    // one in its place.
    const std::string original = ReadBytes(file);

    log::TakeCaptured();
    auto store = OpenAt(dir);
    ASSERT_TRUE(store);
    const auto lines = log::TakeCaptured();
    EXPECT_TRUE(store->Keys().empty());

    const auto aside = AsideFiles(dir);
    // Asserted because aside[0] is used below, and a second entry would mean that one damaged file
    // was set aside twice.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the set-aside file differs from what was there";
    EXPECT_TRUE(AnyLineHas(lines, {file.string(), aside[0].string()})) << Joined(lines);
    for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    if (!c.wal.empty()) {
      EXPECT_TRUE(ReadBytes(aside[0].string() + "-wal") == c.wal) << "the WAL was not kept as it was";
      // The -shm is only an index SQLite rebuilds from the WAL, so it has to travel but need not
      // stay byte for byte.
      EXPECT_TRUE(fs::exists(aside[0].string() + "-shm"));
    }

    // The fresh store works like any other.
    store->SetInt("after", 1);
    ASSERT_TRUE(store->Flush());
    store.reset();
    store = OpenAt(dir);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("after"), 1);
    // Still one: the reopened file is healthy, so opening it must not set anything aside again.
    EXPECT_EQ(AsideFiles(dir).size(), 1u);
  }
}

TEST_F(PrefStoreTest, SetAsideNeverReplacesAnEarlierOne) {
  for (const char* garbage : {"first garbage", "second garbage", "third garbage"}) {
    WriteBytes(File(), garbage);
    // The store is a temporary that is destroyed at the end of this statement, so the next round
    // writes its garbage over a closed file.
    ASSERT_TRUE(Open());
  }
  std::vector<std::string> kept;
  for (const fs::path& p : AsideFiles(dir_)) kept.push_back(ReadBytes(p));
  // Sorted by content, so the test does not depend on how set-aside files are numbered or named.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first garbage", "second garbage", "third garbage"}));
}

TEST_F(PrefStoreTest, RowsThisBuildCannotReadAreSkippedAndKept) {
  auto store = Open();
  ASSERT_TRUE(store);
  store->SetInt("good", 1);
  ASSERT_TRUE(store->Flush());
  store.reset();
  // Each row breaks a different rule: a kind the store does not know, an integer of 4294967296,
  // one past what 32 unsigned bits can hold, a float row holding text and a string row holding a
  // number.
  RawExec(File(),
          "INSERT INTO prefs VALUES ('future', 9, x'00ff');"
          "INSERT INTO prefs VALUES ('huge', 1, 4294967296);"
          "INSERT INTO prefs VALUES ('floatText', 2, '1.5');"
          "INSERT INTO prefs VALUES ('stringInt', 3, 12);");

  log::TakeCaptured();
  store = Open();
  ASSERT_TRUE(store);
  const auto lines = log::TakeCaptured();
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"good"}));
  for (const char* key : {"future", "huge", "floatText", "stringInt"}) {
    EXPECT_TRUE(AnyLineHas(lines, {"skipping", std::string("'") + key + "'"})) << key << "\n" << Joined(lines);
  }
  EXPECT_TRUE(AsideFiles(dir_).empty());

  // Forces a real write after the rows were skipped, since a flush that replaced the whole table
  // with the known keys would drop them.
  store->SetInt("good", 2);
  ASSERT_TRUE(store->Flush());
  store.reset();
  EXPECT_EQ(RawCount(File(), "key IN ('future', 'huge', 'floatText', 'stringInt')"), 4);
}

TEST_F(PrefStoreTest, DirectoryThatCannotBeMadeOrWrittenGivesNullAndOneLine) {
  // A plain file where a directory is needed makes the open fail for every user; removed
  // permissions would not stop a test run as root.
  const fs::path blocker = dir_ / "a-file";
  WriteBytes(blocker, "x");
  for (const fs::path& dir : {blocker, blocker / "sub", blocker / "sub" / "deeper"}) {
    SCOPED_TRACE(dir.string());
    std::string error;
    EXPECT_EQ(PrefStore::Open(dir, &error), nullptr);
    EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  // The failed attempts must not have replaced or changed the file that stood in the way.
  EXPECT_EQ(ReadBytes(blocker), "x");

  // Missing directories on the way are made.
  auto store = OpenAt(dir_ / "new" / "nested");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->path(), dir_ / "new" / "nested" / "prefs.db");
  EXPECT_TRUE(fs::exists(store->path()));
}

TEST_F(PrefStoreTest, PrefsFallsBackToMemoryWhenNoStoreIsSet) {
  PrefStore& fallback = Prefs();
  // The fallback has no file behind it, hence the empty path, yet its Flush still reports success,
  // so callers need no special case.
  EXPECT_TRUE(fallback.path().empty());
  fallback.SetInt("fallback.only", 4);
  EXPECT_TRUE(fallback.Flush());
  EXPECT_EQ(Prefs().GetInt("fallback.only"), 4);

  auto store = Open();
  ASSERT_TRUE(store);
  // Only the pointer is handed over; the unique_ptr here still owns the store and decides when it
  // dies.
  SetPrefs(store.get());
  EXPECT_EQ(&Prefs(), store.get());
  // The two stores share nothing: keys set in the fallback are not carried into the store that
  // takes over.
  EXPECT_FALSE(Prefs().HasKey("fallback.only"));
  Prefs().SetInt("real", 1);
  EXPECT_EQ(store->GetInt("real"), 1);

  SetPrefs(nullptr);
  // Returns to the same fallback object and not a new one, so the values set in it earlier are
  // still there.
  EXPECT_EQ(&Prefs(), &fallback);

  // A current store that goes away must not leave Prefs() dangling.
  SetPrefs(store.get());
  store.reset();
  EXPECT_EQ(&Prefs(), &fallback);
  EXPECT_EQ(Prefs().GetInt("fallback.only"), 4);
}

}  // namespace
}  // namespace engine
