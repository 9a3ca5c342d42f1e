// FlowManager: the guard caught the player; accepting the loss or reviving.
#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "game/flow/FlowManager.h"
#include "game/missions/MissionManager.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "game/trade/TableSell.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/RandomObjectSpawner.h"
#include "ui/UIManager.h"

namespace game {

// Stops game time by setting the multiplier to 0. It stays there until OnClickDie, a rewarded
// revive or a paid one sets it back to 1.
void FlowManager::Die(ReasonDie d) {
  gameTimeMultiplier = 0;
  if (sound) sound->PlayDie();
  isBusted = true;
  reasonDie = d;
  engine::log::Info("busted: {}", engine::NameOf(d));
  if (UIManager::instance) UIManager::instance->ShowBusted(true, d);
  if (analytics) {
    analytics->LogReasonDie(std::string(engine::NameOf(d)));
    analytics->LogLoseGame();
  }
}

// Clears the flag and the screen but leaves the multiplier alone; each caller restarts the clock
// itself.
void FlowManager::CloseBusted() {
  isBusted = false;
  if (UIManager::instance) UIManager::instance->ShowBusted(false, ReasonDie::none);
}

void FlowManager::OnClickDie() {
  if (sound) sound->PlayButton();
  Notice(false, "");
  CloseBusted();
  MissionManager* m = missionManager ? missionManager : MissionManager::instance;
  // The lesson is checked only while it is the current one, so a bust at another point of the
  // chain does not touch it.
  if (m && m->IsCurrent(missionType::trigger_cell)) m->Check(missionType::trigger_cell);
  if (auto* s = spawner ? spawner : RandomObjectSpawner::Instance) s->CallReset();
  if (auto* bag = InventoryManager::Instance) bag->ClearInventory();
  if (tableSell) tableSell->ClearOnDie();
  if (moveBox) moveBox->Close();
  if (toilet) toilet->ClearAll();
  if (guard) guard->MoveBack(true, true);
  if (playerDigger) playerDigger->OnDie(playerSpawn);
  gameTimeMultiplier = 1;
  if (analytics) analytics->LogStartGame();
  if (ads) ads->ShowForcedAds("closeDie");
}

void FlowManager::OnClickRevive() {
  if (sound) sound->PlayButton();
  if (!rewardedAds) {
    engine::log::Warn("revive: no ad available");
    Notice(true, "No ad available");
    return;
  }
  // Nothing changes before the reward callback runs: if the ad is not watched to the end, the
  // player stays busted with the clock stopped.
  rewardedAds->ShowRewaredAds("rwRevive", [this] {
    CloseBusted();
    if (guard) guard->OnContinue();
    gameTimeMultiplier = 1;
  });
}

void FlowManager::ReviveByMoney() {
  if (sound) sound->PlayButton();
  // The payment of 20 comes first. A missing wallet or a refusal returns with the bust screen
  // still up, so OnClickDie and the ad revive remain open to the player.
  if (!wallet || !wallet->TrySpendDollar(20)) return;
  if (ads) ads->ShowForcedAds("moneyRevive");
  CloseBusted();
  if (guard) guard->OnContinue();
  gameTimeMultiplier = 1;
}

}  // namespace game
