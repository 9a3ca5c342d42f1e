#include "game/npc/Guard.h"

#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "game/flow/FlowManager.h"
#include "game/missions/MissionManager.h"
#include "game/state/CurrencyManager.h"
#include "game/trade/TableSell.h"
#include "ui/UIManager.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace game {

using E = TimeDurationEventName;


bool Guard::InLunchTime() const {
  auto* f = Flow();
  return f && (f->currentTimeEvent == E::lunch || f->currentTimeEvent == E::afterlunch);
}

int Guard::MissionIndex() const {
  auto* m = MissionManager::instance;
  return m ? m->indexMission : 0;
}

int Guard::CheckInSide() const {
  auto* f = Flow();
  return static_cast<int>(f ? f->CheckInside() : ReasonDie::none);
}

bool Guard::CheckOutSide() const {
  auto* f = Flow();
  return f && f->CheckOutSide();
}

bool Guard::CheckSell() {
  auto* f = Flow();
  int price = f ? f->GetPrice() : 0;
  // While he buys, nothing more can be laid on the table.
  if (price > 0 && f->tableSell && f->tableSell->col) f->tableSell->col->SetEnabled(false);
  return price > 0;
}

void Guard::Appear() {
  if (!gameObject()->activeSelf()) {
    if (posSpawn) {
      if (agent) agent->Warp(posSpawn->position());
      transform()->SetPosition(posSpawn->position());
    }
    if (sound) sound->PlayWarning();
  }
  gameObject()->SetActive(true);
}

void Guard::Init() {
  currentState = GuardState::Idle;
  if (goneAtStart) gameObject()->SetActive(false);
  if (engine::Prefs().GetInt(kTakingsKey, 0) > 0) BringTakings();
}

// Straight to the cell with them, no look at it: that was done before the sale. He counts as
// giving from the start, so nothing else sends him elsewhere on the way.
void Guard::BringTakings() {
  Appear();
  currentState = GuardState::Giving;
  bringingTakings_ = true;
  MoveToPos(posTarget);
}

void Guard::CallGoBackCheck() {
  Appear();
  // Lunch is the time the player may be out of his cell: a knock then is answered with the
  // lunch inspection (the cell itself), never with a bust for being outside.
  if (CheckOutSide() && !InLunchTime()) {
    if (auto* f = Flow()) f->Die(ReasonDie::outside);
    return;
  }
  MoveCheck();
}

void Guard::MoveCheck() {
  currentState = GuardState::Checking;
  MoveToPos(posTarget);
}

void Guard::OnStartMoveAction() {
  if (currentState == GuardState::Checking) currentState = GuardState::Idle;
  SetFlag(inspecting, false);
}

void Guard::CallGoLunch() {
  lunchChecked_ = false;  // a new lunch: the cell is looked over again
  if (currentState == GuardState::Selling || currentState == GuardState::Giving) return;
  Appear();
  MoveLunch();
}

void Guard::MoveLunch() {
  currentState = GuardState::Lunch;
  MoveToPos(posLunch);
}

void Guard::OnStopAction() {
  if (currentState == GuardState::Returning) {
    gameObject()->SetActive(false);
    return;
  }
  auto* f = Flow();
  if (bringingTakings_) {
    bringingTakings_ = false;
    if (f) f->OpenPlayerDoor();
    Giving();
    return;
  }
  SetFlag(inspecting, true);  // hands on hips, looking the cell over
  if (!f) return;
  const bool lunchSpot = currentState == GuardState::Lunch;
  // One look at the cell per visit: back at his lunch spot after answering a knock (or after a
  // revive) he has looked it over already, and does not look again from there.
  if (!(lunchSpot && lunchChecked_)) {
    auto r = static_cast<ReasonDie>(CheckInSide());
    if (r != ReasonDie::none) {
      f->OpenPlayerDoor();
      f->Die(r);
      return;
    }
    if (InLunchTime()) lunchChecked_ = true;
  }
  if (lunchSpot) {
    f->OpenPlayerDoor();
    return;
  }
  if (CheckOutSide() && !InLunchTime()) {
    f->Die(ReasonDie::outside);
    return;
  }
  currentState = GuardState::Checking;
  if (!OfferSale()) EndVisit(true);
}

void Guard::EndVisit(bool isClose) {
  if (InLunchTime()) {
    lunchChecked_ = true;
    MoveLunch();
  } else {
    MoveBack(true, isClose);
  }
}

bool Guard::OfferSale() {
  auto* f = Flow();
  if (!f || !CheckSell()) return false;
  f->OpenPlayerDoor();
  if (auto* ui = UIManager::instance) ui->ShowSell(f->GetPrice());
  currentState = GuardState::Selling;
  return true;
}

void Guard::OnSell() {
  currentState = GuardState::Giving;
  // With the money, which the sale has just written to disk.
  if (auto* wallet = CurrencyManager::Instance) {
    engine::Prefs().SetInt(kTakingsKey, wallet->recentAddMoney);
    engine::Prefs().Flush();
  }
  Giving();
}

void Guard::OnClaim() {
  auto* f = Flow();
  auto& prefs = engine::Prefs();
  const int owed = prefs.GetInt(kTakingsKey, 0);
  prefs.SetInt(kTakingsKey, 0);
  if (auto* wallet = CurrencyManager::Instance) {
    if (owed > 0) wallet->recentAddMoney = owed;  // a sale from before this start
    if (auto* ui = UIManager::instance) ui->ShowSellDone(wallet->recentAddMoney);
    IAds* ads = f ? f->ads.get() : nullptr;
    wallet->UpdateEarnMoneyUI([ads] {
      if (ads) ads->ShowForcedAds("sell_done");
    });
  }
  currentState = GuardState::Idle;
}

void Guard::OnDoneGiveAction() {
  if (!InLunchTime()) {
    Invoke(
        [this] {
          // Lunch may have begun in this second: he is on his way to it (or goes now), and the
          // lunch countdown is not to be replaced by his next visit's.
          if (InLunchTime()) {
            if (currentState != GuardState::Lunch) MoveLunch();
            return;
          }
          MoveBack(false, false);
          if (MissionIndex() > 13)
            if (auto* f = Flow()) f->StartTimeEvent(E::buying);
        },
        1.f, /*unscaled=*/true);
  } else {
    MoveLunch();
  }
}

void Guard::MoveBack(bool isCallBack, bool isClose) {
  currentState = GuardState::Returning;
  // One who is gone already has nowhere to walk.
  if (gameObject()->activeInHierarchy()) MoveToPos(posSpawn);
  if (MissionIndex() < 14) return;
  auto* f = Flow();
  if (!f) return;
  if (isCallBack && !InLunchTime()) f->StartTimeEvent(E::guardback);
  if (isClose) {
    if (!InLunchTime())
      f->ClosePlayerDoor();
    else
      f->OpenPlayerDoor();
  }
}

void Guard::CallAfterLunch() {
  auto* f = Flow();
  if (currentState == GuardState::Selling || currentState == GuardState::Giving) {
    if (f) f->currentTimeEvent = E::buying;
    return;
  }
  currentState = GuardState::Idle;
  if (f) f->currentTimeEvent = E::guardback;
  if (CheckOutSide()) {
    if (f) f->Die(ReasonDie::outside);
    return;
  }
  MoveBack(true, true);
}

void Guard::OnContinue() {
  currentState = GuardState::Checking;
  if (!OfferSale()) EndVisit(false);
}

void Guard::HandleUpdate() {
  NpcBase::HandleUpdate();
  bool facing = currentState == GuardState::Checking || currentState == GuardState::Selling ||
                currentState == GuardState::Giving;
  if (!facing || !Player) return;
  glm::vec3 to = Player->position() - transform()->position();
  to.y = 0;
  if (glm::dot(to, to) < 1e-6f) return;
  glm::quat look = glm::quatLookAt(-glm::normalize(to), glm::vec3(0, 1, 0));
  float k = std::min(1.f, time().deltaTime * damping);
  transform()->SetRotation(glm::slerp(transform()->rotation(), look, k));
}

}  // namespace game
