#pragma once
// The real cell block for the navigation tests and benchmark: built from its data with its
// static colliders, in a runtime with a physics world, the way the gameplay scene does it;
// its geometry collected without the doors, and a door volume for each doorway.
#include "engine/core/Runtime.h"
#include "engine/nav/NavSceneGeometry.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"

#include <vector>

namespace navtest {

// Indices into CellBlockDoors().
enum CellBlockDoor { kPlayerCellDoor, kCell1Door, kCell2Door, kCell3Door, kCell4Door, kBlockDoor, kKitchenDoor };

inline const char* const kCellBlockDoorObjects[] = {
    "PlayerCell/Door",    "CellRow/Cell1/Door", "CellRow/Cell2/Door",  "CellRow/Cell3/Door",
    "CellRow/Cell4/Door", "Doors/CellBlockDoor", "Doors/KitchenDoor",
};

// Each cell front (x0 .. x0 + 3 along z = 0) has its doorway between the end of the bars
// (x0 + 1.85) and the side wall (x0 + 2.9); the cell-block doorway is in the wall at x = 15
// over z -2.2 .. -0.8, the kitchen's in the wall at z = 9.1 over x 24.3 .. 25.7. Each box
// reaches 0.5 m to either side of its wall, past the agent radius.
inline std::vector<engine::nav::NavDoorVolume> CellBlockDoors(bool cellsOpen = true) {
  std::vector<engine::nav::NavDoorVolume> doors;
  for (int cell = 0; cell < 5; ++cell) {
    float x0 = 3.f * static_cast<float>(cell);
    doors.push_back({{x0 + 1.8f, -0.5f, -0.5f}, {x0 + 2.95f, 1.f, 0.5f}, cellsOpen});
  }
  doors.push_back({{14.5f, -0.5f, -2.3f}, {15.5f, 1.f, -0.7f}, true});
  doors.push_back({{24.2f, -0.5f, 8.6f}, {25.8f, 1.f, 9.6f}, true});
  return doors;
}

class CellBlockScene {
 public:
  CellBlockScene();  // in CellBlockNav.cpp, which keeps the JSON out of every includer
  ~CellBlockScene() {
    rt.Shutdown();
    rt.RemoveSystem(&physics);
    engine::RenderSettings::skybox = nullptr;  // it belonged to the scene
  }
  engine::Scene& scene() { return *rt.activeScene(); }

  // The doors move, so they stay out of the bake; the ground outside the walls is out of every
  // walk, and at 0.1 m cells its 120 x 60 m would cost ten times the bake of the building.
  engine::nav::NavGeometryFilter WithoutDoors(bool withOutside = false) {
    engine::nav::NavGeometryFilter f;
    for (const char* name : kCellBlockDoorObjects) f.excludeObjects.push_back(scene().Find(name));
    if (!withOutside) f.excludeObjects.push_back(scene().Find("Outside"));
    return f;
  }
  engine::nav::NavGeometry Geometry(std::vector<const char*> alsoExclude = {}) {
    auto f = WithoutDoors();
    for (const char* name : alsoExclude) f.excludeObjects.push_back(scene().Find(name));
    return engine::nav::CollectNavGeometry(scene(), f);
  }
  // 0.1 m cells: a cell doorway is 1.05 m clear, which leaves an agent of radius 0.4 a lane of
  // two cells at that size and none at 0.2 m. A climb of 0.3 m keeps agents off the canteen
  // benches (0.475 m, which 0.4 m reaches once the floor rounds up a cell).
  static engine::nav::NavBakeSettings Settings(bool cellsOpen = true) {
    engine::nav::NavBakeSettings s;
    s.cellSize = 0.1f;
    s.agentMaxClimb = 0.3f;
    s.doors = CellBlockDoors(cellsOpen);
    return s;
  }

  engine::Runtime rt{1};
  engine::physics::PhysicsWorld physics;
};

}  // namespace navtest
