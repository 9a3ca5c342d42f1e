// Brush edits: gather the samples around the brush, compute their new values from the old
// ones (so smoothing reads a consistent snapshot), then write back only chunks that changed.
#include "engine/terrain/TerrainField.h"

#include <algorithm>
#include <cmath>

namespace engine::terrain {

void TerrainField::Modify(const TerrainEdit& edit) { Apply(edit); }

void TerrainField::Modify(glm::vec3 position, int brush, int action, int textureIndex, float opacity,
                          float size, float stalagmiteHeight, bool upsideDown, bool opacityIsTarget) {
  // MakeEdit may give no edit, and the call then leaves the field as it was.
  if (auto e = MakeEdit(position, brush, action, textureIndex, opacity, size, stalagmiteHeight,
                        upsideDown, opacityIsTarget))
    Apply(*e);
}

// The edit is queued as given; the checks on its size and opacity happen when Apply runs.
void TerrainField::ModifyBuffered(const TerrainEdit& edit, std::function<void()> onDone) {
  queue_.push_back({edit, std::move(onDone)});
}

void TerrainField::ModifyBuffered(glm::vec3 position, int brush, int action, int textureIndex,
                                  float opacity, float size, float stalagmiteHeight, bool upsideDown,
                                  bool opacityIsTarget, std::function<void()> onDone) {
  // When MakeEdit gives no edit, nothing is queued and onDone is dropped without being called.
  if (auto e = MakeEdit(position, brush, action, textureIndex, opacity, size, stalagmiteHeight,
                        upsideDown, opacityIsTarget))
    queue_.push_back({*e, std::move(onDone)});
}

std::size_t TerrainField::ApplyBuffered(std::size_t maxEdits) {
  // Edits queued by a callback wait for the next call, so one call always ends.
  std::size_t budget = std::min(maxEdits, queue_.size());
  std::size_t done = 0;
  while (done < budget) {
    // The entry is moved out and popped before it runs, so a callback that queues more edits
    // cannot disturb the one in progress. The budget counted above relies on nothing else popping
    // the queue meanwhile.
    Pending p = std::move(queue_.front());
    queue_.pop_front();
    Apply(p.edit);
    ++done;
    // Runs even when Apply returned early because the brush changed nothing.
    if (p.onDone) p.onDone();
  }
  return done;
}

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

}  // namespace

void TerrainField::Apply(const TerrainEdit& e) {
  // Written as negated comparisons so that a NaN size or opacity is refused along with zero and
  // negative ones.
  if (!(e.size > 0.0f) || !(e.opacity > 0.0f)) return;
  const TerrainSettings& s = grid_.Settings();
  const float v = grid_.Voxel();
  const float scale = grid_.Scale();
  const bool shapes = e.action == EditAction::dig || e.action == EditAction::add;
  // Dig and add change distances up to the truncation band beyond the brush's surface.
  const int margin = shapes ? int(kTruncVoxels) + 1 : 1;
  const glm::vec3 reach = BrushReach(e);
  const int* sc = grid_.SampleCount();
  int lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    const float l = (e.position[a] - reach[a] - s.origin[a]) / v;
    const float h = (e.position[a] + reach[a] - s.origin[a]) / v;
    if (!(l - float(margin) < float(sc[a])) || !(h + float(margin) > -1.0f)) return;  // outside, or NaN
    // Clamped as floats first: a huge brush must not overflow the conversion to int.
    lo[a] = std::max(1, int(std::floor(std::max(l, -8.0f))) - margin);
    // The range stops at 1 and sc - 2, which keeps the outer layer of samples unchanged and gives
    // each edited sample a neighbour on both sides. With 65 samples on an axis, edits stay within
    // 1..63.
    hi[a] = std::min(sc[a] - 2, int(std::ceil(std::min(h, float(sc[a]) + 8.0f))) + margin);
    if (lo[a] > hi[a]) return;
  }
  // The box gathered is one sample wider than the box edited, for the smoothing neighbours.
  const int dx = hi[0] - lo[0] + 3, dy = hi[1] - lo[1] + 3, dz = hi[2] - lo[2] + 3;
  const std::size_t count = std::size_t(dx) * dy * dz;
  oldD_.resize(count);
  oldM_.resize(count);
  newD_.resize(count);
  newM_.resize(count);
  GatherBox({lo[0] - 1, lo[1] - 1, lo[2] - 1}, dx, dy, dz, oldD_.data(), oldM_.data());
  // The new values start as a copy, because the write-back compares and copies whole rows,
  // including samples the loop below skips.
  std::copy(oldD_.begin(), oldD_.end(), newD_.begin());
  std::copy(oldM_.begin(), oldM_.end(), newM_.begin());

  const std::uint8_t tex = std::uint8_t(std::clamp(e.textureIndex, 0, 7));
  const float o = Clamp01(e.opacity);
  // Opacity read as a target density for opacityIsTarget: 0 gives -127, 0.5 gives 0 (the surface)
  // and 1 gives 127.
  const float level = (o * 2.0f - 1.0f) * 127.0f;
  // Distances are negative inside the brush, so lower opacity paints a smaller core. At size 4,
  // opacity 1 gives 0 (the whole brush) and opacity 0.25 gives -3 (only samples at least 3 units
  // deep).
  const float paintReach = -(1.0f - o) * e.size;
  const int sy = dx, sz = dx * dy;
  // The bounds of the changed samples start inverted, so clo > chi afterwards means nothing
  // changed.
  int clo[3] = {hi[0] + 1, hi[1] + 1, hi[2] + 1}, chi[3] = {lo[0] - 1, lo[1] - 1, lo[2] - 1};

  const int width = hi[0] - lo[0] + 1;
  rowDist_.resize(std::size_t(width));
  rowImmune_.resize(std::size_t(width));
  for (int k = lo[2]; k <= hi[2]; ++k)
    for (int j = lo[1]; j <= hi[1]; ++j) {
      BrushDistanceRow(e, grid_.SamplePos(lo[0], j, k), v, width, rowDist_.data());
      grid_.ImmuneRow(lo[0], j, k, width, rowImmune_.data());
      for (int i = lo[0]; i <= hi[0]; ++i) {
        if (rowImmune_[i - lo[0]]) continue;
        const float dist = rowDist_[i - lo[0]];
        // Dig and add leave samples beyond the truncation band as they are.
        if (shapes && dist * scale >= 127.0f) continue;
        const std::size_t g = std::size_t(i - lo[0] + 1) + std::size_t(sy) * (j - lo[1] + 1) +
                              std::size_t(sz) * (k - lo[2] + 1);
        const float od = oldD_[g];
        const std::uint8_t om = oldM_[g];
        float nd = od;
        std::uint8_t nm = om;
        switch (e.action) {
          case EditAction::dig: {
            // Negative density is solid, and max means digging never makes a sample more solid.
            // With od = -100, dist * scale = -80 and opacity 0.5, t is 80 and nd is -10; with
            // opacityIsTarget, t is capped at level 0 and nd is 0.
            float t = std::max(od, -dist * scale);
            if (e.opacityIsTarget) t = std::max(od, std::min(t, level));
            nd = od + (t - od) * (e.opacityIsTarget ? 1.0f : o);
            break;
          }
          case EditAction::add: {
            // The mirror of dig: min keeps add from removing ground, and level bounds t from
            // below.
            float t = std::min(od, dist * scale);
            if (e.opacityIsTarget) t = std::min(od, std::max(t, level));
            nd = od + (t - od) * (e.opacityIsTarget ? 1.0f : o);
            break;
          }
          case EditAction::paint:
            if (dist <= paintReach) nm = std::uint8_t((om & kHoleBit) | tex);
            break;
          case EditAction::paint_holes:
            if (dist <= paintReach) nm = std::uint8_t(om | kHoleBit);
            break;
          case EditAction::reset: {
            // The weight fades over one voxel across the brush's surface: full from half a voxel
            // inside, half at the surface, zero from half a voxel outside, all times opacity.
            const float w = Clamp01(0.5f - dist / v) * o;
            if (w <= 0.0f) break;
            nd = od + (float(grid_.GroundDensity(j)) - od) * w;
            // Materials cannot be blended, so they switch at half weight, the whole byte at once,
            // hole bit included. Since w never exceeds the opacity, a reset below 0.5 moves
            // densities only.
            if (w >= 0.5f) nm = grid_.GroundMaterial(i, j, k);
            break;
          }
          case EditAction::smooth:
          case EditAction::sharpen: {
            const float w = Clamp01(0.5f - dist / v) * o;
            if (w <= 0.0f) break;
            // Neighbours come from the old values, so the result does not depend on the order of
            // the loop. With od = 10, avg = 4 and w = 0.5, smooth gives 7 and sharpen 13.
            const float avg = (od + oldD_[g - 1] + oldD_[g + 1] + oldD_[g - sy] + oldD_[g + sy] +
                               oldD_[g - sz] + oldD_[g + sz]) / 7.0f;
            nd = e.action == EditAction::smooth ? od + (avg - od) * w : od + (od - avg) * w;
            break;
          }
        }
        const std::int8_t q = TerrainGrid::Quantise(nd);
        // Only samples that stay or become solid are coloured, and only if they moved in the
        // action's direction: a dig from -100 to -10 takes the texture, one that ends at 30 keeps
        // its old material.
        if (shapes && q != std::int8_t(od) && q < 0) {
          // Dig colours the wall it leaves; add colours what it builds.
          if ((e.action == EditAction::dig) == (q > std::int8_t(od))) nm = std::uint8_t((om & kHoleBit) | tex);
        }
        // Compared after quantising, so an edit too weak to move the stored value neither dirties
        // a chunk nor widens the bounds.
        if (q == std::int8_t(od) && nm == om) continue;
        newD_[g] = q;
        newM_[g] = nm;
        clo[0] = std::min(clo[0], i), clo[1] = std::min(clo[1], j), clo[2] = std::min(clo[2], k);
        chi[0] = std::max(chi[0], i), chi[1] = std::max(chi[1], j), chi[2] = std::max(chi[2], k);
      }
    }
  if (clo[0] > chi[0]) return;

  // Write back chunk by chunk; a chunk is allocated only when one of its samples changed.
  const int n = grid_.N();
  const int samples = grid_.ChunkSamples();
  for (int cz = TerrainGrid::FloorDiv(clo[2], n); cz <= TerrainGrid::FloorDiv(chi[2], n); ++cz)
    for (int cy = TerrainGrid::FloorDiv(clo[1], n); cy <= TerrainGrid::FloorDiv(chi[1], n); ++cy)
      for (int cx = TerrainGrid::FloorDiv(clo[0], n); cx <= TerrainGrid::FloorDiv(chi[0], n); ++cx) {
        const ChunkCoord c{cx, cy, cz};
        if (!grid_.ValidChunk(c)) continue;
        const int x0 = std::max(clo[0], cx * n), x1 = std::min(chi[0], cx * n + n - 1);
        const int y0 = std::max(clo[1], cy * n), y1 = std::min(chi[1], cy * n + n - 1);
        const int z0 = std::max(clo[2], cz * n), z1 = std::min(chi[2], cz * n + n - 1);
        auto at = [&](int i, int j, int k) {
          return std::size_t(i - lo[0] + 1) + std::size_t(sy) * (j - lo[1] + 1) + std::size_t(sz) * (k - lo[2] + 1);
        };
        bool changed = false;
        // The bounds form a box, so it can overlap chunks where no sample changed, such as at the
        // corners around a sphere.
        for (int k = z0; k <= z1 && !changed; ++k)
          for (int j = y0; j <= y1 && !changed; ++j) {
            const std::size_t g = at(x0, j, k);
            const int w = x1 - x0 + 1;
            changed = !std::equal(newD_.begin() + g, newD_.begin() + g + w, oldD_.begin() + g) ||
                      !std::equal(newM_.begin() + g, newM_.begin() + g + w, oldM_.begin() + g);
          }
        if (!changed) continue;
        const int index = grid_.ChunkIndex(c);
        std::uint8_t* data = EnsureChunk(index);
        for (int k = z0; k <= z1; ++k)
          for (int j = y0; j <= y1; ++j) {
            const std::size_t g = at(x0, j, k);
            // Offset within the chunk, x fastest. With n = 32, sample (33, 2, 0) lies in chunk (1,
            // 0, 0) at 1 + 32 * 2 = 65.
            const int off = (x0 - cx * n) + n * ((j - cy * n) + n * (k - cz * n));
            const int w = x1 - x0 + 1;
            std::copy(newD_.begin() + g, newD_.begin() + g + w, reinterpret_cast<std::int8_t*>(data) + off);
            // A chunk's buffer holds all its densities first, then its materials in the same
            // order, starting at `samples`.
            std::copy(newM_.begin() + g, newM_.begin() + g + w, data + samples + off);
          }
        unsaved_[index] = 1;
        // A chunk reset back to plain ground needs no storage. While its unsaved flag stays set,
        // TakeUnsavedChunks reports it with empty bytes.
        if (e.action == EditAction::reset && ChunkIsGround(index)) ReleaseChunk(index);
      }
  MarkMeshDirty({clo[0], clo[1], clo[2]}, {chi[0], chi[1], chi[2]});
}

}  // namespace engine::terrain
