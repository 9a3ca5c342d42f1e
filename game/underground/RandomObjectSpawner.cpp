#include "game/underground/RandomObjectSpawner.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "engine/terrainkit/TerrainKit.h"
#include "engine/tween/TweenSystem.h"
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
  ++recordVersion_;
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
  ++recordVersion_;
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
    // The wall's ores outlive the wall: live when it broke just now (they fall as it bursts),
    // else kept in the record from before.
    bool justBroken = spawnedObjects.count(kWallLayer) > 0;
    if (!justBroken)
      if (auto rec = savedObjectsByLayer.find(kWallLayer); rec != savedObjectsByLayer.end()) {
        auto& list = spawnedObjects[kWallLayer];
        for (auto& [id, d] : rec->second)
          if (ItemCollect* o = Place(d, kWallLayer)) list.push_back(o);
      }
    DropWallOres(justBroken ? 0.5f : 0.f);
    StartRoutine(SpawnObjects(FirstLayerKey()));
  } else {
    isSpawnInHole = false;
    StartRoutine(SpawnObjectsInSections(minWall.x, maxWall.x, minWall.y, maxWall.y, minWall.z, maxWall.z, 5));
  }
}

int RandomObjectSpawner::FirstLayerKey() const {
  // The top of the cubeSize-aligned layer that holds minY2 (ceiling of the division).
  int q = minY2 / cubeSize;
  if (minY2 % cubeSize != 0 && minY2 > 0) ++q;
  return q * cubeSize;
}

ItemCollect* RandomObjectSpawner::Place(const ObjectSaveData& d, int layer) {
  ItemCollect* o = GetOreFromPool(static_cast<ObjectType>(d.prefabID), {d.x, d.y, d.z});
  if (!o) return nullptr;
  o->objId = d.objectId;
  o->layer = layer;
  return o;
}

engine::Routine RandomObjectSpawner::SpawnObjects(int y) {
  if (spawnedObjects.count(y)) {
    // A layer reached again takes part in the visibility passes again: left out, its objects
    // would stay as the last pass before it left the list set them, off beside the player.
    if (std::find(activedLayers.begin(), activedLayers.end(), y) == activedLayers.end()) activedLayers.push_back(y);
    co_return;
  }
  activedLayers.push_back(y);
  spawnedObjects[y];
  if (auto rec = savedObjectsByLayer.find(y); rec != savedObjectsByLayer.end()) {
    for (auto& [id, d] : rec->second)
      if (ItemCollect* o = Place(d, y)) spawnedObjects[y].push_back(o);
    co_return;
  }
  savedObjectsByLayer[y];
  ++recordVersion_;
  if (objectsToSpawn.empty()) co_return;
  filling_.insert(y);
  size_t i = std::min<size_t>(static_cast<size_t>(std::abs(y / cubeSize)), objectsToSpawn.size() - 1);
  const DataLevel level = objectsToSpawn[i];  // a copy: the table may be edited while this runs
  // Nothing above the volume's top: the first layer may reach above it, into the floors.
  const float top = std::min(static_cast<float>(y), minBounds2.y);
  auto& rnd = runtime().random;
  for (int x = minX2; x <= maxX2; x += cubeSize) {
    for (int z = minZ2; z <= maxZ2; z += cubeSize) {
      for (const ObjectSpawnData& entry : level.objects) {
        for (int n = 0; n < entry.countPerLayer; ++n) {
          float px = rnd.Range(x + 0.01f, x + cubeSize - 0.01f);
          float py = rnd.Range(y - cubeSize + 0.01f, top - 0.01f);
          float pz = rnd.Range(z + 0.01f, z + cubeSize - 0.01f);
          glm::vec3 pos{px, py - offsetGround, pz};
          ItemCollect* o = GetOreFromPool(entry.type, pos);
          if (o) {
            o->objId = ++globalIndex;
            o->layer = y;
            spawnedObjects[y].push_back(o);
            savedObjectsByLayer[y][globalIndex] = {globalIndex, static_cast<int>(entry.type), pos.x, pos.y, pos.z};
            ++recordVersion_;
          }
          co_await engine::NextFrame{};
        }
      }
    }
  }
  filling_.erase(y);
}

engine::Routine RandomObjectSpawner::SpawnObjectsInSections(float minX, float maxX, float minY, float maxY, float minZ,
                                                            float maxZ, int numberOfSections) {
  if (spawnedObjects.count(kWallLayer)) co_return;
  spawnedObjects[kWallLayer];
  if (auto rec = savedObjectsByLayer.find(kWallLayer); rec != savedObjectsByLayer.end()) {
    for (auto& [id, d] : rec->second)
      if (ItemCollect* o = Place(d, kWallLayer)) {
        o->gameObject()->SetActive(true);
        spawnedObjects[kWallLayer].push_back(o);
      }
    co_return;
  }
  savedObjectsByLayer[kWallLayer];
  ++recordVersion_;
  filling_.insert(kWallLayer);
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
          o->layer = kWallLayer;
          o->objId = ++globalIndex;
          o->gameObject()->SetActive(true);
          spawnedObjects[kWallLayer].push_back(o);
          savedObjectsByLayer[kWallLayer][globalIndex] = {globalIndex, static_cast<int>(entry.type), px, py, pz};
          ++recordVersion_;
        }
        co_await engine::NextFrame{};
      }
    }
  }
  filling_.erase(kWallLayer);
}

void RandomObjectSpawner::Update() {
  if (!isSpawnInHole || !player) return;
  if (ground && ground->editCount() != groundEdits_) {
    groundEdits_ = ground->editCount();
    SettleNearPlayer();
  }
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
    LeaveLayers([&](int y) { return y > lastY + 2 * cubeSize; });
  } else if (h > lastY && h < minY2) {
    lastY += cubeSize;
    if (listed(lastY)) return;
    activedLayers.push_back(lastY);
    LeaveLayers([&](int y) { return y < lastY - 2 * cubeSize; });
  } else {
    return;
  }
  StartRoutine(VisibilityPass());
}

void RandomObjectSpawner::LeaveLayers(const std::function<bool(int)>& far) {
  // Switched off as they leave the list: no later pass looks at them, and left on they would
  // keep every collider of every layer once passed through in the physics world.
  for (int y : activedLayers) {
    if (!far(y)) continue;
    if (auto it = spawnedObjects.find(y); it != spawnedObjects.end())
      for (ItemCollect* o : it->second) o->gameObject()->SetActive(false);
  }
  std::erase_if(activedLayers, far);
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

void RandomObjectSpawner::DropWallOres(float delay) {
  auto it = spawnedObjects.find(kWallLayer);
  if (it == spawnedObjects.end()) return;
  if (!ground) {
    engine::log::Warn("spawner: no ground to lay the wall's ores on; they stay where the wall was");
    return;
  }
  const float span = maxWall.z - minWall.z;
  for (ItemCollect* o : it->second) {
    glm::vec3 p = o->transform()->position();
    // Along the crawl space's sides, the side of the wall they were in: its middle stays clear
    // for the crosshair of whoever digs there. Spread along it as they were through the wall's
    // depth; ores already lying there (an earlier break, restored) keep their place.
    glm::vec3 to{p.x < (minWall.x + maxWall.x) * 0.5f ? crawlMin.x : crawlMax.x, p.y, p.z};
    if (p.z < crawlMin.y || p.z > crawlMax.y) {
      float t = span > 0 ? std::clamp((p.z - minWall.z) / span, 0.f, 1.f) : 0.5f;
      to.z = crawlMin.y + t * (crawlMax.y - crawlMin.y);
    }
    glm::vec3 from{to.x, std::max(p.y, maxWall.y) + 0.5f, to.z};
    if (auto hit = ground->field().Raycast(from, {0, -1, 0}, from.y - ground->field().Settings().origin.y))
      to.y = hit->point.y;
    Fall(o, to, delay);
  }
}

void RandomObjectSpawner::SettleNearPlayer() {
  const engine::terrain::TerrainField& field = ground->field();
  const glm::vec3 c = player->position();
  const float r2 = settleRadius * settleRadius, bottom = field.Settings().origin.y;
  auto settle = [&](int key) {
    auto it = spawnedObjects.find(key);
    if (it == spawnedObjects.end()) return;
    for (ItemCollect* o : it->second) {
      glm::vec3 p = o->transform()->position();
      glm::vec3 d = p - c;
      if (glm::dot(d, d) > r2 || !o->colliderEnabled()) continue;
      if (field.DistanceAt(p) <= 0.05f) continue;  // in the ground, or lying on it
      if (auto hit = field.Raycast(p, {0, -1, 0}, p.y - bottom)) Fall(o, {p.x, hit->point.y, p.z}, 0.f);
    }
  };
  for (int key : activedLayers) settle(key);
  settle(kWallLayer);
}

void RandomObjectSpawner::Fall(ItemCollect* o, glm::vec3 to, float delay) {
  engine::Transform* t = o->transform();
  glm::vec3 from = t->position();
  if (glm::distance(from, to) < 1e-3f) return;
  if (auto rec = savedObjectsByLayer.find(o->layer); rec != savedObjectsByLayer.end())
    if (auto e = rec->second.find(o->objId); e != rec->second.end()) {
      e->second.x = to.x, e->second.y = to.y, e->second.z = to.z;
      ++recordVersion_;
    }
  // The time a dropped thing takes to fall that far, within reason.
  float seconds = std::clamp(std::sqrt(2.f * std::max(from.y - to.y, 0.f) / 9.81f), 0.15f, 0.6f);
  // Only while it still lies here: collected, laid on the table or spawned elsewhere, it is
  // no longer this fall's to move.
  const int layer = o->layer, id = o->objId;
  engine::tween::Tweens()
      .To([t] { return t->position(); },
          [o, t, layer, id](glm::vec3 v) {
            if (o->layer == layer && o->objId == id && o->colliderEnabled()) t->SetPosition(v);
          },
          to, seconds)
      .SetDelay(delay)
      .SetEase(engine::tween::Ease::InQuad)
      .SetOwner(o->gameObject()->id());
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
  if (auto it = savedObjectsByLayer.find(g->layer); it != savedObjectsByLayer.end() && it->second.erase(g->objId))
    ++recordVersion_;
}

void RandomObjectSpawner::SaveObjects() {
  // A record holds only layers whose spawn is over: the next start takes a recorded layer as
  // whole, so a layer cut short by a quit would stay short forever (a quit in the first frames
  // of a new game left the wall with one ore). Left out, it is spawned anew at the next start.
  // The game checkpoints every few seconds and a deep dig records thousands of objects: the text
  // is made again only when the record or the layers left out changed since it was last
  // written, or the stored copy went.
  if (written_.version != recordVersion_ || written_.filling != filling_ || !engine::Prefs().HasKey(Param::SpawnedObjects)) {
    if (filling_.empty()) {
      engine::Prefs().SetString(Param::SpawnedObjects, WriteSpawnRecord(savedObjectsByLayer));
    } else {
      SpawnRecordMap whole = savedObjectsByLayer;
      for (int y : filling_) whole.erase(y);
      engine::Prefs().SetString(Param::SpawnedObjects, WriteSpawnRecord(whole));
    }
    written_ = {recordVersion_, filling_};
  }
  engine::Prefs().Flush();
}

void RandomObjectSpawner::ClearSavedObjects() {
  written_ = {};
  engine::Prefs().DeleteKey(Param::SpawnedObjects);
  engine::Prefs().Flush();
}

void RandomObjectSpawner::CallReset() {
  // A layer still filling would go on writing into the lists cleared below.
  StopAllRoutines();
  filling_.clear();
  for (auto& [layer, list] : spawnedObjects)
    for (ItemCollect* o : list) ReturnOreToPool(o);
  spawnedObjects.clear();
  savedObjectsByLayer.clear();
  ++recordVersion_;
  ClearSavedObjects();
  Init();
}

}  // namespace game
