// FlowManager: the treadmill run, the switch into and out of the cups game, and the sodas.
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/flow/FlowManager.h"
#include "game/player/PlayerDigger.h"
#include "game/missions/MissionManager.h"
#include "game/prison/InteractObjs.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "ui/UIManager.h"

#include <cstdio>

namespace game {

namespace {

// Uses the global mission manager, not the scene link, and drops the report when there is none.
void Report(missionType t) {
  if (auto* m = MissionManager::instance) m->Check(t);
}

void SetActive(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

void FlowManager::UpdateDistanceUI() {
  if (!distanceText) return;
  char buf[64];
  // The distance shows one decimal and the target none, such as "0.5 / 3".
  std::snprintf(buf, sizeof buf, "%.1f / %.0f", static_cast<double>(disRunning), static_cast<double>(disRun));
  distanceText->text = buf;
}

// The ads follow the normal controls: both are hidden for a run or a cups game and both come back
// afterwards.
void FlowManager::SetNormalUi(bool on) {
  SetActive(uiNormal, on);
  if (auto* ui = UIManager::instance) {
    if (on)
      ui->UnHideAds();
    else
      ui->HideAds();
  }
}

void FlowManager::OnRunning() {
  disRun = engine::Prefs().GetFloat("DistanceRun", 3);
  // Written as a negated test so that NaN is caught too. OnClickRun divides by disRun, so it has
  // to be positive from here on.
  if (!(disRun > 0)) {
    engine::log::Warn("run: stored target {} is not positive; running 3", disRun);
    disRun = 3;
  }
  disRunning = 0;
  if (fillRun) fillRun->fillAmount = 0;
  UpdateDistanceUI();
  SetActive(canvasRun, true);
  SetNormalUi(false);
  SetActive(uiRunner, true);
  if (interactObjs) interactObjs->Off();
  // Holds the clock in Update and lets OnClickRun and EndRunning act; both return at once while it
  // is false.
  isRunning = true;
  if (playerDigger) playerDigger->OnRunning();
}

// Each tap adds runAmount, and the tap that reaches the target ends the run from inside this call.
// The bar and label are updated first, so they show the final distance.
void FlowManager::OnClickRun() {
  if (!isRunning) return;  // a late tap after the run ended
  Report(missionType::click_when_run);
  // Accumulated tap by tap in float: 30 taps of 0.1 fall just short of 3, the 31st finishes.
  disRunning += runAmount;
  if (fillRun) fillRun->fillAmount = disRunning / disRun;
  UpdateDistanceUI();
  if (disRunning >= disRun) EndRunning(true);
}

// Ends a run either way: true when the target is reached, false when the player leaves. The
// isRunning test lets the rewards and the longer target apply once per run.
void FlowManager::EndRunning(bool isSuccess) {
  if (!isRunning) return;
  isRunning = false;
  SetNormalUi(true);
  SetActive(uiRunner, false);
  SetActive(canvasRun, false);
  if (interactObjs) interactObjs->SetEnabled(true);
  if (playerDigger) playerDigger->OffRunning();
  if (auto* ui = UIManager::instance; ui && ui->panelEvent) ui->panelEvent->ShowMain();
  // Needs isRunning to be false already, because Update returns before it adds any time while the
  // flag is set.
  skip10s();
  if (isSuccess) {
    if (auto* e = EnergyManager::Instance) {
      e->UseEnergy(10);
      e->UpdateEnergy(4);
    }
    // From 3 the next target is 5, then 7. It is saved at once for OnRunning to read back; a run
    // given up leaves it unchanged.
    disRun += 2;
    engine::Prefs().SetFloat("DistanceRun", disRun);
    if (analytics) analytics->LogButton("run_done");
  } else {
    if (sound) sound->PlayButton();
    if (analytics) analytics->LogButton("out_run");
    if (ads) ads->ShowForcedAds("closeRun");
  }
}

// Shares isRunning with the treadmill, so the clock and the event countdown stand still during the
// cups game as well.
void FlowManager::OnPlaying() {
  SetActive(textBet, false);
  SetActive(uiPlaying, true);
  SetNormalUi(false);
  if (auto* c = CurrencyManager::Instance) c->OnStartPlaying();
  if (interactObjs) interactObjs->Off();
  isRunning = true;
  if (playerDigger) playerDigger->OnPlaying();
}

void FlowManager::QuitPlaying() {
  if (sound) sound->PlayButton();
  if (ads) ads->ShowForcedAds("btnPass");
  SetActive(textBet, true);
  // The game is told to quit while isRunning is still set, before the clock is released and its
  // screen is hidden.
  if (guessBallControl) guessBallControl->Quit();
  isRunning = false;
  SetNormalUi(true);
  SetActive(uiPlaying, false);
  SetActive(canvasRun, false);
  if (interactObjs) interactObjs->SetEnabled(true);
  if (playerDigger) playerDigger->OffPlaying();
  // Refreshes the money display now that the normal controls are back.
  if (auto* c = CurrencyManager::Instance) c->UpdateMoneyUI();
  if (auto* ui = UIManager::instance; ui && ui->panelEvent) ui->panelEvent->ShowMain();
  skip10s();
}

void FlowManager::ShowSodas() {
  if (auto* ui = UIManager::instance) ui->UpdateUiSoda(numSoda, maxSoda);
}

// Saves on every pick, so the stored count matches numSoda even if the scene ends right after.
void FlowManager::PickSoda() {
  ++numSoda;
  engine::Prefs().SetInt("Soda", numSoda);
  ShowSodas();
}

void FlowManager::UseSoda() {
  // Keeps the count from going below zero; an empty stock plays no sound and gives no energy.
  if (numSoda <= 0) return;
  --numSoda;
  engine::Prefs().SetInt("Soda", numSoda);
  ShowSodas();
  if (sound) sound->PLayDrink();
  // Used up even at full energy; the refill then does nothing.
  if (auto* e = EnergyManager::Instance) e->RefillEnergyAmount();
}

}  // namespace game
