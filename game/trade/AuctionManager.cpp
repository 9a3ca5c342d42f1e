/*
 * Runs the auction from stored text to payout. Init loads the lots once and ages them, SpawnList
 * builds a hidden row for each, and Layout places and shows the rows. A shown row reports its
 * ticks to UpdateItemTime and its end to DoneItem, which pays and calls Layout again, possibly
 * while Layout is still running. `itemsData` is the record and `items` only its display, so rows
 * can be thrown away and rebuilt at any time.
 */
#include "game/trade/AuctionManager.h"

#include "engine/core/EnumNames.h"
#include "engine/core/LinkTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "game/state/CurrencyManager.h"
#include "game/state/Param.h"
#include "game/trade/AuctionClock.h"
#include "game/underground/InventoryManager.h"

#include <algorithm>
#include <string>

UC_LINK_TARGET(game::AuctionManager)

namespace game {

void AuctionManager::Load() {
  // Set even when the key is absent, so an empty auction counts as loaded and Init does not read
  // the store again.
  loaded_ = true;
  itemsData = {};
  auto& prefs = engine::Prefs();
  if (!prefs.HasKey(Param::dataAuction)) return;
  std::string text = prefs.GetString(Param::dataAuction);
  AuctionRead read = ReadAuction(text);
  if (read.malformed) {
    // The text as it was, for whoever looks into it; the lots that could be read go on.
    engine::log::Error("dataAuction: {}; kept the text under '{}', {} lot(s) read", read.why, kUnreadableKey,
                       read.data.items.size());
    prefs.SetString(kUnreadableKey, text);
    // The lots that could be read return to the store with the next Save.
    prefs.DeleteKey(Param::dataAuction);
  }
  itemsData = std::move(read.data);
}

void AuctionManager::Init() {
  if (!loaded_) Load();
  int64_t now = NowAsTicks();
  for (auto& [key, lot] : itemsData.items) {
    // A lot with 600 seconds left, stamped 250 seconds ago, drops to 350. The new stamp below is
    // what lets Init run again, as OpenAndAdd followed by Open does, without taking those 250
    // seconds off twice.
    if (lot.time > 0) lot.time = static_cast<float>(std::max(lot.time - SecondsSince(lot.startTime), 0.0));
    lot.startTime = now;
  }
}

void AuctionManager::Open() {
  Init();
  // Comes before the check for an open panel, so lots added while it is shown get their rows too.
  SpawnList();
  if (!auctionPop || auctionPop->activeSelf()) return;
  auctionPop->SetActive(true);
  Layout();  // rows start counting as they are shown
  if (hud) hud->HideAds();
  if (setClock) setClock(0);
}

void AuctionManager::OpenAndAdd(std::vector<AuctionItemData> itemsDataNew) {
  Init();
  int64_t now = NowAsTicks();
  for (AuctionItemData& lot : itemsDataNew) {
    lot.startTime = now;
    // One past the highest key: with lots 0 and 3 the new lot is 4. Gaps are not refilled.
    int key = itemsData.items.empty() ? 0 : itemsData.items.rbegin()->first + 1;
    itemsData.items[key] = lot;
  }
  // Stores the new lots before Open, which can already pay out lots that have run out.
  Save();
  Open();
}

void AuctionManager::Close() {
  if (!auctionPop || !auctionPop->activeSelf()) return;
  auctionPop->SetActive(false);
  Save();
  if (hud) hud->UnHideAds();
  if (setClock) setClock(1);
}

void AuctionManager::ClearRows() {
  for (AuctionItem* row : items) {
    if (!row) continue;
    // An old row must not report into the new list while it waits for the end of the frame.
    row->onTimeChanged = {};
    row->onDone = {};
    row->gameObject()->SetActive(false);
    runtime().Destroy(row->gameObject());
  }
  items.clear();
}

void AuctionManager::SpawnList() {
  ClearRows();
  int sum = 0;
  for (const auto& [key, lot] : itemsData.items) {
    // The shown total covers only lots with an hour or less to go, while Pending sums them all. A
    // lot that gets no row still counts here.
    if (lot.time <= kHourSeconds) sum += lot.total;
    AuctionItem* row = itemTemplate && par ? itemTemplate(par) : nullptr;
    if (!row) {
      engine::log::Error("auction: no row template to show lot {}; it waits in the record", key);
      continue;
    }
    // Must be hidden before Init: enabling a row whose time is still 0 would complete it at once.
    row->gameObject()->SetActive(false);
    row->Init(lot.ore, lot.count, lot.price, lot.total, lot.time, key,
              [this](int i, float t) { UpdateItemTime(i, t); }, [this](int i) { DoneItem(i); });
    items.push_back(row);
  }
  if (totalText) totalText->text = "Total " + std::to_string(sum) + "$";
  if (emptyNote) emptyNote->SetActive(itemsData.items.empty());
  if (isOpen()) Layout();
}

// Showing a row with no time left ends it on the spot, and DoneItem calls back in here. That inner
// call only asks for another pass. With seven rows and six places, if the first ends, the second
// pass moves the others down one slot and shows the seventh.
void AuctionManager::Layout() {
  if (layingOut_) {
    relayout_ = true;
    return;
  }
  layingOut_ = true;
  do {
    relayout_ = false;
    // Done only between passes, since erasing shifts the indices the loop below uses.
    std::erase(items, nullptr);
    int slot = 0;
    // Rows are only ever nulled (never added) while this runs, so the indices hold.
    for (size_t i = 0; i < items.size(); ++i) {
      AuctionItem* row = items[i];
      if (!row) continue;
      if (auto* rect = row->gameObject()->GetComponent<engine::ui::RectWidget>()) {
        glm::vec2 size = rect->offsetMax - rect->offsetMin;
        // The offset is to the row's middle: slot 2 with a pitch of 56 and a height of 40 gives
        // 112 + 20 = 132.
        rect->SetBox({0.5f, 0.f}, {0.f, rowPitch * static_cast<float>(slot) + size.y * 0.5f}, size);
      }
      row->gameObject()->SetActive(slot < maxRows);  // may end the row at once, and null it
      ++slot;
    }
  } while (relayout_);
  layingOut_ = false;
}

void AuctionManager::UpdateItemTime(int index, float time) {
  auto it = itemsData.items.find(index);
  if (it == itemsData.items.end()) return;
  it->second.time = time;
  it->second.startTime = NowAsTicks();
}

void AuctionManager::DoneItem(int index) {
  auto it = itemsData.items.find(index);
  if (it == itemsData.items.end()) return;
  AuctionItemData lot = it->second;
  // Taken out before paying, so a repeated report for the same lot finds nothing and pays nothing.
  // The copy above is needed because erasing ends the iterator.
  itemsData.items.erase(it);
  if (currencyManager) currencyManager->AddMoney(lot.total);
  paidThisRun += lot.total;
  if (auto* bag = InventoryManager::Instance) bag->oresSold += lot.count;
  if (popText)
    popText->text = "Auction completed. " + std::string(engine::NameOf(lot.ore)) + "x" + std::to_string(lot.count) +
                    " for " + std::to_string(lot.total) + "$.";
  if (pop) {
    pop->Hide();  // a second payout in a row shows its own time in full
    pop->Pop();
  }
  engine::log::Info("auction: lot {} ({} x{}) paid {}", index, engine::NameOf(lot.ore), lot.count, lot.total);
  if (itemsData.items.empty()) {
    // Save skips an empty list, so without this the last stored lots would come back at the next
    // load.
    engine::Prefs().DeleteKey(Param::dataAuction);
    if (emptyNote) emptyNote->SetActive(true);
  }
  // Nulled, not erased, because Layout may be walking this vector by index.
  for (AuctionItem*& row : items)
    if (row && row->itemIndex == index) row = nullptr;
  Layout();
}

void AuctionManager::Save() {
  if (!loaded_ || itemsData.items.empty()) return;
  engine::Prefs().SetString(Param::dataAuction, WriteAuction(itemsData));
}

void AuctionManager::Skip() {
  if (analytics) analytics->LogEventName("SkipAuction");
  if (sound) sound->PlayButton();
}

int AuctionManager::Pending() const {
  int sum = 0;
  for (const auto& [key, lot] : itemsData.items) sum += lot.total;
  return sum;
}

// Computes without changing the lot: 600 seconds stamped 250 seconds ago gives 350. A lot that has
// run out gives 0, which keeps it apart from a missing one.
float AuctionManager::SecondsLeft(int index) const {
  auto it = itemsData.items.find(index);
  if (it == itemsData.items.end()) return -1;
  return static_cast<float>(std::max(it->second.time - SecondsSince(it->second.startTime), 0.0));
}

}  // namespace game
