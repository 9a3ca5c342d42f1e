#pragma once
// The auction: lots of ores sold for a fixed total once their countdown ends. The lots live in
// one JSON document under "dataAuction" (AuctionData.h) and run down on the wall clock
// (AuctionClock.h): each load takes the time since a lot's stamp off its remaining time. A lot
// pays out only while the panel is shown, when its row's countdown ends (a lot that ran out
// while the panel was closed pays the moment the panel opens): the money, a popup, and the lot
// is gone; the key goes with the last lot.
//
// Each stored tick moves the lot's stamp with its time, so a lot is never aged twice for the
// same span; ticks are matched to lots by key, whatever the keys are. A document that cannot
// be read is kept under kUnreadableKey (never touched by a save) with one error line, and the
// auction starts with what could be read of it.
//
// Lives on an object of its own that is always active (so the lots are known before the panel
// first opens); `auctionPop` is the panel, modal while shown: Open stops the clock and hides
// the crosshair, Close undoes both. Saves on Close, at every pause (the program's save points),
// on quit and when destroyed. Rows beyond `maxRows` wait hidden and move up as rows above end.
// The row template, panel parts and clock hook are the scene's. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/AutoHidePanel.h"
#include "game/Links.h"
#include "game/trade/AuctionData.h"
#include "game/trade/AuctionItem.h"

#include <functional>
#include <string_view>
#include <vector>

namespace game {

class CurrencyManager;

class AuctionManager : public engine::Component {
 public:
  static constexpr std::string_view kUnreadableKey = "uc.dataAuction.unreadable";
  static constexpr float kHourSeconds = 3600;

  AuctionData itemsData;
  float mainTime = 0;
  // Makes a hidden row under the given parent (the scene's template); null leaves the lot unshown.
  std::function<AuctionItem*(engine::Transform* par)> itemTemplate;
  engine::Transform* par = nullptr;         // scene: parent of the rows
  engine::GameObject* auctionPop = nullptr; // scene: the panel
  AutoHidePanel* pop = nullptr;             // scene: the payout popup
  engine::ui::Text* popText = nullptr;      // scene
  engine::ui::Text* totalText = nullptr;    // scene
  engine::GameObject* emptyNote = nullptr;  // scene: shown while no lot runs
  std::vector<AuctionItem*> items;          // the rows, in key order; null where a row ended
  float rowPitch = 56;                      // reference pixels from one row's top to the next
  int maxRows = 6;
  int paidThisRun = 0;                      // money paid out since the scene started

  engine::Link<CurrencyManager> currencyManager{this, "currencyManager"};
  engine::Link<ISoundFx> sound{this, "sound"};
  engine::Link<IHudAds> hud{this, "hud"};
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};
  std::function<void(float multiplier)> setClock;

  void Start() override { Init(); }
  void OnApplicationPause(bool paused) override {
    if (paused) Save();
  }
  void OnApplicationQuit() override { Save(); }
  void OnDestroy() override { Save(); }

  void Open();
  void OpenAndAdd(std::vector<AuctionItemData> itemsDataNew);
  void Close();
  bool isOpen() const { return auctionPop && auctionPop->activeInHierarchy(); }
  // Loads the lots (when none are in memory yet) and ages them to now.
  void Init();
  void SpawnList();
  void UpdateItemTime(int index, float time);
  void DoneItem(int index);
  void Save();
  void Skip();

  // The sum of the totals of all running lots.
  int Pending() const;
  // The lot's time left as of now, as the next load would find it; -1 for no such lot.
  float SecondsLeft(int index) const;

 private:
  void Load();
  void Layout();
  void ClearRows();
  bool loaded_ = false;
  bool layingOut_ = false;
  bool relayout_ = false;
};

}  // namespace game
