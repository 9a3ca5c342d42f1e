/*
 * Shows what the bag would bring and carries out either sale. Lots reads the bag afresh and feeds
 * both the panel and the auction, so the two agree on counts and prices. UpdateSellPanel turns
 * those lots into rows and caches the totals; SellOres pays the cached totalEarnings, so the panel
 * has to be refreshed after the bag changes and before a sale.
 */
#include "game/trade/SellUIManager.h"

#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "game/missions/TutControl.h"
#include "game/state/CurrencyManager.h"
#include "game/trade/AuctionItem.h"
#include "game/trade/AuctionManager.h"
#include "game/underground/InventoryManager.h"

#include <algorithm>
#include <string>

namespace game {

std::vector<AuctionItemData> SellUIManager::Lots() const {
  std::vector<AuctionItemData> lots;
  const InventoryManager* bag = inventoryManager.get();
  if (!bag) return lots;
  for (size_t i = 0; i < engine::EnumCount<ObjectType>(); ++i) {
    auto kind = static_cast<ObjectType>(i);
    int n = bag->GetOreCount(kind);
    if (n <= 0) continue;
    int unit = terms.UnitPrice(kind);
    // Three ores asked at 8 each make one lot with a total of 24.
    lots.emplace_back(kind, n, unit, n * unit, terms.LotSeconds(kind));
  }
  return lots;
}

void SellUIManager::Open() {
  // Returning when the panel is already up keeps the HUD and clock calls here paired one to one
  // with those in Close.
  if (!sellUi || sellUi->activeSelf()) return;
  sellUi->SetActive(true);
  UpdateSellPanel();
  if (hud) hud->HideAds();
  if (setClock) setClock(0);
}

void SellUIManager::Close() {
  if (!sellUi || !sellUi->activeSelf()) return;
  sellUi->SetActive(false);
  if (hud) hud->UnHideAds();
  if (setClock) setClock(1);
}

void SellUIManager::UpdateSellPanel() {
  for (SellItem* row : rows) {
    row->gameObject()->SetActive(false);
    runtime().Destroy(row->gameObject());
  }
  rows.clear();
  totalEarnings = 0;
  totalAuction = 0;
  float longest = 0;
  for (const AuctionItemData& lot : Lots()) {
    // Throws for a kind without a table price, so each kind the bag can hold needs an entry.
    int table = InventoryManager::orePrices.at(lot.ore);
    totalEarnings += lot.count * table;
    totalAuction += lot.total;
    longest = std::max(longest, lot.time);
    SellItem* row = itemTemplate && oreListParent ? itemTemplate(oreListParent) : nullptr;
    if (!row) {
      engine::log::Error("bag-sell panel: no row template; the {} row is not shown", engine::NameOf(lot.ore));
      // The lot is already in both totals, so the sums stay right even though its row is missing.
      continue;
    }
    row->Init(lot.ore, lot.count, table, lot.count * table);
    if (auto* rect = row->gameObject()->GetComponent<engine::ui::RectWidget>()) {
      glm::vec2 size = rect->offsetMax - rect->offsetMin;
      // The row is not in the list yet, so the first gets offset 0: with a pitch of 48 and a
      // height of 40, centres lie at 20, 68 and 116.
      rect->SetBox({0.5f, 0.f}, {0.f, rowPitch * static_cast<float>(rows.size()) + size.y * 0.5f}, size);
    }
    row->gameObject()->SetActive(true);
    rows.push_back(row);
  }
  bool any = !rows.empty() || totalEarnings > 0;
  if (toSell) toSell->SetActive(any);
  if (emptySell) emptySell->SetActive(!any);
  if (totalText) totalText->text = "Sell now: " + std::to_string(totalEarnings) + "$";
  if (totalAuctionText)
    totalAuctionText->text = "At auction: " + std::to_string(totalAuction) + "$ in " + AuctionItem::Countdown(longest);
}

void SellUIManager::SellOres() {
  if (totalEarnings <= 0) return;
  if (analytics) analytics->LogEventName("Sell");
  if (sound) sound->PlayButton();
  if (currencyManager) currencyManager->AddMoney(totalEarnings);
  if (inventoryManager) {
    // Read before the bag is cleared, which would lose the count.
    inventoryManager->oresSold += inventoryManager->currentCount;
    inventoryManager->ClearInventory();
  }
  // Rereading the emptied bag brings totalEarnings down to 0, so a second press returns at the
  // top.
  UpdateSellPanel();
  auto& prefs = engine::Prefs();
  if (prefs.HasKey(TutControl::kFirstSell)) return;
  Close();
  if (auto* tut = TutControl::Instance) tut->StartTutUpgrade();
  prefs.SetInt(TutControl::kFirstSell, 1);
}

void SellUIManager::PutUpForAuction() {
  // Taken before any ore is removed, because the counts come from the bag itself.
  std::vector<AuctionItemData> lots = Lots();
  if (lots.empty()) return;
  if (!auction) {
    engine::log::Error("bag-sell panel: no auction in the scene; the ores stay in the bag");
    return;
  }
  if (sound) sound->PlayButton();
  if (InventoryManager* bag = inventoryManager.get()) {
    for (const AuctionItemData& lot : lots) {
      bag->RemoveOre(lot.ore, lot.count);
      std::erase(bag->collection, lot.ore);
    }
  }
  // Close restarts the clock, so it runs before the auction panel opens and not after.
  Close();
  auction->OpenAndAdd(std::move(lots));
}

}  // namespace game
