#pragma once
// Fills the underground with ores and keeps them cheap to run. While the cell's wall stands,
// ores are scattered in the wall section (layer key -1); once it is broken, the ground below is
// cut into layers of `cubeSize` and a layer is spawned, cell by cell, one object per frame, when
// the player first descends to it. Objects come from per-kind pools that grow on demand and are
// never trimmed; only objects within `checkDis` of the camera, in the layers near the player,
// are switched on. What was spawned is kept in a record saved under "SpawnedObjects" so a
// restart puts the same objects in the same places. One per gameplay scene.
//
// Layer keys: the wall section is -1 (what stored records have always meant by it); a depth
// layer is keyed by its top height, a multiple of `cubeSize` (0, -2, -4, ...), so no depth
// layer ever shares the wall's key. Nothing rests in mid-air: once the wall is gone its ores
// lie on the crawl space's floor, and after every edit of the ground an ore whose support was
// dug away drops onto the ground below it (`ground`, the digging kit).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Link.h"
#include "game/state/Types.h"
#include "game/underground/ItemCollect.h"
#include "game/underground/SpawnRecord.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace engine::terrainkit {
class TerrainKit;
}

namespace game {

struct ObjectSpawnData {
  ObjectType type = ObjectType::duck;
  int countPerLayer = 0;
};
struct DataLevel {
  std::vector<ObjectSpawnData> objects;
};

// Whether the wall that closes the hole under the cell is broken.
class IBreakableState {
 public:
  virtual ~IBreakableState() = default;
  virtual bool IsBroken() const = 0;
};

class RandomObjectSpawner : public engine::Component {
 public:
  static inline RandomObjectSpawner* Instance = nullptr;
  // Where malformed record text is kept, so a bad document never silently costs the player
  // their world. Our own key: it cannot collide with the game's.
  static constexpr const char* kUnreadableKey = "uc.SpawnedObjects.unreadable";
  static constexpr int kWallLayer = -1;

  engine::Transform* _cam = nullptr;  // scene
  float offsetGround = 0.1f;
  float checkDis = 7.5f;
  // Makes a new ore of a kind (the templates): returns its object, with an ItemCollect.
  std::function<ItemCollect*(ObjectType, glm::vec3 position, engine::Transform* parent)> oreTemplates;
  std::vector<DataLevel> objectsToSpawn;  // per depth; the last serves every deeper layer
  DataLevel objectSpawnInWall;
  glm::vec3 minBounds2{0.f}, maxBounds2{0.f};  // top and bottom corners of the volume
  engine::Transform* par = nullptr;     // parent of new objects
  engine::Transform* player = nullptr;  // scene
  std::map<int, std::vector<ItemCollect*>> spawnedObjects;
  SpawnRecordMap savedObjectsByLayer;  // changed by the spawner only: see recordVersion_
  int globalIndex = 0;
  int minY2 = 0, maxY2 = 0, minX2 = 0, maxX2 = 0, minZ2 = 0, maxZ2 = 0;
  int cubeSize = 2;
  std::vector<int> activedLayers;
  int lastY = 0;
  std::pair<int, int> lastArea{0, 0};
  std::map<ObjectType, std::deque<ItemCollect*>> objectPools;
  IBreakableState* breaked = nullptr;   // scene
  glm::vec3 maxWall{0.f}, minWall{0.f};  // corners of the wall section
  bool isSpawnInHole = false;
  // Where the wall's ores land when it breaks: along the two sides (x) of the crawl space's
  // floor, spread over its length (z).
  glm::vec2 crawlMin{0.f}, crawlMax{0.f};
  float settleRadius = 10.f;  // ores this near the player are looked at after an edit
  engine::Link<engine::terrainkit::TerrainKit> ground{this, "ground", engine::LinkNeed::Optional};

  void OnCreate() override;
  void Start() override { Init(); }
  void Update() override;
  void OnDestroy() override;

  void Init();
  ItemCollect* GetOreFromPool(ObjectType type, glm::vec3 position, engine::Transform* parOther = nullptr);
  void ReturnOreToPool(ItemCollect* obj);
  void RemoveObject(ItemCollect* g);
  void SaveObjects();
  void ClearSavedObjects();
  void CallReset();

  size_t liveCount() const;
  // The key of the first depth layer (the one holding the top of the volume).
  int FirstLayerKey() const;

 private:
  engine::Routine SpawnObjects(int y);
  engine::Routine SpawnObjectsInSections(float minX, float maxX, float minY, float maxY, float minZ, float maxZ,
                                         int numberOfSections);
  engine::Routine VisibilityPass();
  // Takes the layers `far` picks out of `activedLayers`, their objects switched off.
  void LeaveLayers(const std::function<bool(int)>& far);
  void LoadRecord();
  // Grows at every change of savedObjectsByLayer; SaveObjects writes only when it moved.
  uint64_t recordVersion_ = 1;
  struct Written {
    uint64_t version = 0;  // 0: nothing written yet
    std::set<int> filling;
  } written_;
  ItemCollect* Place(const ObjectSaveData& d, int layer);
  // Lays the wall's ores on the crawl space's floor (the wall is gone).
  void DropWallOres(float delay);
  // Drops every ore near the player whose support is gone onto the ground below it.
  void SettleNearPlayer();
  // Moves a live ore to `to` (falling over a moment) and keeps the record in step.
  void Fall(ItemCollect* o, glm::vec3 to, float delay);
  uint64_t groundEdits_ = 0;
  std::set<int> filling_;  // layers whose spawn routine has not finished
};

}  // namespace game
