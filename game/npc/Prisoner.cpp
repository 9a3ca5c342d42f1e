/*
 * Runs a prisoner as a state machine: SwitchState clears the previous pose and starts a walk, and
 * the base's arrival hook, OnStopAction, then begins push-ups, seating or selling. In a sale
 * ChangeUpdateThings picks the held item, OnClaim applies and saves the upgrade, and
 * OnGiveObjMoveDone offers the next one. indexUpdate links these steps: it is the item on offer
 * and, except for food, follows the saved count.
 */
#include "game/npc/Prisoner.h"

#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/npc/ObjectToBuy.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/state/EnergyManager.h"
#include "game/state/Param.h"
#include "game/underground/InventoryManager.h"

namespace game {

// A track never bought from reads 0, so the saved count doubles as the index of the next item.
int Prisoner::GetUpdated(UpdateThingsType t) { return engine::Prefs().GetInt(Param::UpdateKey(t), 0); }

// Takes the index of the item just bought, not a count: index 2 is stored as 3.
void Prisoner::Save(UpdateThingsType t, int i) { engine::Prefs().SetInt(Param::UpdateKey(t), i + 1); }

bool Prisoner::IsPresent() const { return gameObject()->activeInHierarchy(); }

void Prisoner::Init() {
  indexUpdate = tracksCount() ? GetUpdated(typeUpdate) : 0;
  for (auto* item : objectToBuys)
    if (item) item->gameObject()->SetActive(false);
}

void Prisoner::StopIdle() {
  if (idleCor) StopRoutine(idleCor);
  idleCor = {};
}

void Prisoner::HideHeld() {
  if (giveObj) giveObj->SetActive(false);
}

void Prisoner::SwitchState(PrisonState state) {
  // The idle routine must end before the flags are cleared, or it could set the push-up flag again
  // in the new state.
  StopIdle();
  HideHeld();
  if (animator)
    for (const auto& p : animator->parameters())
      if (p.type == engine::anim::ParamType::Bool) animator->SetBool(p.name, false);
  SetAnimSpeed(1);
  // SitDown switches position updates off, so this tells that he is on the bench or sliding there.
  if (agent && !agent->updatePosition) {
    // Up from the bench: back where the walk ended, so the agent carries on from its own
    // place on the mesh rather than being warped to whatever lies nearest the bench. A slide
    // still under way would carry him onto it after all (the bench top is a patch of the mesh
    // of its own, with no way down), so it stops here.
    engine::tween::Tweens().Kill(seatSlide_);
    transform()->SetPosition(standPos_);
    agent->updatePosition = true;
  }
  currntState = state;
  if (tray) {
    tray->SetLocalPosition(trayCarried);
    tray->gameObject()->SetActive(state == PrisonState::sit);
  }
  switch (state) {
    case PrisonState::idle: MoveToPos(posIdle); break;
    case PrisonState::sit: MoveToPos(posLunch); break;
    case PrisonState::sell: MoveToPos(posSell); break;
    case PrisonState::lie:
      if (posLie) {
        if (agent) agent->Warp(posLie->position());
        transform()->SetPosition(posLie->position());
        transform()->SetRotation(posLie->rotation());
      }
      SetFlag(sleeping, true);
      break;
    case PrisonState::push: break;
  }
}

// Never returns by itself; StopIdle ends it on the next state change.
engine::Routine Prisoner::IdleRoutine() {
  for (;;) {
    SetFlag(pushup, false);
    co_await engine::Seconds{5};
    SetFlag(pushup, true);
    co_await engine::Seconds{5};
  }
}

void Prisoner::OnStopAction() {
  switch (currntState) {
    case PrisonState::idle:
      TurnTo(posIdle);
      idleCor = StartRoutine(IdleRoutine());
      break;
    case PrisonState::sit: SitDown(); break;
    case PrisonState::sell:
      TurnTo(posSell);
      ChangeUpdateThings();
      Giving();
      break;
    default: break;
  }
}

// Without posSeat he stays where the walk ended and the agent keeps control of his position.
void Prisoner::SitDown() {
  TurnTo(posLunch);
  SetFlag(sitting, true);
  if (tray) tray->SetLocalPosition(trayOnTable);
  if (!posSeat) return;
  // The agent must let go of the position first, or it would pull him back while the tween moves
  // him; standPos_ is taken before the slide so SwitchState can return him there.
  if (agent) agent->updatePosition = false;
  standPos_ = transform()->position();
  engine::Transform* t = transform();
  seatSlide_ = engine::tween::Tweens()
                   .To([t] { return t->position(); }, [t](glm::vec3 p) { t->SetPosition(p); }, posSeat->position(), 0.4f)
                   .SetOwner(gameObject()->id());
}

void Prisoner::GoToSell() {
  if (currntState == PrisonState::sit) return;
  // The food track keeps the random index UpdateThings chose; other tracks reload the saved count.
  // With three items and a count of 3 the track is sold out and he stays put.
  if (tracksCount()) indexUpdate = GetUpdated(typeUpdate);
  if (indexUpdate < 0 || indexUpdate >= static_cast<int>(objectToBuys.size())) return;
  SwitchState(PrisonState::sell);
}

void Prisoner::QuitSell() {
  HideHeld();
  SwitchState(PrisonState::idle);
}

void Prisoner::ChangeUpdateThings() {
  // Hides the old item while giveObj still points to it; after the reassignment it would stay
  // visible.
  HideHeld();
  if (indexUpdate < 0 || indexUpdate >= static_cast<int>(objectToBuys.size())) return;
  currentObj = objectToBuys[indexUpdate];
  giveObj = currentObj ? currentObj->gameObject() : nullptr;
  if (giveObj) giveObjStartPos = giveObj->transform().localPosition();
}

void Prisoner::OnClaim() { UpdateThings(); }

// For shoes with a saved count of 2, level is 3, the run speed becomes 3 * 0.5 + 5 = 6.5, 3 is
// saved and indexUpdate moves to 3.
void Prisoner::UpdateThings() {
  indexUpdate = GetUpdated(typeUpdate);  // the food track is never written: always 0
  int count = static_cast<int>(objectToBuys.size());
  if (indexUpdate >= count || !currentObj) return;
  const int level = indexUpdate + 1;
  const int amount = currentObj->properties().updateAmount;
  auto log = [this](const char* track, int l) {
    if (analytics) analytics->LogUpgrade(track, l);
  };
  switch (typeUpdate) {
    case UpdateThingsType::shovel:
      if (auto* d = PlayerDigger::instance) d->UpdateTool(true);
      log("UnderBed", level);
      break;
    case UpdateThingsType::breaker:
      if (auto* d = PlayerDigger::instance) d->UpdateTool(false);
      log("Wall", level);
      break;
    case UpdateThingsType::fill_energy:
      if (auto* e = EnergyManager::Instance) e->RefillEnergy();
      log("Food", level);
      // The next food is any of the menu; nothing is counted.
      indexUpdate = runtime().random.Range(0, count);
      return;
    case UpdateThingsType::max_energy:
      if (auto* e = EnergyManager::Instance) e->UpdateEnergy(amount);
      break;
    case UpdateThingsType::bag:
      if (auto* b = InventoryManager::Instance) b->IncreaseCapacity(amount);
      log("Bag", level);
      break;
    case UpdateThingsType::shoes:
      if (moveControl) moveControl->UpdateRunSpeed(level * 0.5f + 5.f);
      log("Shoes", level);
      break;
    case UpdateThingsType::none: return;
  }
  Save(typeUpdate, indexUpdate);
  ++indexUpdate;
}

void Prisoner::OnGiveObjMoveDone() {
  // A player who walked off meanwhile sent him back: nothing more is held out on the way.
  if (currntState != PrisonState::sell) return;
  TurnTo(posSell);
  if (indexUpdate < static_cast<int>(objectToBuys.size())) {
    ChangeUpdateThings();
    Giving();
  }
}

}  // namespace game
