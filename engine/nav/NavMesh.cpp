/*
 * Turns a triangle soup into one Detour tile and answers nearest-point, path and ray queries on
 * it. A bake runs Recast from voxels through regions and contours to polygons, packs the result
 * for Detour, and installs it only once it is complete, so a failed bake leaves no mesh. Doors are
 * carried through as area numbers, then turned into lists of polygon references whose flags can
 * change without another bake. The queries read those flags through a filter, so a door's new
 * state counts from the next call. Door states and their version live outside the mesh data and
 * outlast a bake.
 */
#include "engine/nav/NavMesh.h"

#include "engine/core/Log.h"

#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace engine::nav {

namespace {

constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 512;
// Size of the query's search node pool. A path search that uses it up ends with the best route
// found so far, which FindPath reports as Partial.
constexpr int kMaxNodes = 4096;
// 16,777,216 cells. Kept as long long so the product of width and height can be compared without
// wrapping an int.
constexpr long long kMaxGridCells = 4096LL * 4096LL;
constexpr unsigned short kWalkFlag = 1;
constexpr unsigned short kDoorFlag = 2;  // marks a door's polygons; kWalkFlag comes and goes
constexpr unsigned short kPlayerOnlyFlag = 4;  // a door the agents never cross

// Door i's floor is Recast area i + 1: below RC_WALKABLE_AREA, and never 0 (no floor).
unsigned char DoorArea(int door) { return static_cast<unsigned char>(door + 1); }

// Sends Recast's own complaints to the log; its progress chatter stays out.
class BakeContext : public rcContext {
 public:
  BakeContext() : rcContext(true) {}

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_PROGRESS) return;
    log::Warn("nav bake: {}", std::string_view(msg, static_cast<size_t>(len)));
  }
};

// Owns the intermediate Recast objects, so each early return in Bake releases whatever was
// allocated by then. The free functions accept null, which covers stages not reached.
struct RecastParts {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastParts() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

glm::vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

// Sums the straight pieces between neighbouring corners; a path with no corner or a single one
// measures 0.
float NavPath::Length() const {
  float d = 0;
  for (size_t i = 1; i < corners.size(); ++i) d += glm::distance(corners[i - 1], corners[i]);
  return d;
}

// Everything that exists only while a mesh is baked. doorPolys[i] lists the polygon references of
// door i, and stays empty for a door that covers no floor.
struct NavMesh::Impl {
  dtNavMesh* nav = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  dtQueryFilter agentFilter;  // the agents': also shuts out the player's own doorways
  int polys = 0;
  std::vector<std::vector<dtPolyRef>> doorPolys;
  ~Impl() {
    // The query keeps a pointer to the mesh, so it goes first.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(nav);
  }
};

// Constructor and destructor are defined here because unique_ptr needs the complete Impl to delete
// it, and the header only declares it.
NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

void NavMesh::Clear() {
  impl_.reset();
  doorOpen_.clear();
  // Bumped so that whoever compares versions notices the doors are gone.
  ++doorVersion_;
}
bool NavMesh::baked() const { return impl_ != nullptr; }
int NavMesh::polygonCount() const { return impl_ ? impl_->polys : 0; }
dtNavMesh* NavMesh::detourMesh() const { return impl_ ? impl_->nav : nullptr; }
dtNavMeshQuery* NavMesh::query() const { return impl_ ? impl_->query : nullptr; }
const dtQueryFilter& NavMesh::filter() const {
  // Without a mesh there is no filter to refer to; a static one keeps the returned reference
  // valid.
  static const dtQueryFilter kDefault;
  return impl_ ? impl_->filter : kDefault;
}
const dtQueryFilter& NavMesh::agentFilter() const {
  static const dtQueryFilter kDefault;
  return impl_ ? impl_->agentFilter : kDefault;
}

bool NavMesh::Bake(std::span<const glm::vec3> vertices, std::span<const int> indices,
                   const NavBakeSettings& s) {
  // The old mesh goes before the input is checked, so each failure below leaves baked() false
  // rather than an outdated mesh.
  impl_.reset();
  settings_ = s;
  const int ndoors = static_cast<int>(std::min<size_t>(s.doors.size(), kMaxNavDoors));
  if (s.doors.size() > static_cast<size_t>(kMaxNavDoors))
    log::Warn("nav bake: {} doors given, only the first {} are used", s.doors.size(), kMaxNavDoors);
  {
    std::vector<bool> states(static_cast<size_t>(ndoors));
    // A door index known from before keeps its state; a new one takes `open` from the settings.
    // With states {open} and two doors given, door 0 stays open and door 1 starts as its volume
    // says. This precedes the input checks, so a failed bake still updates the door count and the
    // version.
    for (int i = 0; i < ndoors; ++i)
      states[i] = static_cast<size_t>(i) < doorOpen_.size() ? doorOpen_[i] : s.doors[i].open;
    doorOpen_ = std::move(states);
    ++doorVersion_;
  }
  if (vertices.empty() || indices.empty() || indices.size() % 3 != 0) {
    log::Warn("nav bake: {} vertices and {} indices do not make triangles, no mesh",
              vertices.size(), indices.size());
    return false;
  }
  for (const glm::vec3& v : vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      log::Warn("nav bake: a vertex is not finite, no mesh");
      return false;
    }
  for (int i : indices)
    if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
      log::Warn("nav bake: index {} is outside the {} vertices, no mesh", i, vertices.size());
      return false;
    }
  // Written as !(x > 0) so that NaN is refused along with zero and negatives; the cell sizes are
  // divisors further down.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 ||
      s.agentMaxClimb < 0 || s.vertsPerPoly < 3 || s.vertsPerPoly > DT_VERTS_PER_POLYGON) {
    log::Warn(
        "nav bake: settings out of range (cell {}x{}, agent height {}, radius {}, verts per poly "
        "{}), no mesh",
        s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.vertsPerPoly);
    return false;
  }

  // Recast reads a flat array of floats, three per vertex, so this relies on glm::vec3 having no
  // padding.
  const float* verts = &vertices[0].x;
  const int nv = static_cast<int>(vertices.size());
  const int nt = static_cast<int>(indices.size() / 3);
  const int* tris = indices.data();

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Metres become whole cells, rounded to the cautious side: headroom and radius up, climb down.
  // With cells 0.25 high, a height of 1.8 gives 7.2 and so 8 cells, while a climb of 0.4 gives 1.6
  // and so 1 cell.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLen / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The setting is the side of a square in cells, the config wants an area: 8 becomes 64 cells.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  // Zero turns off height sampling inside polygons; from 0.9 up the setting is a multiple of the
  // cell size.
  cfg.detailSampleDist = s.detailSampleDist < 0.9f ? 0 : cfg.cs * s.detailSampleDist;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Checked before the heightfield is allocated, as the cell count grows with the square of the
  // fineness: halving cellSize makes about four times as many cells.
  if (static_cast<long long>(cfg.width) * cfg.height > kMaxGridCells) {
    log::Warn("nav bake: {}x{} cells is too fine for this geometry; raise cellSize, no mesh",
              cfg.width, cfg.height);
    return false;
  }

  BakeContext ctx;
  RecastParts r;
  r.solid = rcAllocHeightfield();
  if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
    return false;
  // Zero means not walkable. The marking below raises only triangles whose normal points up within
  // the slope limit, so steep and downward faces stay solid but carry no floor.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris, nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nv, tris, areas.data(), nt, *r.solid, cfg.walkableClimb))
    return false;
  // The order matters: this filter can make spans walkable again, such as a low kerb, so the ledge
  // filter has to run after it to have the last word on drops.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);

  r.chf = rcAllocCompactHeightfield();
  if (!r.chf ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf))
    return false;
  // Pulls the floor back from walls and ledges by the agent's radius, so a path along the mesh
  // edge is one the agent's centre can follow.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf)) return false;
  // After erosion, as the doorway's floor is then exactly what an agent can stand on.
  std::vector<bool> unusable(static_cast<size_t>(ndoors), false);
  for (int i = 0; i < ndoors; ++i) {
    const NavDoorVolume& d = s.doors[i];
    // One sum tests all six numbers, since a NaN or infinity among them makes it non-finite. The
    // ordering test alone would let NaN pass, because comparisons with NaN are false.
    bool finite = std::isfinite(d.min.x + d.min.y + d.min.z + d.max.x + d.max.y + d.max.z);
    if (!finite || glm::any(glm::greaterThan(d.min, d.max))) {
      log::Warn("nav bake: door {} has an unusable box ({}, {}, {})..({}, {}, {}); it is left out",
                i, d.min.x, d.min.y, d.min.z, d.max.x, d.max.y, d.max.z);
      unusable[i] = true;
      continue;
    }
    // Only cells that are still walkable take the door's number, so a box reaching into a wall
    // adds no floor. Where two boxes overlap, the later door gets the cells.
    rcMarkBoxArea(&ctx, &d.min.x, &d.max.x, DoorArea(i), *r.chf);
  }
  if (!rcBuildDistanceField(&ctx, *r.chf)) return false;
  // Regions do not grow across different area numbers, which is what gives each door polygons of
  // its own, with edges along its volume. The border is 0 because a single tile has no neighbours
  // to join.
  if (!rcBuildRegions(&ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
  r.cset = rcAllocContourSet();
  if (!r.cset ||
      !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset))
    return false;
  r.pmesh = rcAllocPolyMesh();
  if (!r.pmesh || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh)) return false;
  r.dmesh = rcAllocPolyMeshDetail();
  if (!r.dmesh || !rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *r.dmesh))
    return false;
  if (r.pmesh->npolys == 0) {
    log::Warn(
        "nav bake: nothing walkable in {} triangles (check their winding: walkable faces "
        "must face up), no mesh",
        nt);
    return false;
  }
  // Detour's vertex indices are 16 bits wide; testing here lets the log name the cause instead of
  // a bare packing failure.
  if (r.pmesh->nverts >= 0xffff) {
    log::Warn("nav bake: {} mesh vertices exceed a tile's limit; raise cellSize, no mesh",
              r.pmesh->nverts);
    return false;
  }
  // Recast rounds a surface up to the next cell, and a flat floor on a cell boundary a whole
  // cell up. Lower the mesh by one cell so floors level with the lowest one come out exact
  // (others may read up to one cell low) and feet stand on them rather than above.
  for (int i = 0; i < r.dmesh->nverts; ++i) r.dmesh->verts[i * 3 + 1] -= cfg.ch;
  // Polygon vertices are stored as cell counts from bmin, so moving the bounds moves them. The
  // detail vertices are world positions and were shifted one by one above; both need the same
  // shift, before the bounds are copied for Detour.
  r.pmesh->bmin[1] -= cfg.ch;
  r.pmesh->bmax[1] -= cfg.ch;
  // Doors start passable here; their real state is applied once the mesh is installed. An area
  // that is neither plain floor nor a door gets flags 0, which no filter here accepts.
  for (int i = 0; i < r.pmesh->npolys; ++i) {
    unsigned char area = r.pmesh->areas[i];
    bool door = area >= 1 && area <= ndoors;
    r.pmesh->flags[i] = area == RC_WALKABLE_AREA ? kWalkFlag
                        : door ? static_cast<unsigned short>(kWalkFlag | kDoorFlag)
                               : 0;
  }

  dtNavMeshCreateParams p{};
  p.verts = r.pmesh->verts;
  p.vertCount = r.pmesh->nverts;
  p.polys = r.pmesh->polys;
  p.polyAreas = r.pmesh->areas;
  p.polyFlags = r.pmesh->flags;
  p.polyCount = r.pmesh->npolys;
  p.nvp = r.pmesh->nvp;
  p.detailMeshes = r.dmesh->meshes;
  p.detailVerts = r.dmesh->verts;
  p.detailVertsCount = r.dmesh->nverts;
  p.detailTris = r.dmesh->tris;
  p.detailTriCount = r.dmesh->ntris;
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  rcVcopy(p.bmin, r.pmesh->bmin);
  rcVcopy(p.bmax, r.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  // Packs everything into one new buffer, so the Recast objects may be freed when Bake returns.
  if (!dtCreateNavMeshData(&p, &data, &dataSize)) {
    log::Warn("nav bake: Detour could not pack the mesh, no mesh");
    return false;
  }
  auto impl = std::make_unique<Impl>();
  impl->nav = dtAllocNavMesh();
  // DT_TILE_FREE_DATA hands the buffer to the mesh, which frees it when it is itself freed.
  if (!impl->nav || dtStatusFailed(impl->nav->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);  // init failed before taking the data
    log::Warn("nav bake: Detour could not load the mesh, no mesh");
    return false;
  }
  impl->query = dtAllocNavMeshQuery();
  if (!impl->query || dtStatusFailed(impl->query->init(impl->nav, kMaxNodes))) {
    log::Warn("nav bake: Detour query could not start, no mesh");
    return false;
  }
  // A polygon passes when it has an included flag and no excluded one. Plain floor (1) and an open
  // door (3) pass both filters; a closed door (2) passes neither; an open player-only door (7)
  // passes only the first.
  impl->filter.setIncludeFlags(kWalkFlag);
  impl->filter.setExcludeFlags(0);
  impl->agentFilter.setIncludeFlags(kWalkFlag);
  impl->agentFilter.setExcludeFlags(kPlayerOnlyFlag);
  impl->polys = r.pmesh->npolys;
  impl->doorPolys.resize(static_cast<size_t>(ndoors));
  const dtNavMesh* nav = impl->nav;
  // Collects door polygons by the area number that survived packing: area 3 belongs to door 2. A
  // polygon reference is the tile's base with the polygon index in its low bits, hence the OR.
  for (int t = 0; t < nav->getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav->getTile(t);
    if (!tile || !tile->header) continue;
    dtPolyRef base = nav->getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i) {
      int area = tile->polys[i].getArea();
      if (area >= 1 && area <= ndoors)
        impl->doorPolys[static_cast<size_t>(area - 1)].push_back(base | static_cast<dtPolyRef>(i));
    }
  }
  // Has to come before the loop below, as ApplyDoorFlags works on impl_.
  impl_ = std::move(impl);
  for (int i = 0; i < ndoors; ++i) {
    if (impl_->doorPolys[i].empty() && !unusable[i]) {
      const NavDoorVolume& d = s.doors[i];
      log::Warn(
          "nav bake: door {} ({:.2f}, {:.2f}, {:.2f})..({:.2f}, {:.2f}, {:.2f}) covers no walkable "
          "floor; it blocks nothing",
          i, d.min.x, d.min.y, d.min.z, d.max.x, d.max.y, d.max.z);
    }
    ApplyDoorFlags(i);
  }
  return true;
}

// Writes the door's whole flag set from its stored state, replacing the old one, so repeating the
// call is harmless. Without a mesh it does nothing, and the stored state waits for the next bake.
void NavMesh::ApplyDoorFlags(int door) {
  if (!impl_ || door < 0 || static_cast<size_t>(door) >= impl_->doorPolys.size()) return;
  auto flags = static_cast<unsigned short>(doorOpen_[door] ? (kWalkFlag | kDoorFlag) : kDoorFlag);
  if (static_cast<size_t>(door) < settings_.doors.size() && settings_.doors[door].charactersNever)
    flags = static_cast<unsigned short>(flags | kPlayerOnlyFlag);
  for (dtPolyRef ref : impl_->doorPolys[door]) impl_->nav->setPolyFlags(ref, flags);
}

bool NavMesh::SetDoorOpen(int door, bool open) {
  if (door < 0 || door >= doorCount()) {
    log::Warn("nav: there is no door {} ({} doors baked); nothing opens or closes", door,
              doorCount());
    return false;
  }
  // An unchanged state leaves the version alone, so nobody watching it sees a change.
  if (doorOpen_[door] == open) return true;
  doorOpen_[door] = open;
  ApplyDoorFlags(door);
  ++doorVersion_;
  return true;
}

bool NavMesh::IsDoorOpen(int door) const {
  return door >= 0 && door < doorCount() && doorOpen_[door];
}

int NavMesh::doorPolygonCount(int door) const {
  if (!impl_ || door < 0 || static_cast<size_t>(door) >= impl_->doorPolys.size()) return 0;
  return static_cast<int>(impl_->doorPolys[door].size());
}

std::optional<glm::vec3> NavMesh::FindNearestPoint(const glm::vec3& p, float maxDistance) const {
  // The negated test also turns away NaN.
  if (!impl_ || !(maxDistance >= 0)) return std::nullopt;
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  // Finding nothing is no failure to Detour: the call succeeds and leaves the reference 0, so both
  // are tested.
  if (dtStatusFailed(impl_->query->findNearestPoly(&p.x, ext, &impl_->filter, &ref, nearest)) ||
      !ref)
    return std::nullopt;
  glm::vec3 q = V(nearest);
  // The search area is a box, whose corners lie farther out than maxDistance. With 2, a point off
  // by 1.9 in both x and z is inside the box but about 2.69 away, and is refused.
  if (glm::distance(p, q) > maxDistance) return std::nullopt;
  return q;
}

// Snaps both ends to the mesh, finds the corridor of polygons between them, then pulls it tight
// into corners. Uses filter(), not agentFilter(), so an open player-only door is passable here.
// Stays Invalid with no corners when either end has no mesh near.
NavPath NavMesh::FindPath(const glm::vec3& from, const glm::vec3& to) const {
  NavPath out;
  if (!impl_) return out;
  dtNavMeshQuery& q = *impl_->query;
  const dtQueryFilter& f = impl_->filter;
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (dtStatusFailed(q.findNearestPoly(&from.x, &snapExtents.x, &f, &startRef, start)) || !startRef)
    return out;
  if (dtStatusFailed(q.findNearestPoly(&to.x, &snapExtents.x, &f, &endRef, end)) || !endRef)
    return out;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int npolys = 0;
  dtStatus st = q.findPath(startRef, endRef, start, end, &f, polys.data(), &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return out;
  // A corridor that stops short of the end polygon counts as Partial, whether the goal is cut off
  // or the list ran into kMaxPathPolys.
  bool partial = polys[npolys - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
  // Moves the goal onto the last polygon reached, so the final corner lies inside the corridor.
  if (polys[npolys - 1] != endRef) q.closestPointOnPoly(polys[npolys - 1], end, end, nullptr);
  std::vector<float> corners(kMaxCorners * 3);
  int n = 0;
  q.findStraightPath(start, end, polys.data(), npolys, corners.data(), nullptr, nullptr, &n,
                     kMaxCorners);
  out.corners.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.corners.push_back(V(&corners[i * 3]));
  out.status =
      n > 0 ? (partial ? NavPathStatus::Partial : NavPathStatus::Complete) : NavPathStatus::Invalid;
  return out;
}

// The result starts as a hit at `from`, which the early returns hand back unchanged when there is
// no mesh, none near, or the query fails.
NavRaycastHit NavMesh::Raycast(const glm::vec3& from, const glm::vec3& to) const {
  NavRaycastHit hit;
  hit.hit = true;
  hit.position = from;
  if (!impl_) return hit;
  dtNavMeshQuery& q = *impl_->query;
  dtPolyRef startRef = 0;
  float start[3];
  if (dtStatusFailed(
          q.findNearestPoly(&from.x, &snapExtents.x, &impl_->filter, &startRef, start)) ||
      !startRef)
    return hit;
  float t = 0, normal[3] = {0, 0, 0};
  dtPolyRef path[kMaxPathPolys / 4];
  int npath = 0;
  glm::vec3 end = to;
  // Detour's ray works in plan view and ignores height, so the ray is laid flat at the start's
  // height and the true height is looked up at the end.
  end.y = start[1];
  if (dtStatusFailed(q.raycast(startRef, start, &end.x, &impl_->filter, &t, normal, path, &npath,
                               kMaxPathPolys / 4)))
    return hit;
  glm::vec3 s = V(start);
  // t is the fraction of the ray walked, and a huge value when no edge was met, hence the min. On
  // an 8 m ray, t = 0.25 is a hit 2 m along.
  hit.hit = t < 1.f;
  glm::vec3 p = s + (end - s) * std::min(t, 1.f);
  if (npath > 0) {
    float h = p.y;
    // Takes the surface height from the last polygon crossed; if the lookup fails, the start's
    // height stays.
    if (dtStatusSucceed(q.getPolyHeight(path[npath - 1], &p.x, &h))) p.y = h;
  }
  hit.position = p;
  hit.normal = V(normal);
  // Measured from the snapped start, not from `from`, and including the change in height.
  hit.distance = glm::distance(s, p);
  return hit;
}

}  // namespace engine::nav
