#include "game/underground/RandomObjectSpawner.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "game/state/Param.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::RandomObjectSpawner)

namespace game {

void RandomObjectSpawner::OnCreate() {
  Instance = this;
  spawnedObjects.clear();
  savedObjectsByLayer.clear();
}

void RandomObjectSpawner::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

size_t RandomObjectSpawner::liveCount() const {
  size_t n = 0;
  for (auto& [layer, list] : spawnedObjects) n += list.size();
  return n;
}

void RandomObjectSpawner::LoadRecord() {
  auto& prefs = engine::Prefs();
  if (!prefs.HasKey(Param::SpawnedObjects)) return;
  std::string text = prefs.GetString(Param::SpawnedObjects);
  SpawnRecordRead read = ReadSpawnRecord(text);
  if (read.malformed) {
    engine::log::Error("SpawnedObjects is not a record of spawned objects; kept it under '{}' and starting empty",
                       kUnreadableKey);
    prefs.SetString(kUnreadableKey, text);
    prefs.DeleteKey(Param::SpawnedObjects);
    prefs.Flush();
  }
  savedObjectsByLayer = std::move(read.layers);
}

void RandomObjectSpawner::Init() {
  minY2 = static_cast<int>(std::floor(minBounds2.y));
  maxY2 = static_cast<int>(std::floor(maxBounds2.y));
  minX2 = static_cast<int>(std::floor(minBounds2.x));
  maxX2 = static_cast<int>(std::floor(maxBounds2.x));
  minZ2 = static_cast<int>(std::floor(minBounds2.z));
  maxZ2 = static_cast<int>(std::floor(maxBounds2.z));
  lastY = 0;
  LoadRecord();
  lastArea = {0, 0};
  if (breaked && breaked->IsBroken()) {
    isSpawnInHole = true;
    StartRoutine(SpawnObjects(minY2));
  } else {
    isSpawnInHole = false;
    StartRoutine(SpawnObjectsInSections(minWall.x, maxWall.x, minWall.y, maxWall.y, minWall.z, maxWall.z, 5));
  }
}

ItemCollect* RandomObjectSpawner::Place(const ObjectSaveData& d, int layer) {
  ItemCollect* o = GetOreFromPool(static_cast<ObjectType>(d.prefabID), {d.x, d.y, d.z});
  if (!o) return nullptr;
  o->objId = d.objectId;
  o->layer = layer;
  return o;
}

engine::Routine RandomObjectSpawner::SpawnObjects(int y) {
  if (spawnedObjects.count(y)) co_return;
  activedLayers.push_back(y);
  spawnedObjects[y];
  if (auto rec = savedObjectsByLayer.find(y); rec != savedObjectsByLayer.end()) {
    for (auto& [id, d] : rec->second)
      if (ItemCollect* o = Place(d, y)) spawnedObjects[y].push_back(o);
    co_return;
  }
  savedObjectsByLayer[y];
  if (objectsToSpawn.empty()) co_return;
  size_t i = std::min<size_t>(static_cast<size_t>(std::abs(y / cubeSize)), objectsToSpawn.size() - 1);
  const DataLevel level = objectsToSpawn[i];  // a copy: the table may be edited while this runs
  auto& rnd = runtime().random;
  for (int x = minX2; x <= maxX2; x += cubeSize) {
    for (int z = minZ2; z <= maxZ2; z += cubeSize) {
      for (const ObjectSpawnData& entry : level.objects) {
        for (int n = 0; n < entry.countPerLayer; ++n) {
          float px = rnd.Range(x + 0.01f, x + cubeSize - 0.01f);
          float py = rnd.Range(y - cubeSize + 0.01f, y - 0.01f);
          float pz = rnd.Range(z + 0.01f, z + cubeSize - 0.01f);
          glm::vec3 pos{px, py - offsetGround, pz};
          ItemCollect* o = GetOreFromPool(entry.type, pos);
          if (o) {
            o->objId = ++globalIndex;
            o->layer = y;
            spawnedObjects[y].push_back(o);
            savedObjectsByLayer[y][globalIndex] = {globalIndex, static_cast<int>(entry.type), pos.x, pos.y, pos.z};
          }
          co_await engine::NextFrame{};
        }
      }
    }
  }
}

engine::Routine RandomObjectSpawner::SpawnObjectsInSections(float minX, float maxX, float minY, float maxY, float minZ,
                                                            float maxZ, int numberOfSections) {
  if (spawnedObjects.count(-1)) co_return;
  spawnedObjects[-1];
  if (auto rec = savedObjectsByLayer.find(-1); rec != savedObjectsByLayer.end()) {
    for (auto& [id, d] : rec->second)
      if (ItemCollect* o = Place(d, -1)) {
        o->gameObject()->SetActive(true);
        spawnedObjects[-1].push_back(o);
      }
    co_return;
  }
  savedObjectsByLayer[-1];
  float len = (maxX - minX) / static_cast<float>(numberOfSections);
  const DataLevel level = objectSpawnInWall;
  auto& rnd = runtime().random;
  for (int s = 0; s < numberOfSections; ++s) {
    float from = minX + len * static_cast<float>(s);
    for (const ObjectSpawnData& entry : level.objects) {
      for (int n = 0; n < entry.countPerLayer; ++n) {
        float px = rnd.Range(from, from + len);
        float py = rnd.Range(minY, maxY);
        float pz = rnd.Range(minZ, maxZ);
        ItemCollect* o = GetOreFromPool(entry.type, {px, py, pz});
        if (o) {
          o->layer = -1;
          o->objId = ++globalIndex;
          o->gameObject()->SetActive(true);
          spawnedObjects[-1].push_back(o);
          savedObjectsByLayer[-1][globalIndex] = {globalIndex, static_cast<int>(entry.type), px, py, pz};
        }
        co_await engine::NextFrame{};
      }
    }
  }
}

void RandomObjectSpawner::Update() {
  if (!isSpawnInHole || !player) return;
  glm::vec3 p = player->position();
  std::pair<int, int> area{
      static_cast<int>(std::floor(std::clamp(p.x, float(minX2), float(maxX2)) / cubeSize)),
      static_cast<int>(std::floor(std::clamp(p.z, float(minZ2), float(maxZ2)) / cubeSize))};
  if (area != lastArea) {
    lastArea = area;
    StartRoutine(VisibilityPass());
  }
  float h = p.y;
  auto listed = [&](int y) { return std::find(activedLayers.begin(), activedLayers.end(), y) != activedLayers.end(); };
  if (h < lastY && h > maxY2) {
    lastY -= cubeSize;
    if (listed(lastY)) return;
    StartRoutine(SpawnObjects(lastY));
    std::erase_if(activedLayers, [&](int y) { return y > lastY + 2 * cubeSize; });
  } else if (h > lastY && h < minY2) {
    lastY += cubeSize;
    if (listed(lastY)) return;
    activedLayers.push_back(lastY);
    std::erase_if(activedLayers, [&](int y) { return y < lastY - 2 * cubeSize; });
  } else {
    return;
  }
  StartRoutine(VisibilityPass());
}

engine::Routine RandomObjectSpawner::VisibilityPass() {
  // The list may change between frames: read its length at every step.
  for (size_t i = 0; i < activedLayers.size(); ++i) {
    auto it = spawnedObjects.find(activedLayers[i]);
    if (it == spawnedObjects.end()) continue;
    glm::vec3 cam = _cam ? _cam->position() : glm::vec3(0.f);
    float limit2 = checkDis * checkDis;
    for (ItemCollect* o : it->second) {
      glm::vec3 d = o->transform()->position() - cam;
      o->gameObject()->SetActive(glm::dot(d, d) <= limit2);
    }
    co_await engine::NextFrame{};
  }
}

ItemCollect* RandomObjectSpawner::GetOreFromPool(ObjectType type, glm::vec3 position, engine::Transform* parOther) {
  auto& queue = objectPools[type];
  if (!queue.empty()) {
    ItemCollect* o = queue.front();
    queue.pop_front();
    o->transform()->SetPosition(position);
    o->gameObject()->SetActive(true);
    o->OnSpawn();
    return o;
  }
  if (!oreTemplates) {
    engine::log::Warn("spawner has no ore templates; nothing spawned");
    return nullptr;
  }
  ItemCollect* o = oreTemplates(type, position, parOther ? parOther : par);
  if (!o) return nullptr;
  o->oreType = type;
  o->OnSpawn();
  return o;
}

void RandomObjectSpawner::ReturnOreToPool(ItemCollect* obj) {
  if (!obj) return;
  obj->gameObject()->SetActive(false);
  objectPools[obj->oreType].push_back(obj);
}

void RandomObjectSpawner::RemoveObject(ItemCollect* g) {
  if (!g) return;
  ReturnOreToPool(g);
  if (auto it = spawnedObjects.find(g->layer); it != spawnedObjects.end()) std::erase(it->second, g);
  if (auto it = savedObjectsByLayer.find(g->layer); it != savedObjectsByLayer.end()) it->second.erase(g->objId);
}

void RandomObjectSpawner::SaveObjects() {
  engine::Prefs().SetString(Param::SpawnedObjects, WriteSpawnRecord(savedObjectsByLayer));
  engine::Prefs().Flush();
}

void RandomObjectSpawner::ClearSavedObjects() {
  engine::Prefs().DeleteKey(Param::SpawnedObjects);
  engine::Prefs().Flush();
}

void RandomObjectSpawner::CallReset() {
  // A layer still filling would go on writing into the lists cleared below.
  StopAllRoutines();
  for (auto& [layer, list] : spawnedObjects)
    for (ItemCollect* o : list) ReturnOreToPool(o);
  spawnedObjects.clear();
  savedObjectsByLayer.clear();
  ClearSavedObjects();
  Init();
}

}  // namespace game
