#include "engine/core/Log.h"
#include "tests/engine/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace terrain_test;
namespace elog = engine::log;

namespace {

constexpr glm::vec3 kShaftCentre{0.0f, 0.0f, 0.0f};

TEST(TerrainField, UntouchedGroundHoldsNoChunksAndReadsAsTheSurface) {
  TerrainField f;
  EXPECT_EQ(f.EditedChunkCount(), 0u);
  // Only the chunk table and flags: less than the samples of eight chunks.
  const std::size_t budget = 8 * std::size_t(f.Grid().ChunkSamples()) * 2;
  EXPECT_LT(f.MemoryBytes(), budget);
  EXPECT_NEAR(GroundHeight(f, 0.3f, 0.7f), 0.0f, 0.01f);
  EXPECT_NEAR(GroundHeight(f, -9.0f, 8.0f), 0.0f, 0.01f);
  // Rock bands by depth; the floor slab outside the shaft is the hard floor's texture.
  const SampleIndex shallow = NearestSample(f, {0, -1.0f, 0}), mid = NearestSample(f, {0, -6.0f, 0});
  const SampleIndex deep = NearestSample(f, {0, -30.0f, 0}), slab = NearestSample(f, {5.0f, -0.25f, 5.0f});
  EXPECT_EQ(f.Material(shallow.x, shallow.y, shallow.z), 0);
  EXPECT_EQ(f.Material(mid.x, mid.y, mid.z), 1);
  EXPECT_EQ(f.Material(deep.x, deep.y, deep.z), 4);
  EXPECT_EQ(f.Material(slab.x, slab.y, slab.z), f.Settings().hardFloorMaterial);
  // Reading, meshing and edits that change nothing allocate no chunk.
  TerrainMeshes meshes(f);
  meshes.Update(f);
  EXPECT_GT(meshes.NonEmptyCount(), 0u);
  f.Modify(Edit(EditAction::dig, {0, 8, 0}, 0.7f));    // in the air
  f.Modify(Edit(EditAction::reset, {0, -3, 0}, 1.0f));  // ground is already ground
  f.Modify(Edit(EditAction::add, {0, -6, 0}, 0.7f));   // deep inside solid ground
  EXPECT_EQ(f.EditedChunkCount(), 0u);
  EXPECT_LT(f.MemoryBytes(), budget);
}

// Boxes read a chunk at a time with runs of every length (one sample up to past a chunk's row),
// across chunk borders, partly outside the volume and through the floor slab; a null half is
// left alone. Each sample must be what reading it on its own gives.
TEST(TerrainField, GatheredBoxesHoldTheSamplesReadOneByOne) {
  TerrainField f;
  for (int i = 0; i < 12; ++i)
    f.Modify(Edit(EditAction::dig, {-1.2f + 0.4f * float(i), -0.6f - 0.3f * float(i), 0.9f - 0.2f * float(i)}, 0.5f, BrushShape::sphere, i % 8));
  struct Box {
    SampleIndex start;
    int dx, dy, dz;
  };
  const int* sc = f.Grid().SampleCount();
  const Box boxes[] = {{{40, 150, 40}, 1, 1, 1},   {{44, 155, 42}, 3, 5, 7},     {{31, 140, 33}, 18, 18, 18},
                       {{-5, 158, 20}, 40, 9, 3},  {{sc[0] - 6, 150, 45}, 11, 4, 2}, {{45, 160, 45}, 17, 2, 33}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(testing::Message() << b.start.x << "," << b.start.y << "," << b.start.z);
    const std::size_t count = std::size_t(b.dx) * b.dy * b.dz;
    std::vector<std::int8_t> d(count), dOnly(count);
    std::vector<std::uint8_t> m(count), mOnly(count, 0xAB);
    f.GatherBox(b.start, b.dx, b.dy, b.dz, d.data(), m.data());
    f.GatherBox(b.start, b.dx, b.dy, b.dz, dOnly.data(), nullptr);
    EXPECT_EQ(dOnly, d);
    f.GatherBox(b.start, b.dx, b.dy, b.dz, nullptr, mOnly.data());
    EXPECT_EQ(mOnly, m);
    for (int z = 0; z < b.dz; ++z)
      for (int y = 0; y < b.dy; ++y)
        for (int x = 0; x < b.dx; ++x) {
          const std::size_t at = std::size_t(x) + std::size_t(b.dx) * (y + std::size_t(b.dy) * z);
          const int i = b.start.x + x, j = b.start.y + y, k = b.start.z + z;
          ASSERT_EQ(d[at], f.Density(i, j, k)) << i << "," << j << "," << k;
          ASSERT_EQ(m[at], f.Material(i, j, k)) << i << "," << j << "," << k;
        }
  }
}

TEST(TerrainField, DigAtTheSurfaceLowersTheGroundThereOnly) {
  TerrainField f;
  const Snapshot before = TakeSnapshot(f);
  f.Modify(Edit(EditAction::dig, kShaftCentre, 0.7f));
  EXPECT_NEAR(GroundHeight(f, 0.0f, 0.0f), -0.7f, 0.05f);
  EXPECT_NEAR(GroundHeight(f, 0.9f, 0.0f), 0.0f, 0.01f);
  EXPECT_NEAR(GroundHeight(f, 5.0f, 5.0f), 0.0f, 0.01f);
  EXPECT_GE(f.EditedChunkCount(), 1u);
  EXPECT_LE(f.EditedChunkCount(), 8u);

  // Nothing changed further than the brush plus the distance band around it.
  const Snapshot after = TakeSnapshot(f);
  const int* sc = f.Grid().SampleCount();
  const float band = 0.7f + kTruncVoxels * f.Grid().Voxel() + 0.01f;
  for (int k = 0; k < sc[2]; ++k)
    for (int j = 0; j < sc[1]; ++j)
      for (int i = 0; i < sc[0]; ++i) {
        const std::size_t at = i + std::size_t(sc[0]) * (j + std::size_t(sc[1]) * k);
        if (before.density[at] == after.density[at] && before.material[at] == after.material[at]) continue;
        ASSERT_LE(glm::length(f.Grid().SamplePos(i, j, k) - kShaftCentre), band) << i << " " << j << " " << k;
      }
  // The cut wall takes the tool's texture.
  const SampleIndex wall = NearestSample(f, {0, -0.75f, 0});
  EXPECT_EQ(f.Material(wall.x, wall.y, wall.z) & kTextureMask, 2);
}

TEST(TerrainField, OpacityDigsPartWay) {
  TerrainField full, half;
  full.Modify(Edit(EditAction::dig, kShaftCentre, 1.0f, BrushShape::sphere, 2, 1.0f));
  half.Modify(Edit(EditAction::dig, kShaftCentre, 1.0f, BrushShape::sphere, 2, 0.5f));
  const float hf = GroundHeight(full, 0, 0), hh = GroundHeight(half, 0, 0);
  EXPECT_LT(hf, hh);
  EXPECT_LT(hh, -0.05f);

  // As a target, opacity sets how far the brush goes, and striking again goes no further.
  TerrainField once, twice;
  TerrainEdit target = Edit(EditAction::dig, {0, -3, 0}, 1.0f, BrushShape::sphere, 2, 0.75f);
  target.opacityIsTarget = true;
  once.Modify(target);
  twice.Modify(target);
  twice.Modify(target);
  EXPECT_TRUE(TakeSnapshot(once) == TakeSnapshot(twice));
  const SampleIndex c = NearestSample(once, {0, -3, 0});
  EXPECT_EQ(once.Density(c.x, c.y, c.z), TerrainGrid::Quantise(0.5f * 127.0f));
}

TEST(TerrainField, HardFloorOutsideTheShaftCannotBeOpened) {
  TerrainField f;
  const TerrainSettings& s = f.Settings();
  const Snapshot before = TakeSnapshot(f);
  // Every action, at the floor level, just outside the shaft rectangle.
  for (int action = 0; action <= 6; ++action)
    f.Modify({s.shaftMax.x + 1.2f, -0.25f, 0.0f}, 0, action, 5, 1.0f, 1.0f, 8.0f, false, false);
  EXPECT_NEAR(GroundHeight(f, s.shaftMax.x + 1.2f, 0.0f), 0.0f, 0.01f);

  const Snapshot after = TakeSnapshot(f);
  const int* sc = f.Grid().SampleCount();
  int changedBelow = 0;
  for (int k = 0; k < sc[2]; ++k)
    for (int j = 0; j < sc[1]; ++j)
      for (int i = 0; i < sc[0]; ++i) {
        const std::size_t at = i + std::size_t(sc[0]) * (j + std::size_t(sc[1]) * k);
        const bool changed = before.density[at] != after.density[at] || before.material[at] != after.material[at];
        const glm::vec3 p = f.Grid().SamplePos(i, j, k);
        const bool inShaft = p.x >= s.shaftMin.x && p.x <= s.shaftMax.x && p.z >= s.shaftMin.y && p.z <= s.shaftMax.y;
        if (p.y > s.hardFloorY && !inShaft) {
          ASSERT_FALSE(changed) << p.x << " " << p.y << " " << p.z;
        }
        changedBelow += changed && p.y <= s.hardFloorY;
      }
  // Under the floor the brush still digs.
  EXPECT_GT(changedBelow, 0);

  // Inside the shaft the same dig opens the floor.
  f.Modify(Edit(EditAction::dig, {0, -0.25f, 0}, 1.0f));
  EXPECT_LT(GroundHeight(f, 0, 0), -1.0f);
}

TEST(TerrainField, EditsStayInsideTheVolume) {
  TerrainField f;
  const TerrainSettings& s = f.Settings();
  const int* sc = f.Grid().SampleCount();
  // Wholly outside: nothing at all.
  f.Modify(Edit(EditAction::dig, s.origin - glm::vec3(5.0f), 2.0f));
  f.Modify(Edit(EditAction::add, s.origin + s.size + glm::vec3(3.0f), 2.0f));
  EXPECT_EQ(f.EditedChunkCount(), 0u);

  // Straddling a side and the bottom: the inside is dug, the outer skin stays ground.
  const glm::vec3 corner = s.origin + glm::vec3(0.1f, 0.1f, 6.0f);
  f.Modify(Edit(EditAction::dig, corner, 2.0f));
  EXPECT_GT(f.EditedChunkCount(), 0u);
  const SampleIndex in = NearestSample(f, corner + glm::vec3(0.5f, 0.5f, 0));
  EXPECT_GT(f.Density(in.x, in.y, in.z), 0);
  for (int k = 0; k < sc[2]; k += 3)
    for (int j = 0; j < sc[1]; j += 3) ASSERT_EQ(f.Density(0, j, k), f.Grid().GroundDensity(j));
  for (int k = 0; k < sc[2]; ++k)
    for (int i = 0; i < sc[0]; ++i) ASSERT_EQ(f.Density(i, 0, k), f.Grid().GroundDensity(0));

  // A brush far bigger than the volume is clipped to it and keeps skin and floor.
  f.Modify(Edit(EditAction::dig, {0, -20, 0}, 1000.0f));
  EXPECT_LE(f.EditedChunkCount(), std::size_t(f.Grid().TotalChunks()));
  for (int k = 0; k < sc[2]; k += 5)
    for (int j = 0; j < sc[1]; j += 5) ASSERT_EQ(f.Density(sc[0] - 1, j, k), f.Grid().GroundDensity(j));
  EXPECT_NEAR(GroundHeight(f, 6.0f, 6.0f), 0.0f, 0.01f);  // the floor slab is still there
  EXPECT_LT(GroundHeight(f, 0.0f, 0.0f), -30.0f);         // the shaft goes down to the skin
}

TEST(TerrainField, BufferedEditsEqualSynchronousOnes) {
  std::vector<TerrainEdit> edits = {
      Edit(EditAction::dig, {0.2f, 0, -0.3f}, 0.7f),
      Edit(EditAction::dig, {0.4f, -0.8f, 0.1f}, 0.9f, BrushShape::half_sphere),
      Edit(EditAction::add, {-0.5f, -0.5f, 0.5f}, 0.4f, BrushShape::rounded_cube, 4),
      Edit(EditAction::paint, {0, -1.2f, 0}, 1.0f, BrushShape::sphere, 6, 0.7f),
      Edit(EditAction::smooth, {0.2f, -0.6f, 0}, 1.0f, BrushShape::sphere, 0, 0.8f),
      Edit(EditAction::dig, {0, -3.9f, 0}, 1.5f, BrushShape::stalagmite),
      Edit(EditAction::reset, {0.3f, -0.2f, 0.3f}, 0.5f),
      Edit(EditAction::sharpen, {0, -2.0f, 0}, 0.8f, BrushShape::sphere, 0, 0.5f),
  };
  TerrainField sync, buffered;
  for (const auto& e : edits) sync.Modify(e);
  int done = 0;
  for (const auto& e : edits) buffered.ModifyBuffered(e, [&done] { ++done; });
  EXPECT_EQ(buffered.EditedChunkCount(), 0u);  // nothing happens before the frame applies them
  EXPECT_EQ(buffered.PendingEdits(), edits.size());
  while (buffered.PendingEdits() > 0) buffered.ApplyBuffered(3);
  EXPECT_EQ(done, int(edits.size()));
  EXPECT_TRUE(TakeSnapshot(sync) == TakeSnapshot(buffered));
}

TEST(TerrainField, EditsQueuedFromACallbackWaitForTheNextApply) {
  TerrainField f;
  f.ModifyBuffered(Edit(EditAction::dig, {0, 0, 0}, 0.5f),
                   [&f] { f.ModifyBuffered(Edit(EditAction::dig, {0, -1, 0}, 0.5f)); });
  EXPECT_EQ(f.ApplyBuffered(), 1u);
  EXPECT_EQ(f.PendingEdits(), 1u);
  EXPECT_EQ(f.ApplyBuffered(), 1u);
  EXPECT_EQ(f.PendingEdits(), 0u);
}

TEST(TerrainField, AddBuildsUpWithTheTexture) {
  TerrainField f;
  f.Modify(Edit(EditAction::add, {0, 0.3f, 0}, 0.5f, BrushShape::sphere, 4));
  EXPECT_NEAR(GroundHeight(f, 0, 0), 0.8f, 0.05f);
  const SampleIndex top = NearestSample(f, {0, 0.5f, 0});
  EXPECT_LT(f.Density(top.x, top.y, top.z), 0);
  EXPECT_EQ(f.Material(top.x, top.y, top.z), 4);
}

TEST(TerrainField, PaintChangesTexturesNotShape) {
  TerrainField f;
  const Snapshot before = TakeSnapshot(f);
  f.Modify(Edit(EditAction::paint, {0, -1, 0}, 0.8f, BrushShape::sphere, 6));
  const Snapshot after = TakeSnapshot(f);
  EXPECT_EQ(before.density, after.density);
  const SampleIndex c = NearestSample(f, {0, -1, 0});
  EXPECT_EQ(f.Material(c.x, c.y, c.z), 6);
  // Low opacity reaches less far from the centre.
  f.Modify(Edit(EditAction::paint, {0, -1, 0}, 0.8f, BrushShape::sphere, 3, 0.5f));
  const SampleIndex rim = NearestSample(f, {0.5f, -1, 0});
  EXPECT_EQ(f.Material(c.x, c.y, c.z), 3);
  EXPECT_EQ(f.Material(rim.x, rim.y, rim.z), 6);
}

TEST(TerrainField, ResetReturnsToUntouchedGroundAndFreesTheChunks) {
  TerrainField f;
  const Snapshot ground = TakeSnapshot(f);
  f.Modify(Edit(EditAction::dig, {0, -0.2f, 0}, 1.0f));
  f.Modify(Edit(EditAction::paint_holes, {0, -1, 0}, 0.5f));
  ASSERT_GT(f.EditedChunkCount(), 0u);
  f.Modify(Edit(EditAction::reset, {0, -0.2f, 0}, 2.5f));
  EXPECT_TRUE(TakeSnapshot(f) == ground);
  EXPECT_EQ(f.EditedChunkCount(), 0u);
}

// How far samples in a box stray from the mean of their six neighbours.
double Roughness(const TerrainField& f, glm::vec3 lo, glm::vec3 hi) {
  const SampleIndex a = NearestSample(f, lo), b = NearestSample(f, hi);
  double sum = 0;
  for (int k = a.z; k <= b.z; ++k)
    for (int j = a.y; j <= b.y; ++j)
      for (int i = a.x; i <= b.x; ++i) {
        const double avg = (f.Density(i - 1, j, k) + f.Density(i + 1, j, k) + f.Density(i, j - 1, k) +
                            f.Density(i, j + 1, k) + f.Density(i, j, k - 1) + f.Density(i, j, k + 1)) / 6.0;
        sum += std::fabs(f.Density(i, j, k) - avg);
      }
  return sum;
}

TEST(TerrainField, SmoothRoundsACutAndSharpenRoughensIt) {
  const glm::vec3 lo{-1, -1.6f, -1}, hi{1, 0.2f, 1};
  TerrainField cut, smoothed, sharpened;
  for (TerrainField* f : {&cut, &smoothed, &sharpened})
    f->Modify(Edit(EditAction::dig, {0, -0.5f, 0}, 0.8f, BrushShape::rounded_cube));
  smoothed.Modify(Edit(EditAction::smooth, {0, -0.5f, 0}, 1.4f));
  sharpened.Modify(Edit(EditAction::sharpen, {0, -0.5f, 0}, 1.4f, BrushShape::sphere, 0, 0.5f));
  const double r = Roughness(cut, lo, hi);
  EXPECT_LT(Roughness(smoothed, lo, hi), r);
  EXPECT_GT(Roughness(sharpened, lo, hi), r);
  // Smoothing flat ground leaves it where it was.
  TerrainField flat;
  flat.Modify(Edit(EditAction::smooth, {3, 0, 3}, 1.0f));
  flat.Modify(Edit(EditAction::smooth, {0, 0, 0}, 1.0f));
  EXPECT_NEAR(GroundHeight(flat, 0, 0), 0.0f, 0.02f);
}

TEST(TerrainBrush, ShapesContainWhatTheyShould) {
  struct Case {
    BrushShape brush;
    bool upsideDown;
    glm::vec3 inside, outside;
  } cases[] = {
      {BrushShape::sphere, false, {0.6f, 0, 0}, {0.6f, 0.6f, 0}},
      {BrushShape::half_sphere, false, {0, -0.6f, 0}, {0, 0.3f, 0}},
      {BrushShape::half_sphere, true, {0, 0.6f, 0}, {0, -0.3f, 0}},
      {BrushShape::rounded_cube, false, {0.6f, 0.6f, 0}, {0.75f, 0.75f, 0.75f}},
      {BrushShape::stalagmite, false, {0, 3.0f, 0}, {0, -0.3f, 0}},
      {BrushShape::stalagmite, true, {0, -3.0f, 0}, {0.7f, -7.0f, 0}},
  };
  for (const Case& c : cases) {
    TerrainEdit e;
    e.brush = c.brush;
    e.size = 0.8f;
    e.stalagmiteHeight = 8.0f;
    e.upsideDown = c.upsideDown;
    EXPECT_LT(BrushDistance(e, c.inside), 0.0f) << int(c.brush) << c.upsideDown;
    EXPECT_GT(BrushDistance(e, c.outside), 0.0f) << int(c.brush) << c.upsideDown;
  }
}

TEST(TerrainBrush, BadCodesAreLoggedAndIgnored) {
  TerrainField f;
  elog::EnableCapture(true);
  f.Modify({0, 0, 0}, 9, 0, 2, 1.0f, 0.7f, 8.0f, false, false);
  f.Modify({0, 0, 0}, 0, -1, 2, 1.0f, 0.7f, 8.0f, false, false);
  f.ModifyBuffered({NAN, 0, 0}, 0, 0, 2, 1.0f, 0.7f, 8.0f, false, false);
  const auto lines = elog::TakeCaptured();
  elog::EnableCapture(false);
  EXPECT_EQ(f.EditedChunkCount(), 0u);
  EXPECT_EQ(f.PendingEdits(), 0u);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("unknown brush code 9"), std::string::npos);
  EXPECT_NE(lines[1].find("unknown action code -1"), std::string::npos);
  // An out-of-range texture is clamped, and the edit still happens.
  auto e = MakeEdit({0, 0, 0}, 0, 0, 12, 3.0f, 0.7f, 8.0f, false, false);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->textureIndex, 7);
  EXPECT_EQ(e->opacity, 1.0f);
  // Absurd numbers in a hand-built edit or query are survived, not trusted.
  TerrainEdit huge = Edit(EditAction::add, {0, 1e30f, 0}, 1e30f, BrushShape::stalagmite);
  huge.stalagmiteHeight = INFINITY;
  f.Modify(huge);
  f.Modify(Edit(EditAction::dig, {0, 0, 0}, NAN));
  EXPECT_FALSE(f.Raycast({NAN, 0, 0}, {0, -1, 0}, 10.0f));
  EXPECT_GT(f.DistanceAt({1e30f, -1e30f, NAN}), 0.0f);
}

TEST(TerrainField, RaycastReportsTheSurfaceAndItsNormal) {
  TerrainField f;
  auto hit = f.Raycast({0.3f, 5.0f, 0.2f}, {0, -2, 0}, 50.0f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0.0f, 0.01f);
  EXPECT_NEAR(hit->distance, 5.0f, 0.01f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
  EXPECT_FALSE(f.Raycast({0, 5, 0}, {0, -1, 0}, 4.0f));   // too short
  EXPECT_FALSE(f.Raycast({0, 5, 0}, {0, 1, 0}, 50.0f));   // away from the ground
  EXPECT_FALSE(f.Raycast({0, 5, 0}, {0, 0, 0}, 50.0f));   // no direction
  // Into the side of a dug sphere: the normal faces back along the ray.
  f.Modify(Edit(EditAction::dig, {0, -0.2f, 0}, 1.2f));
  auto side = f.Raycast({0, -0.6f, 0}, {1, 0, 0}, 5.0f);
  ASSERT_TRUE(side);
  EXPECT_NEAR(side->point.x, std::sqrt(1.44f - 0.16f), 0.06f);
  EXPECT_LT(side->normal.x, -0.9f);
}

}  // namespace
