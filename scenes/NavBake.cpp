/*
 * Bakes the scene's walkable mesh once and ties the moving doors to it. BakeNavigation first fills
 * a filter with everything that must not count as solid ground or wall, and a list of door
 * volumes. Then it collects the remaining triangles and hands both to the current NavWorld. Each
 * door component keeps a hook holding its place in that list, through which it later reports
 * opening and closing. The filter and the door list must be complete before the geometry is
 * collected and baked.
 */
#include "scenes/NavBake.h"

#include "engine/core/Log.h"
#include "engine/nav/NavSceneGeometry.h"
#include "engine/nav/NavWorld.h"
#include "game/Layers.h"
#include "game/flow/FlowManager.h"
#include "game/prison/Doors.h"
#include "game/prison/MoveObj.h"
#include "scenes/SceneData.h"
#include "scenes/SceneParts.h"

#include <chrono>

namespace scenes {
namespace {

// The floor of a doorway: the closed leaf's footprint, reaching past it on both sides.
engine::nav::NavDoorVolume DoorVolume(engine::GameObject& door, bool open) {
  glm::vec3 lo(0.f), hi(0.f);
  MeshBounds(door, glm::mat4(1.f), lo, hi);
  glm::vec3 size = hi - lo;
  const float reach = 0.5f;
  // The thinner horizontal side is taken as the way through. A leaf 1.2 wide in x and 0.1 thick in
  // z grows by 0.5 at both z faces, giving a strip 1.1 deep. Equal sides go to the z branch.
  if (size.x < size.z) {
    lo.x -= reach;
    hi.x += reach;
  } else {
    lo.z -= reach;
    hi.z += reach;
  }
  engine::nav::NavDoorVolume v;
  // Heights count from the leaf's lower edge, not its top: a leaf starting at y 0 gives a volume
  // from -0.3 to 2, however tall it is.
  v.min = {lo.x, lo.y - 0.3f, lo.z};
  v.max = {hi.x, lo.y + 2.f, hi.z};
  v.open = open;
  return v;
}

}  // namespace

bool BakeNavigation(engine::Scene& scene, const nlohmann::json& settings) {
  auto* world = engine::nav::NavWorld::current();
  if (!world) {
    engine::log::Warn("navigation: no navigation world; the characters will stand where they are");
    return false;
  }
  auto start = std::chrono::steady_clock::now();
  engine::nav::NavGeometryFilter filter;
  filter.excludeLayers = engine::physics::LayerBit(game::layers::kPlayer) | engine::physics::LayerBit(game::layers::kTool);
  engine::nav::NavBakeSettings bake;
  // The struct's own defaults serve as fallbacks, so a key left out of the settings leaves that
  // value unchanged.
  bake.cellSize = Value<float>(settings, "cellSize", bake.cellSize);
  bake.cellHeight = Value<float>(settings, "cellHeight", bake.cellHeight);
  bake.agentRadius = Value<float>(settings, "agentRadius", bake.agentRadius);
  bake.agentHeight = Value<float>(settings, "agentHeight", bake.agentHeight);
  bake.agentMaxClimb = Value<float>(settings, "agentMaxClimb", bake.agentMaxClimb);

  // Doors move: they are doorways of the mesh instead of walls in it.
  auto addDoor = [&](engine::GameObject* o, bool open, std::function<void(bool)>& hook) {
    filter.excludeObjects.push_back(o);
    // Taken before the push, the size is the index the new door is about to get. The hook copies
    // it, so the order of bake.doors must not change afterwards.
    int index = static_cast<int>(bake.doors.size());
    bake.doors.push_back(DoorVolume(*o, open));
    hook = [index](bool isOpen) {
      if (auto* w = engine::nav::NavWorld::current()) w->SetDoorOpen(index, isOpen);
    };
  };
  // The player's cell is his alone: no character plans through its doorway, whatever the door
  // does (lunch opens it for the player to walk out).
  auto* flow = scene.FindObjectOfType<game::FlowManager>();
  for (auto* d : scene.FindObjectsOfType<game::SlideDoor>()) {
    addDoor(d->gameObject(), d->isOpen, d->onMove);
    // This reads the entry addDoor has just appended, so nothing may be pushed between the two
    // lines.
    if (flow && d == flow->playerDoor) bake.doors.back().charactersNever = true;
  }
  // Hinged doors are shut when the day starts.
  for (auto* d : scene.FindObjectsOfType<game::HingeDoor>()) addDoor(d->gameObject(), false, d->onMove);
  for (auto* b : scene.FindObjectsOfType<game::MoveObj>()) filter.excludeObjects.push_back(b->gameObject());
  for (const char* name : {"Terrain", "SafetyFloor", "Outside"})
    if (auto* o = scene.Find(name)) filter.excludeObjects.push_back(o);

  // Collecting has to wait for the loops above, since an object excluded later would already be
  // baked in as an obstacle.
  auto geometry = engine::nav::CollectNavGeometry(scene, filter);
  bool ok = world->Bake(geometry.vertices, geometry.indices, bake);
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (ok)
    engine::log::Info("navigation: baked {} triangles of {} colliders, {} doors, {} polygons in {:.1f} ms",
                      geometry.triangleCount(), geometry.colliders, bake.doors.size(), world->mesh().polygonCount(), ms);
  else
    engine::log::Warn("navigation: nothing walkable was baked; the characters will stand where they are");
  return ok;
}

}  // namespace scenes
