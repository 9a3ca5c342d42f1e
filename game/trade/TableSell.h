#pragma once
// The selling table in the player's cell. Ores from the bag are laid on it one at a time and
// stay there across restarts ("table" + kind counts); the guard buys everything on it for the
// sum of the unit prices. The table never makes or destroys ore objects: it borrows them from
// the spawner's pools and hands them back. Each ore has a place of its own: the placement box
// is cut into slots of `slot` (large enough for the largest ore) filled row by row, and a full
// layer of slots is topped by the next, each ore lying on the one under it, so no two ores
// ever share room.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/Links.h"
#include "game/state/Types.h"
#include "game/prison/Interactable.h"
#include "game/underground/ItemCollect.h"

#include <map>
#include <vector>

namespace game {

class TableSell : public Interactable, public ISaleOffer {
 public:
  std::map<ObjectType, int> objsOnTable;
  std::vector<ItemCollect*> objs;
  glm::vec3 maxPos{0.f};  // corners of the placement box; minPos.y is the laying height
  glm::vec3 minPos{0.f};
  glm::vec3 slot{0.18f, 0.17f, 0.12f};  // room of one ore: width, height (if unknown), depth

  // Links (see game/Links.h).
  engine::Link<ISoundFx> sound{this, "sound"};
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};

  TableSell() {
    timeHold = 1;
    useLabel = "PUT";
  }
  void Init() override;
  void GetTable();
  void ReSpawn();
  void Interact() override;
  void SaveTable();
  int GetPrice() const;
  std::vector<SaleLine> Offer() const override;
  // The name a player reads for an ore kind.
  static const char* OreLabel(ObjectType kind);
  void Sell(engine::Transform* posMove);
  void ClearTable();
  void ClearOnDie();

 private:
  // Where the ore laid as the `index`-th (from 0) lies.
  glm::vec3 SlotPoint(size_t index) const;
  // How much room an ore takes upward (its model's top), `slot.y` when it has no model.
  float Height(const ItemCollect* o) const;
};

}  // namespace game
