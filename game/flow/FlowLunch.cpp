// FlowManager: lunch, the doors and what the guard checks.
#include "engine/physics/Collider.h"
#include "game/flow/FlowManager.h"
#include "game/missions/MissionManager.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/CellProps.h"
#include "game/prison/Doors.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "game/prison/Triggers.h"
#include "game/trade/TableSell.h"
#include "game/AutoHidePanel.h"
#include "ui/UIManager.h"

namespace game {

using E = TimeDurationEventName;

namespace {
// The manager's own link wins and the global instance is the fallback. Both can be null, so
// callers test the result.
MissionManager* Missions(MissionManager* m) { return m ? m : MissionManager::instance; }
void Active(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void FlowManager::Lunch() { StartRoutine(LunchRoutine()); }
void FlowManager::AfterLunch() { StartRoutine(AfterLunchRoutine()); }
void FlowManager::EndLunch() { StartRoutine(EndLunchRoutine()); }

// The doors are walked to the end before the first prisoner is sent. With four entries in `doors`,
// the first GoToLunch comes about two seconds after the jail and kitchen doors open.
engine::Routine FlowManager::LunchRoutine() {
  if (sound) sound->PlayAlert();
  Active(food, false);
  Active(foodLunch, true);
  if (auto* m = Missions(missionManager)) m->Check(missionType::check_timelunch);
  ShowFlower();
  if (alertLunch) alertLunch->Pop();
  if (jailDoor) jailDoor->Open();
  if (kitchenDoor) kitchenDoor->Open();
  if (guard) guard->CallGoLunch();
  // Copies: a door or prisoner list changed by the scene meanwhile does not upset the walk.
  auto ds = doors;
  for (IDoor* d : ds) {
    if (d) d->Open();
    co_await engine::Seconds{0.5f};
  }
  auto ps = prisoners;
  for (ILunchGoer* p : ps) {
    // An absent prisoner is skipped before the wait and costs no time, whereas a null door above
    // still takes its half second.
    if (!p || !p->IsPresent()) continue;
    p->GoToLunch();
    co_await engine::Seconds{0.5f};
  }
}

// Leaves every door as it is: the prisoners still have to walk back, and EndLunchRoutine does the
// closing once the afterlunch countdown has run out.
engine::Routine FlowManager::AfterLunchRoutine() {
  if (alertEndLunch) alertEndLunch->Pop();
  auto ps = prisoners;
  for (ILunchGoer* p : ps) {
    if (!p || !p->IsPresent()) continue;
    p->GoBackRoom();
    co_await engine::Seconds{0.5f};
  }
}

engine::Routine FlowManager::EndLunchRoutine() {
  HideFlower();
  if (kitchenDoor) kitchenDoor->Close();
  if (jailDoor) jailDoor->Close();
  auto ds = doors;
  for (IDoor* d : ds) {
    if (d) d->Close();
    co_await engine::Seconds{0.5f};
  }
  // Reached only after the last door's wait, so the guard is called when the whole list has been
  // told to close.
  if (guard) guard->CallAfterLunch();
}

// Works through the list in one call, without the half-second steps of the lunch routines.
void FlowManager::OpenDoors() {
  for (IDoor* d : doors)
    if (d) d->Open();
}

void FlowManager::CloseAllDoors() {
  for (IDoor* d : doors)
    if (d) d->Close();
}

void FlowManager::OpenPlayerDoor() {
  if (sound) sound->PlayDoor();
  if (playerDoor) playerDoor->Open();
}

void FlowManager::ClosePlayerDoor() {
  if (currentTimeEvent == E::lunch) return;  // the cell stays open over lunch
  // Testing isOpen keeps the door sound from playing for a door that is already shut.
  if (playerDoor && playerDoor->isOpen) {
    playerDoor->Close();
    if (sound) sound->PlayDoor();
  }
}

// Brings the guard's check forward. A guard who is already checking, selling or giving is left
// alone, and the running countdown then stays as it was.
void FlowManager::CallGuardCheck() {
  if (guard) {
    auto s = static_cast<GuardState>(guard->State());
    if (s == GuardState::Checking || s == GuardState::Selling || s == GuardState::Giving) return;
  }
  // Stops the guardback or buying countdown, which would otherwise expire later and call the guard
  // a second time. The lunch countdowns keep running because EventEndDuration needs them to move
  // on to afterlunch and then EndLunch.
  if (currentTimeEvent != E::lunch && currentTimeEvent != E::afterlunch) {
    eventTime = 0;
    isCountingEvent = false;
    HideEventPanel();
  }
  Notice(false, "");
  if (guard) guard->CallGoBackCheck();
}

// The first match wins, in the order tool, box, toilet. Hiding excuses only the claimed pen: a
// hidden player with the box open still gets ReasonDie::box. A missing piece counts as nothing
// found.
ReasonDie FlowManager::CheckInside() const {
  bool hidden = hiding && hiding->isHiding;
  if (playerDigger && playerDigger->isClaimedPen && !hidden) return ReasonDie::tool;
  if (moveBox && moveBox->isOpen) return ReasonDie::box;
  if (!toilet || toilet->IsSafe()) return ReasonDie::none;
  return ReasonDie::toilet;
}

// Without a trigger the player counts as not outside.
bool FlowManager::CheckOutSide() const { return triggerInside && !triggerInside->isInside; }

int FlowManager::GetPrice() const { return tableSell ? tableSell->GetPrice() : 0; }

void FlowManager::Sell() {
  if (sound) sound->PlayButton();
  if (auto* m = Missions(missionManager)) m->Check(missionType::click_sell);
  if (ads) ads->ShowForcedAds("btnSell");
  if (UIManager::instance) UIManager::instance->HideSell();
  if (tableSell) tableSell->Sell(guard ? guard->CollectPoint() : nullptr);
  if (guard) guard->OnSell();
}

void FlowManager::ClaimGuardGiving() {
  if (guard) guard->ClaimGiving(playerDigger ? playerDigger->parCollect : nullptr);
}

// Swaps both pairs together, so each prisoner is active exactly when its own trigger is.
void FlowManager::ClaimedShovel() {
  Active(shovelPrisoner, true);
  Active(triggerShovel, true);
  Active(breakPrisoner, false);
  Active(triggerBreak, false);
}

}  // namespace game
