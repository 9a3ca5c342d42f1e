#pragma once
// The bag-sell panel: the ores in the bag, kind by kind (count, the table's unit price, the row
// total), with two ways out. SELL takes the table's prices at once (the money, the bag
// emptied; the first sale ever also closes the panel and starts the upgrade hint, as the
// table's does). AUCTION puts every kind up as one lot at the auction's price (AuctionTerms:
// above the table's, paid when the lot's time runs out), takes those ores out of the bag and
// opens the auction panel on the new lots. `totalText` shows what selling now pays,
// `totalAuctionText` what the auction would pay and when its last lot would end.
//
// Lives on an object of its own; `sellUi` is the panel, modal while shown (Open stops the clock
// and hides the crosshair, Close undoes both). Rows come from the scene's template and are
// rebuilt at every Open and every change. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "game/trade/AuctionData.h"
#include "game/trade/AuctionTerms.h"
#include "game/trade/SellItem.h"

#include <functional>
#include <vector>

namespace game {

class AuctionManager;
class CurrencyManager;
class InventoryManager;

class SellUIManager : public engine::Component {
 public:
  engine::Transform* oreListParent = nullptr;  // scene
  engine::ui::Text* totalText = nullptr;       // scene
  engine::ui::Text* totalAuctionText = nullptr;// scene
  engine::GameObject* sellButton = nullptr;    // scene
  std::function<SellItem*(engine::Transform* par)> itemTemplate;  // scene: makes a hidden row
  engine::GameObject* toSell = nullptr;        // scene: shown while the bag holds ores
  engine::GameObject* emptySell = nullptr;     // scene: shown while it holds none
  int totalEarnings = 0;
  int totalAuction = 0;
  AuctionManager* auction = nullptr;           // scene
  engine::GameObject* sellUi = nullptr;        // scene: the panel
  AuctionTerms terms;                          // scene data
  float rowPitch = 48;
  std::vector<SellItem*> rows;

  engine::Link<CurrencyManager> currencyManager{this, "currencyManager"};
  engine::Link<InventoryManager> inventoryManager{this, "inventoryManager"};
  engine::Link<ISoundFx> sound{this, "sound"};
  engine::Link<IHudAds> hud{this, "hud"};
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};
  std::function<void(float multiplier)> setClock;

  void Open();
  void Close();
  bool isOpen() const { return sellUi && sellUi->activeInHierarchy(); }
  void UpdateSellPanel();
  void SellOres();
  // Every kind in the bag as one lot; nothing happens with an empty bag.
  void PutUpForAuction();
  // The lots PutUpForAuction would make of the bag as it is.
  std::vector<AuctionItemData> Lots() const;
};

}  // namespace game
