/*
 * Saves carved fields to a temporary directory, loads them into fresh fields and compares the
 * samples. PersistAll keeps one file for each edited chunk, writes only chunks with unsaved
 * changes and removes the files of chunks that were reset. LoadPersisted renames files it can't
 * accept to end in .corrupt and loads the others. The tests damage files, leave strays, kill a
 * saving process and block the directory, and check each time that the rest of the carving
 * survives. Log capture is switched on around steps that are expected to complain, and off again
 * afterwards.
 */
#include "engine/core/Log.h"
#include "engine/terrain/ChunkFile.h"
#include "tests/engine/terrain/TerrainTestUtil.h"
#include "tests/harness/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

using namespace terrain_test;
namespace fs = std::filesystem;
namespace elog = engine::log;

namespace {

std::vector<fs::path> Files(const fs::path& dir, std::string_view suffix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // The length is compared first: for a name shorter than the suffix, the unsigned subtraction
    // would wrap around.
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Digs in two places far apart, so their chunks never share a file.
void DigTwoPlaces(TerrainField& f) {
  f.Modify(Edit(EditAction::dig, {0.2f, -0.2f, 0.1f}, 1.0f, BrushShape::sphere, 2));
  f.Modify(Edit(EditAction::dig, {0.0f, -10.0f, 0.0f}, 0.6f, BrushShape::rounded_cube, 5));
}

TEST(TerrainPersist, SaveThenLoadGivesIdenticalSamples) {
  testing_support::TempDir tmp;
  const fs::path dir = tmp.path() / "terrain";
  TerrainField a;
  DigTwoPlaces(a);
  a.Modify(Edit(EditAction::paint_holes, {0, -1, 0}, 0.3f));
  const PersistReport saved = a.PersistAll(dir);
  EXPECT_TRUE(saved.ok());
  // The field is new, so every edited chunk still needs its file.
  EXPECT_EQ(saved.written, int(a.EditedChunkCount()));
  EXPECT_EQ(Files(dir, ".uct").size(), a.EditedChunkCount());
  EXPECT_TRUE(Files(dir, ".tmp").empty());
  EXPECT_EQ(a.UnsavedChunkCount(), 0u);

  TerrainField b;
  const LoadReport loaded = b.LoadPersisted(dir);
  EXPECT_EQ(loaded.loaded, saved.written);
  EXPECT_EQ(loaded.corrupt, 0);
  EXPECT_EQ(b.EditedChunkCount(), a.EditedChunkCount());
  EXPECT_TRUE(TakeSnapshot(a) == TakeSnapshot(b));
  // A loaded chunk matches its file and so counts as saved, although it still has to be meshed.
  EXPECT_EQ(b.UnsavedChunkCount(), 0u);
  // Loaded chunks are remeshed.
  std::vector<ChunkCoord> dirty;
  b.TakeDirtyChunks(dirty);
  EXPECT_GT(dirty.size(), 49u);
}

TEST(TerrainPersist, OnlyChangedChunksAreRewrittenAndResetOnesRemoved) {
  testing_support::TempDir tmp;
  TerrainField f;
  DigTwoPlaces(f);
  ASSERT_TRUE(f.PersistAll(tmp.path()).ok());
  // Saving again with no edit in between finds nothing to write.
  EXPECT_EQ(f.PersistAll(tmp.path()).written, 0);

  f.Modify(Edit(EditAction::dig, {2.0f, -10.0f, 2.0f}, 0.2f));  // inside one chunk only
  const PersistReport again = f.PersistAll(tmp.path());
  EXPECT_EQ(again.written, 1);

  f.Modify(Edit(EditAction::reset, {0.0f, -10.0f, 0.0f}, 2.0f));
  const std::size_t before = Files(tmp.path(), ".uct").size();
  const PersistReport afterReset = f.PersistAll(tmp.path());
  EXPECT_GE(afterReset.removed, 1);
  // A chunk rewritten under its own name doesn't change the number of files, so the count falls by
  // just the removed ones.
  EXPECT_EQ(Files(tmp.path(), ".uct").size(), before - afterReset.removed);
  TerrainField g;
  g.LoadPersisted(tmp.path());
  EXPECT_TRUE(TakeSnapshot(f) == TakeSnapshot(g));
}

void Truncate(const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }
// Changes one byte behind the header and leaves the length and the header as they were, so only a
// check of the payload can notice. XOR with a mask that isn't zero changes the byte whatever its
// value.
void FlipPayloadByte(const fs::path& p) {
  std::fstream s(p, std::ios::in | std::ios::out | std::ios::binary);
  s.seekg(std::streamoff(kChunkHeaderBytes + 3));
  char c = 0;
  s.read(&c, 1);
  c = char(c ^ 0x5A);
  // The read moved the position one byte on, so the write must seek back to hit the same byte. A
  // file stream also needs a seek when it turns from reading to writing.
  s.seekp(std::streamoff(kChunkHeaderBytes + 3));
  s.write(&c, 1);
}
// Opening for both reading and writing keeps the rest of the file; an output stream alone would
// empty it.
void BreakMagic(const fs::path& p) {
  std::fstream s(p, std::ios::in | std::ios::out | std::ios::binary);
  s.write("JUNK", 4);
}
// The unnamed stream truncates the file on opening and closes at once, leaving zero bytes.
void Empty(const fs::path& p) { std::ofstream(p, std::ios::trunc); }

TEST(TerrainPersist, DamagedChunkFilesAreSetAsideAndTheRestLoads) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* reason;
  } cases[] = {
      {"truncated", Truncate, "torn write"},
      {"flipped byte", FlipPayloadByte, ""},
      {"bad magic", BreakMagic, "bad magic"},
      {"empty", Empty, "shorter than its header"},
      // Sparse, so it costs no disk; read whole it would ask for 64 GiB of memory.
      {"64 GiB long", [](const fs::path& p) { fs::resize_file(p, std::uintmax_t(64) << 30); },
       "more than any chunk compresses to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir tmp;
    TerrainField a;
    DigTwoPlaces(a);
    ASSERT_TRUE(a.PersistAll(tmp.path()).ok());
    const auto files = Files(tmp.path(), ".uct");
    ASSERT_GE(files.size(), 2u);
    const fs::path victim = files.front();
    // The name is parsed before the load, which renames the file.
    const ChunkCoord lost = *ParseChunkFileName(victim.filename().string());
    c.damage(victim);

    TerrainField b;
    elog::EnableCapture(true);
    const LoadReport r = b.LoadPersisted(tmp.path());
    const auto lines = elog::TakeCaptured();
    elog::EnableCapture(false);
    EXPECT_EQ(r.corrupt, 1);
    EXPECT_EQ(r.loaded, int(files.size()) - 1);
    // One damaged file gives one log line, and the intact files give none.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(victim.filename().string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("moved aside"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_TRUE(fs::exists(victim.string() + ".corrupt"));
    EXPECT_FALSE(b.HasChunk(lost));
    // Starts at 1 because file 0 is the victim.
    for (std::size_t i = 1; i < files.size(); ++i)
      EXPECT_TRUE(b.HasChunk(*ParseChunkFileName(files[i].filename().string())));

    // The next save writes the chunk again and never touches the file set aside.
    b.Modify(Edit(EditAction::dig, {0.2f, -0.2f, 0.1f}, 1.0f, BrushShape::sphere, 2));
    EXPECT_TRUE(b.PersistAll(tmp.path()).ok());
    EXPECT_TRUE(fs::exists(victim.string() + ".corrupt"));
  }
}

TEST(TerrainPersist, AFileUnderAnotherChunksNameIsSetAside) {
  testing_support::TempDir tmp;
  TerrainField a;
  DigTwoPlaces(a);
  a.PersistAll(tmp.path());
  const fs::path from = Files(tmp.path(), ".uct").front();
  // The bytes stay intact and only the name is wrong, so the load must compare the name with the
  // chunk that the file was written for. Otherwise the carving would turn up in the wrong place.
  const fs::path to = tmp.path() / ChunkFileName({0, 0, 0});
  fs::rename(from, to);
  TerrainField b;
  elog::EnableCapture(true);
  EXPECT_EQ(b.LoadPersisted(tmp.path()).corrupt, 1);
  elog::EnableCapture(false);
  EXPECT_FALSE(b.HasChunk({0, 0, 0}));
  EXPECT_TRUE(fs::exists(to.string() + ".corrupt"));
}

TEST(TerrainPersist, AStrayTemporaryFileFromACrashLosesNothing) {
  testing_support::TempDir tmp;
  TerrainField a;
  DigTwoPlaces(a);
  ASSERT_TRUE(a.PersistAll(tmp.path()).ok());
  // A save that died between writing its temporary file and renaming it.
  const fs::path target = Files(tmp.path(), ".uct").front();
  std::ofstream(target.string() + ".tmp", std::ios::binary) << "UCTC half a chunk";
  TerrainField b;
  const LoadReport r = b.LoadPersisted(tmp.path());
  EXPECT_EQ(r.corrupt, 0);
  EXPECT_TRUE(TakeSnapshot(a) == TakeSnapshot(b));
  // Loading also clears away the stray temporary file, next to the finished file it would have
  // replaced.
  EXPECT_TRUE(Files(tmp.path(), ".tmp").empty());
}

TEST(TerrainPersist, KillingASaveMidwayNeverDamagesWhatWasSaved) {
  testing_support::TempDir tmp;
  TerrainField a;
  DigTwoPlaces(a);
  ASSERT_TRUE(a.PersistAll(tmp.path()).ok());
  // Taken before the fork: the child then edits its own copy of the field, and the two processes
  // share only the directory and the pipe.
  const Snapshot saved = TakeSnapshot(a);

  // The child keeps re-carving and saving the deep chunks until it is killed; it says when
  // its first save is through, so the kill lands in the middle of a later one.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    bool told = false;
    for (int i = 0; i < 100000; ++i) {
      // The remainders vary place and size from round to round, so that there is something new to
      // save. Round 8 digs at x 0.1 and y -10.15 with radius 0.62. No dig centre is higher than
      // -10, well below the shallow dig that is compared at the end.
      a.Modify(Edit(EditAction::dig, {0.1f * float(i % 7), -10.0f - 0.05f * float(i % 5), 0.0f}, 0.6f + 0.01f * float(i % 3)));
      a.Modify(Edit(EditAction::add, {-2.0f, -16.0f, -2.0f}, 0.1f + 0.01f * float(i % 9)));
      // Say so after the first save that wrote something: early edits can land where the
      // ground is already as they would leave it, and then there is nothing to save.
      const bool wrote = a.PersistAll(tmp.path()).written > 0;
      if (wrote && !told) {
        told = true;
        if (write(ready[1], "s", 1) != 1) _exit(1);
      }
    }
    // Leaves without running destructors or exit handlers; otherwise the child would clean up the
    // temporary directory that the parent still needs.
    _exit(0);
  }
  // With this end closed, the read below returns 0 if the child dies without a word, and the test
  // fails instead of waiting forever.
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(7));
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is gone, so that nothing writes to the directory while it is being
  // loaded.
  waitpid(child, &status, 0);
  // Shows that the signal ended the child and that it hadn't already finished its rounds.
  EXPECT_TRUE(WIFSIGNALED(status));

  TerrainField b;
  elog::EnableCapture(true);
  const LoadReport r = b.LoadPersisted(tmp.path());
  const auto lines = elog::TakeCaptured();
  elog::EnableCapture(false);
  EXPECT_EQ(r.corrupt, 0);
  for (const auto& l : lines) EXPECT_EQ(l.find("damaged"), std::string::npos) << l;
  const Snapshot now = TakeSnapshot(b);
  EXPECT_FALSE(now == saved);  // the child's saves landed
  // The shallow dig the child never touched is exactly as saved.
  const int* sc = b.Grid().SampleCount();
  // The box encloses the shallow dig with room to spare: radius 1 around (0.2, -0.2, 0.1) reaches
  // from -0.8 to 1.2 in x and from -1.2 to 0.8 in y.
  const SampleIndex lo = NearestSample(b, {-2, -2, -2}), hi = NearestSample(b, {2, 1.5f, 2});
  for (int k = lo.z; k <= hi.z; ++k)
    for (int j = lo.y; j <= hi.y; ++j)
      for (int i = lo.x; i <= hi.x; ++i) {
        // Snapshots run along x first, then y, then z. In a grid 10 wide and 20 high, sample (1,
        // 2, 3) is at 1 + 10 * (2 + 20 * 3) = 621.
        const std::size_t at = i + std::size_t(sc[0]) * (j + std::size_t(sc[1]) * k);
        ASSERT_EQ(now.density[at], saved.density[at]);
        ASSERT_EQ(now.material[at], saved.material[at]);
      }
}

TEST(TerrainPersist, DeletePersistedRemovesChunkFilesButKeepsTheFieldAndSetAsideFiles) {
  testing_support::TempDir tmp;
  TerrainField a;
  DigTwoPlaces(a);
  a.PersistAll(tmp.path());
  std::ofstream(tmp.path() / "chunk_1_1_1.uct.corrupt") << "kept for inspection";
  // Neither this file nor the one above has the name of a finished chunk file, so deleting must
  // pass over both.
  std::ofstream(tmp.path() / "notes.txt") << "not ours";
  EXPECT_TRUE(a.DeletePersisted(tmp.path()));
  EXPECT_TRUE(Files(tmp.path(), ".uct").empty());
  EXPECT_TRUE(fs::exists(tmp.path() / "chunk_1_1_1.uct.corrupt"));
  EXPECT_TRUE(fs::exists(tmp.path() / "notes.txt"));

  TerrainField fresh;
  EXPECT_EQ(fresh.LoadPersisted(tmp.path()).loaded, 0);
  EXPECT_EQ(fresh.EditedChunkCount(), 0u);
  // The carving in memory is still there and saves in full next time.
  EXPECT_EQ(a.UnsavedChunkCount(), a.EditedChunkCount());
  EXPECT_EQ(a.PersistAll(tmp.path()).written, int(a.EditedChunkCount()));
  // A directory that doesn't exist holds nothing to delete, and that counts as success.
  EXPECT_TRUE(a.DeletePersisted(tmp.path() / "never-made"));
}

TEST(TerrainPersist, AnUnwritableDirectoryKeepsEverythingForTheNextSave) {
  testing_support::TempDir tmp;
  // A plain file in the path stops the directory from being created even for a user whom
  // permissions wouldn't stop.
  std::ofstream(tmp.path() / "blocker") << "a file where the directory should be";
  TerrainField f;
  DigTwoPlaces(f);
  elog::EnableCapture(true);
  const PersistReport bad = f.PersistAll(tmp.path() / "blocker" / "terrain");
  const auto lines = elog::TakeCaptured();
  elog::EnableCapture(false);
  EXPECT_FALSE(bad.ok());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("cannot create the save directory"), std::string::npos);
  // A failed save must not mark chunks as saved, or the next save would skip them and lose the
  // carving.
  EXPECT_EQ(f.UnsavedChunkCount(), f.EditedChunkCount());
  EXPECT_EQ(f.PersistAll(tmp.path() / "ok").written, int(f.EditedChunkCount()));
}

TEST(TerrainPersist, ChunkFileNamesRoundTrip) {
  // Negative coordinates must survive as well, so the minus sign has to be read as part of the
  // number.
  for (ChunkCoord c : {ChunkCoord{0, 0, 0}, ChunkCoord{12, 3, 7}, ChunkCoord{-1, 2, -30}}) {
    auto back = ParseChunkFileName(ChunkFileName(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
  }
  // In turn: too few numbers, something after the suffix, a letter for a number, too many numbers,
  // and no prefix. A loose parser would take such files for chunks.
  for (const char* bad : {"chunk_1_2.uct", "chunk_1_2_3.uct.tmp", "chunk_a_2_3.uct", "chunk_1_2_3_4.uct", "x.uct"})
    EXPECT_FALSE(ParseChunkFileName(bad)) << bad;
}

}  // namespace
