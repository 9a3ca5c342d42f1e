#include "app/lib/Autoplay.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "game/Layers.h"
#include "game/flow/FlowManager.h"
#include "game/missions/MissionManager.h"
#include "game/npc/Guard.h"
#include "game/npc/ObjectToBuy.h"
#include "game/npc/Prisoner.h"
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/CellProps.h"
#include "game/prison/Doors.h"
#include "game/prison/FoodGive.h"
#include "game/prison/InteractObjs.h"
#include "game/prison/MoveObj.h"
#include "game/prison/Runner.h"
#include "game/prison/ToiletDirt.h"
#include "game/prison/Triggers.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "game/trade/TableSell.h"
#include "game/trade/WaterToTake.h"
#include "game/underground/Breakable.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/ItemCollect.h"
#include "game/underground/Pickups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {
namespace {

using M = game::missionType;
using E = game::TimeDurationEventName;

// Simulated seconds a lesson may take before the bot gives up on it; waiting for lunch is
// bounded by the clock instead.
constexpr double kMissionLimit = 150;
constexpr double kWaitLimit = 420;
// Game minutes before the guard's check at which the bot goes to tidy the cell.
constexpr float kTidyAhead = 28;

std::string Clock() {
  auto* f = game::FlowManager::instance;
  if (!f || !f->timeText) return "";
  return f->timeText->text + "  DAY " + std::to_string(f->dayCount);
}

game::Guard* TheGuard() {
  auto* f = game::FlowManager::instance;
  return f ? dynamic_cast<game::Guard*>(f->guard.get()) : nullptr;
}

bool Shown(engine::Scene& scene, const char* control) {
  auto* o = engine::ui::FindControl(scene, control);
  return o && o->activeInHierarchy();
}

glm::vec3 Body() {
  auto* d = game::PlayerDigger::instance;
  return d ? d->transform()->position() : glm::vec3(0.f);
}

bool InCrawlSpace() { return Body().z > 3.95f; }

}  // namespace

void Autoplay::Say(const std::string& what) { say_(Clock() + "  " + what); }

void Autoplay::Fail(const std::string& why) {
  hands_.ReleaseAll();
  Say("autoplay stopped: " + why);
  failed_ = true;
}

// ---- the steps ----------------------------------------------------------------------------

bool Autoplay::HoldOn(game::Interactable* target, glm::vec3 at, const char* control, float tolerance,
                      const glm::vec3* stand) {
  if (!target) return false;
  // Within arm's reach first, as a person would step up to it.
  glm::vec3 body = Body();
  glm::vec2 off{at.x - body.x, at.z - body.z};
  if (stand && hands_.held() != control && !hands_.WalkTo(*stand, 0.25f)) return false;
  if (!stand && glm::length(off) > 1.4f) {
    glm::vec2 stand = glm::vec2(at.x, at.z) - glm::normalize(off) * 0.9f;
    hands_.WalkTo({stand.x, 0.f, stand.y}, 0.3f);
    return false;
  }
  hands_.Stop();
  auto* ray = rt_->activeScene()->FindObjectOfType<game::InteractObjs>();
  bool aimed = hands_.Aim(at, tolerance);
  if (ray && ray->interactObjNow == target && (aimed || hands_.held() == control))
    hands_.Hold(control);
  else if (hands_.held() == control)
    hands_.Release();
  return false;
}

bool Autoplay::TakePen() {
  auto* d = game::PlayerDigger::instance;
  if (d->isClaimedPen && !d->isHidingTool) return true;
  if (!d->hideBed) return false;
  return HoldOn(d->hideBed, d->hideBed->transform()->position() + glm::vec3(0, 0.3f, 0));
}

// The tool back from under the bed, when it was hidden there for the guard.
bool Autoplay::NeedTool() {
  auto* d = game::PlayerDigger::instance;
  if (!d->isHidingTool) return true;
  if (!OutOfCrawlSpace()) return false;
  return TakePen();
}

bool Autoplay::OpenBox() {
  auto* box = rt_->activeScene()->FindObjectOfType<game::MoveObj>();
  if (!box || (box->isOpen && !box->isMoving)) return true;
  if (box->isMoving) return false;
  if (!OutOfCrawlSpace()) return false;
  static const glm::vec3 kStand{1.45f, 0.f, 1.8f};  // clear of the way the box slides and of the bed
  return HoldOn(box, box->transform()->position() + glm::vec3(0, 0.5f, 0), "openButton", 1.5f, &kStand);
}

bool Autoplay::CloseBox() {
  auto* box = rt_->activeScene()->FindObjectOfType<game::MoveObj>();
  if (!box || (!box->isOpen && !box->isMoving)) return true;
  if (box->isMoving) return false;
  if (!OutOfCrawlSpace()) return false;
  static const glm::vec3 kStand{1.3f, 0.f, 1.5f};
  return HoldOn(box, box->transform()->position() + glm::vec3(0, 0.5f, 0), "openButton", 1.5f, &kStand);
}

bool Autoplay::BreakWall(int num) {
  game::Breakable* wall = nullptr;
  for (auto* w : rt_->activeScene()->FindObjectsOfType<game::Breakable>())
    if (w->num == num) wall = w;
  if (!wall || wall->broke) return true;
  // A spot of bare brick: junk stuck in the wall would take the strike instead.
  auto* d = game::PlayerDigger::instance;
  glm::vec3 eye = d->mainCam ? d->mainCam->transform()->position() : Body();
  glm::vec3 centre = wall->transform()->position(), spot = centre;
  for (glm::vec2 o : {glm::vec2(0, 0), {0.35f, 0.3f}, {-0.35f, 0.3f}, {0.35f, -0.3f}, {-0.35f, -0.3f}, {0, 0.4f}, {0, -0.4f}}) {
    glm::vec3 at = centre + glm::vec3(o.x, o.y, 0);
    glm::vec3 dir = at - eye;
    float len = glm::length(dir);
    auto hit = engine::physics::Raycast(eye, dir / len, len + 0.5f, game::layers::kRayMask,
                                        engine::physics::QueryTriggers::Collide);
    if (hit && hit->object && hit->object->tag == "break") {
      spot = at;
      break;
    }
  }
  if (hands_.Aim(spot, 1.5f))
    hands_.Hold("breakButton");
  else if (hands_.held() != "breakButton")
    hands_.Release();
  return false;
}

bool Autoplay::CrawlIn() {
  if (Body().z > 4.7f) return true;
  if (hands_.Aim({1.5f, 0.9f, 6.f}, 3.f))
    hands_.Key(engine::input::Key::W, true);
  else
    hands_.Stop();
  return false;
}

bool Autoplay::CrawlBack() {
  auto* d = game::PlayerDigger::instance;
  auto* move = d->player;
  float depth = move ? move->depth : 0;
  if (Body().z < 3.0f && !(move && move->Input_Crouch)) {
    hands_.Release();
    return true;
  }
  if (depth < -0.05f) {  // down a hole: up with the jetpack first, over the solid floor
    hands_.Hold("jetPack");
    bool facing = hands_.Aim({1.5f, 1.0f, 3.f}, 4.f);
    hands_.Key(engine::input::Key::W, facing);
    return false;
  }
  if (hands_.held() == "jetPack") hands_.Release();
  if (hands_.Aim({1.5f, 0.8f, 1.6f}, 3.f))
    hands_.Key(engine::input::Key::W, true);
  else
    hands_.Stop();
  return false;
}

bool Autoplay::DigOnce() {
  auto* d = game::PlayerDigger::instance;
  if (strikesBefore_ < 0) strikesBefore_ = d->strikes;
  if (d->strikes > strikesBefore_) {
    strikesBefore_ = -1;
    return true;
  }
  glm::vec3 spot = Body() + glm::vec3(0, -0.2f, 0.5f);
  if (hands_.Aim(spot, 4.f))
    hands_.Hold("digButton");
  else
    hands_.Release();
  return false;
}

// The ores within reach, one by one; true when none is in sight or the bag is full.
bool Autoplay::CollectOres() {
  auto& scene = *rt_->activeScene();
  auto* d = game::PlayerDigger::instance;
  auto* bag = game::InventoryManager::Instance;
  auto* ray = scene.FindObjectOfType<game::InteractObjs>();
  if (hands_.tapping()) return hands_.Tap("collectButton") && false;
  glm::vec3 eye = d->mainCam ? d->mainCam->transform()->position() : Body();
  game::ItemCollect* nearest = nullptr;
  float best = 2.8f;
  for (auto* ore : scene.FindObjectsOfType<game::ItemCollect>()) {
    if (!ore->gameObject()->activeInHierarchy() || !ore->colliderEnabled() || ore->transform()->localScale.x < 0.99f)
      continue;
    glm::vec3 at = ore->transform()->position() + glm::vec3(0, 0.04f, 0);
    float dist = glm::distance(at, eye);
    if (dist >= best || dist < 1e-3f) continue;
    // Only what can be seen: the first thing on the way to it must be the ore itself.
    auto hit = engine::physics::Raycast(eye, (at - eye) / dist, dist + 0.3f, game::layers::kRayMask,
                                        engine::physics::QueryTriggers::Collide);
    if (hit && hit->object == ore->gameObject()) best = dist, nearest = ore;
  }
  if (!bag || bag->currentCount >= bag->totalCapacity || !nearest) return true;
  bool aimed = hands_.Aim(nearest->transform()->position() + glm::vec3(0, 0.04f, 0), 2.f);
  if (ray && dynamic_cast<game::ItemCollect*>(ray->interactObjNow) && aimed) hands_.Tap("collectButton");
  return false;
}

bool Autoplay::LayOnTable() {
  auto& scene = *rt_->activeScene();
  auto* bag = game::InventoryManager::Instance;
  auto* table = scene.FindObjectOfType<game::TableSell>();
  if (hands_.tapping()) return hands_.Tap("collectButton") && false;
  if (!bag || !table || bag->IsEmpty()) return true;
  auto* ray = scene.FindObjectOfType<game::InteractObjs>();
  if (hands_.Aim(table->transform()->position() + glm::vec3(0, 0.78f, 0), 2.f) && ray && ray->interactObjNow == table)
    hands_.Tap("collectButton");
  return false;
}

bool Autoplay::Flush() {
  auto* toilet = game::PlayerDigger::instance->toiletDirt;
  if (!toilet || toilet->IsSafe()) return true;
  if (toilet->count != lastDirt_) {
    hands_.Release();  // each flush is a hold of its own
    lastDirt_ = toilet->count;
    return false;
  }
  return HoldOn(toilet, toilet->transform()->position() + glm::vec3(0, 0.45f, 0));
}

bool Autoplay::HideTool() {
  auto* d = game::PlayerDigger::instance;
  if (!d->hideBed || d->isHidingTool || !d->isClaimedPen) return true;
  return HoldOn(d->hideBed, d->hideBed->transform()->position() + glm::vec3(0, 0.3f, 0));
}

namespace {
// The cell's floor and its doorway: the prisoners' walkways do not reach into the player's cell
// (nobody else walks there), so the way in and out goes through the open door by hand.
bool InCell(glm::vec3 p) { return p.x > -0.05f && p.x < 3.05f && p.z > 0.f && p.z < 4.f; }
constexpr glm::vec3 kDoorIn{2.35f, 0.f, 0.2f};  // clear of the table beside the door
constexpr glm::vec3 kDoorOut{2.35f, 0.f, -0.7f};
}  // namespace

bool Autoplay::Go(glm::vec3 dest, float radius) {
  glm::vec3 body = Body();
  bool inside = InCell(body), there = InCell(dest);
  if (inside == there) return inside ? hands_.SteerTo(dest, radius, 1.5f) : hands_.WalkTo(dest, radius);
  if (inside) {  // out: to the doorway, then through it
    if (std::abs(body.x - kDoorIn.x) > 0.2f || body.z > kDoorIn.z + 0.2f) {  // square to the doorway first
      hands_.SteerTo(kDoorIn, 0.12f, 1.5f);
      return false;
    }
    hands_.SteerTo(kDoorOut, 0.15f, 1.5f);
    return false;
  }
  if (glm::length(glm::vec2(body.x - kDoorOut.x, body.z - kDoorOut.z)) > 0.3f && body.z < kDoorOut.z + 0.1f) {
    hands_.WalkTo(kDoorOut, 0.2f);
    return false;
  }
  hands_.SteerTo(kDoorIn + glm::vec3(0, 0, 0.3f), 0.15f, 1.5f);
  return false;
}

// Back through the hole first when in the crawl space; true once the body is on the cell's side.
bool Autoplay::OutOfCrawlSpace() { return !InCrawlSpace() || (CrawlBack() && false); }

bool Autoplay::WalkInside() {
  auto* inside = rt_->activeScene()->FindObjectOfType<game::TriggerInside>();
  if (!inside || inside->isInside) return true;
  if (!OutOfCrawlSpace()) return false;
  return Go({1.5f, 0.f, 1.8f}, 0.4f);
}

// Everything the guard looks for, out of sight: in the cell, the dirt flushed, the hole behind
// the box, the tool under the bed.
bool Autoplay::Tidy() {
  if (!WalkInside()) return false;
  if (!Flush()) return false;
  if (!CloseBox()) return false;
  return HideTool();
}

bool Autoplay::Knock(const char* path) {
  auto* o = rt_->activeScene()->Find(path);
  auto* knock = o ? o->GetComponent<game::KnockDoor>() : nullptr;
  if (!knock) return false;
  glm::vec3 at = o->transform().position();
  if (!hands_.WalkTo({at.x, 0.f, at.z + 0.9f}, 0.25f)) return false;  // within arm's reach
  return HoldOn(knock, at, "openButton", 2.f);
}

bool Autoplay::Sell() {
  auto* guard = TheGuard();
  if (guard && guard->currentState == game::GuardState::Giving && !hands_.tapping()) return true;
  if (hands_.tapping() || Shown(*rt_->activeScene(), "sellButton")) hands_.Tap("sellButton");
  return false;
}

bool Autoplay::TakeTakings() {
  auto* guard = TheGuard();
  if (!guard || guard->currentState != game::GuardState::Giving) return true;
  if (!guard->giveObj || !guard->giveObj->activeInHierarchy()) return false;
  // Back from the bars, clear of the spots where the traders come to hold out their goods
  // (their reach boxes would take the ray), with the bundle in reach through the open door.
  // When a trader still stands in the way, another spot after a while.
  static const glm::vec3 kSpots[] = {{1.4f, 0.f, 1.5f}, {1.9f, 0.f, 1.65f}, {1.0f, 0.f, 1.6f}};
  const glm::vec3& spot = kSpots[static_cast<int>((now_ - phaseStart_) / 5.0) % 3];
  if (!hands_.WalkTo(spot, 0.2f)) return false;
  // Held while the bundle is what the crosshair lights up; the hand sways a little.
  hands_.Aim(guard->giveObj->transform().position() + glm::vec3(0, 0.08f, 0), 1.f);
  auto* ray = rt_->activeScene()->FindObjectOfType<game::InteractObjs>();
  if (ray && dynamic_cast<game::WaterToTake*>(ray->interactObjNow))
    hands_.Hold("openButton");
  else
    hands_.Release();
  return false;
}

// At the bars in front of a trader: the item he holds out, then BUY.
bool Autoplay::Buy(const char* name) {
  auto& scene = *rt_->activeScene();
  auto* o = scene.Find(name);
  auto* trader = o ? o->GetComponent<game::Prisoner>() : nullptr;
  auto* c = game::CurrencyManager::Instance;
  if (!trader || !c) return false;
  if (tradeMoney_ < 0) tradeMoney_ = c->currentMoney;
  if (c->currentMoney < tradeMoney_) {
    if (hands_.tapping()) return hands_.Tap("buyButton") && false;
    // Paid: the item lands in the hands, then a step back from the bars.
    if (trader->currentObj && trader->giveObj && trader->giveObj->activeSelf() && trader->animator &&
        trader->animator->speed != 0)
      return false;
    Say("bought " + lastItem_ + " for " + std::to_string(tradeMoney_ - c->currentMoney) + " from " + name);
    tradeMoney_ = -1;
    return true;
  }
  glm::vec3 spot = trader->posSell->position() + glm::vec3(0, 0, 1.05f);
  if (!hands_.WalkTo(spot, 0.15f)) return false;
  auto* item = trader->currentObj;
  if (!item || !trader->giveObj || !trader->giveObj->activeSelf()) return false;
  if (hands_.tapping()) return hands_.Tap(Shown(scene, "buyButton") ? "buyButton" : "collectButton") && false;
  auto* ray = scene.FindObjectOfType<game::InteractObjs>();
  bool aimed = hands_.Aim(item->transform()->position(), 1.f);
  if (Shown(scene, "buyButton")) {
    lastItem_ = item->properties().name;
    hands_.Tap("buyButton");
    return false;
  }
  if (aimed && ray && ray->interactObjNow == item) hands_.Tap("collectButton");
  return false;
}

bool Autoplay::Eat() {
  auto* f = game::FlowManager::instance;
  engine::GameObject* food = f ? f->foodLunch : nullptr;
  if (!food || !food->activeInHierarchy()) return false;
  glm::vec3 at = food->transform().position();
  if (!Go({at.x, 0.f, at.z - 0.9f}, 0.3f)) return false;
  return HoldOn(food->GetComponent<game::FoodGive>(), at + glm::vec3(0, 0.1f, 0), "openButton", 2.f);
}

bool Autoplay::Treadmill() {
  auto* f = game::FlowManager::instance;
  if (f && f->isRunning) return true;
  auto* runner = rt_->activeScene()->FindObjectOfType<game::Runner>();
  if (!runner) return false;
  glm::vec3 at = runner->transform()->position();
  if (!Go({at.x, 0.f, at.z - 1.5f}, 0.3f)) return false;
  return HoldOn(runner, at + glm::vec3(0, 0.3f, 0), "openButton", 2.f);
}

bool Autoplay::RunTaps() {
  auto* f = game::FlowManager::instance;
  if (f && !f->isRunning && !hands_.tapping()) return true;
  hands_.Tap("runButton");
  return false;
}

bool Autoplay::Ladder() {
  auto* o = rt_->activeScene()->Find("Ladder");
  auto* ladder = o ? o->GetComponent<game::Ladder>() : nullptr;
  if (!ladder) return false;
  glm::vec3 at = o->transform().position();
  if (!Go({at.x, 0.f, at.z + 1.1f}, 0.3f)) return false;
  return HoldOn(ladder, at + glm::vec3(0, 1.f, 0), "openButton", 2.f);
}

bool Autoplay::PickShovel() {
  auto* d = game::PlayerDigger::instance;
  if (d->isClaimedShovel) return true;
  auto* o = rt_->activeScene()->Find("ShovelPickup");
  if (!o) return false;
  glm::vec3 at = o->transform().position();
  if (!hands_.SteerTo({at.x, 0.f, at.z - 0.7f}, 0.2f, 0.6f)) return false;
  return HoldOn(o->GetComponent<game::ShovelPickup>(), at + glm::vec3(0, 0.1f, 0));
}

// ---- what the screen asks first --------------------------------------------------------

// The guard is about to check the cell, or is checking it, or lunch is ending.
bool Autoplay::Danger() const {
  auto* f = game::FlowManager::instance;
  auto* m = game::MissionManager::instance;
  if (!f || !m) return false;
  // He is at the cell, or on his way to it.
  auto* guard = TheGuard();
  if (guard && guard->gameObject()->activeInHierarchy() && guard->currentState != game::GuardState::Returning &&
      guard->currentState != game::GuardState::Lunch)
    return true;
  if (!f->isCountingEvent) return false;
  float left = f->timeEventDuration - f->eventTime;
  if ((f->currentTimeEvent == E::guardback && !f->toLunch) || f->currentTimeEvent == E::buying) return left <= kTidyAhead;
  return f->currentTimeEvent == E::afterlunch && left <= kTidyAhead;
}

bool Autoplay::Interrupts() {
  auto& scene = *rt_->activeScene();
  auto* f = game::FlowManager::instance;
  if (f && f->isBusted) {
    if (!hands_.tapping() && !sawBust_) {
      sawBust_ = true;
      hands_.ReleaseAll();
      Say(std::string("busted: ") + std::string(engine::NameOf(f->reasonDie)) + "; giving up (the dig is lost)");
    }
    hands_.Tap("dieButton");
    phase_ = 0;
    return true;
  }
  sawBust_ = false;
  for (const char* popup : {"rateLaterButton", "claimDoneTutButton"})
    if (Shown(scene, popup) || (hands_.tapping() && hands_.held() == popup)) {
      hands_.Tap(popup);
      return true;
    }
  if (f && f->isRunning) return false;  // on the treadmill nobody checks
  // Selling to him and taking his bundle are lessons of their own; every other visit is tidied for.
  const game::MissionItem* lesson = game::MissionManager::instance ? game::MissionManager::instance->current() : nullptr;
  bool withGuard = lesson && (lesson->type == M::click_sell || lesson->type == M::interact_watertotake);
  if (!withGuard && Danger()) {
    if (!tidying_) {
      hands_.ReleaseAll();
      Say("tidying the cell for the guard");
    }
    tidying_ = true;
    if (Tidy()) hands_.ReleaseAll();  // and wait, still, until he is gone
    return true;
  }
  if (tidying_) {
    tidying_ = false;
    phase_ = 0;  // the lesson again from its start: its steps see what is already done
  }
  return false;
}

// ---- the lessons --------------------------------------------------------------------------

void Autoplay::Play(int index) {
  auto* m = game::MissionManager::instance;
  auto& mi = m->missionItems[static_cast<size_t>(index)];
  auto* d = game::PlayerDigger::instance;
  cursor_ = 0;
  switch (mi.type) {
    case M::drag_look: {  // look around until the bed is in sight
      auto* bed = d->hideBed;
      if (bed) hands_.Aim(bed->transform()->position() + glm::vec3(0, 0.3f, 0), 1.f);
      return;
    }
    case M::drag_move: {  // to and fro in the cell
      glm::vec3 legs[2] = {{1.1f, 0, 2.4f}, {1.9f, 0, 1.2f}};
      if (hands_.SteerTo(legs[walkLeg_ % 2], 0.2f, 1.3f)) ++walkLeg_;
      return;
    }
    case M::interact_pencil:
      Run([&] { return TakePen(); });
      return;
    case M::box_check_open:
    case M::move_bed:
      if (!Run([&] { return WalkInside(); })) return;
      if (mi.type == M::move_bed && !Run([&] { return CloseBox(); })) return;
      Run([&] { return OpenBox(); });
      return;
    case M::break_wall:
      if (!Run([&] { return NeedTool(); })) return;
      Run([&] { return BreakWall(1); });
      return;
    case M::click_dig:
      if (!Run([&] { return CrawlIn(); })) return;
      Run([&] { return DigOnce(); });
      return;
    case M::interact_items:
      if (!Run([&] { return CollectOres(); })) return;
      if (!Run([&] { return DigOnce(); })) return;
      phase_ = 0;  // nothing in sight: dig a little and look again
      return;
    case M::interact_table:
      if (!Run([&] { return CrawlBack(); })) return;
      Run([&] { return LayOnTable(); });
      return;
    case M::box_check_close:
      Run([&] { return CloseBox(); });
      return;
    case M::hide_tools:
      Run([&] { return HideTool(); });
      return;
    case M::interact_toilet:
      Run([&] { return Flush(); });
      return;
    case M::click_sell:
      // Knocked once he is on his way.
      if (!Run([&] { return (TheGuard() && TheGuard()->gameObject()->activeSelf()) || Knock("KnockBars"); })) return;
      Run([&] { return Sell(); });
      return;
    case M::interact_watertotake:
      Run([&] { return TakeTakings(); });
      return;
    case M::click_buy_fillE:
      Run([&] { return Buy("Cook"); });
      return;
    case M::click_buy_shovel:
      Run([&] { return Buy("PenTrader"); });
      return;
    case M::trigger_cell:
      if (!Run([&] { return OpenBox(); })) return;
      if (!Run([&] { return CrawlIn(); })) return;
      Run([&] { return CrawlBack(); });
      return;
    case M::check_timelunch:
      Run([&] { return Tidy(); });
      return;
    case M::interact_eatlunch:
      Run([&] { return Eat(); });
      return;
    case M::interact_treadmil:
      Run([&] { return Treadmill(); });
      return;
    case M::click_when_run:
      Run([&] { return RunTaps(); });
      return;
    case M::interact_ladder:
      if (!Run([&] { return RunTaps(); })) return;  // the run the last lesson started, to its end
      Run([&] { return Ladder(); });
      return;
    case M::knock_door:
    case M::call_guard_back:
      if (!Run([&] { return Tidy(); })) return;
      Run([&] { return Knock("KnockDoor"); });
      return;
    case M::break_sec_wall:
      if (!Run([&] { return NeedTool(); })) return;
      if (!Run([&] { return OpenBox(); })) return;
      if (!Run([&] { return CrawlIn(); })) return;
      if (!Run([&] { return hands_.SteerTo({1.5f, 0.f, 5.45f}, 0.15f, 0.7f); })) return;
      Run([&] { return BreakWall(2); });
      return;
    case M::pick_shovel:
      if (!Run([&] { return OpenBox(); })) return;
      if (!Run([&] { return CrawlIn(); })) return;
      Run([&] { return PickShovel(); });
      return;
  }
}

void Autoplay::Tick(double now, engine::Runtime& rt, engine::input::Input& input) {
  if (failed_ || rt.time.frameCount == 0) return;  // nothing has started before the first frame
  rt_ = &rt;
  now_ = now;
  hands_.Begin(rt, input);
  auto* m = game::MissionManager::instance;
  if (!game::PlayerDigger::instance || !m || !game::FlowManager::instance) return Fail("no player, chain or clock in the scene");

  // Lessons completed since the last tick.
  if (seen_ < 0) {
    seen_ = m->indexMission;
    missionStart_ = now;
    if (!m->chainFinished())
      Say("playing from lesson " + std::to_string(seen_) + " " +
          std::string(engine::NameOf(m->missionItems[static_cast<size_t>(seen_)].type)));
  }
  while (seen_ < m->indexMission) {
    Say("mission " + std::to_string(seen_ + 1) + "/" + std::to_string(m->missionItems.size()) + " done: " +
        std::string(engine::NameOf(m->missionItems[static_cast<size_t>(seen_)].type)));
    ++seen_;
    missionStart_ = now;
    phase_ = 0;
    phaseStart_ = now;
    strikesBefore_ = -1;
    tradeMoney_ = -1;
    hands_.ReleaseAll();
    if (m->chainFinished()) Say("the mission chain is complete; keeping the cell tidy for the guard");
  }
  chainDone_ = m->chainFinished();
  if (Interrupts() || chainDone_) return;
  // Between a lesson and the next one's start (its delay) there is nothing to do.
  if (!m->current()) return;
  auto type = m->missionItems[static_cast<size_t>(seen_)].type;
  double limit = type == M::check_timelunch ? kWaitLimit : kMissionLimit;
  if (now - missionStart_ > limit) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "could not finish mission %d %s in %d s (stuck at step %d)", seen_ + 1,
                  std::string(engine::NameOf(type)).c_str(), static_cast<int>(limit), phase_ + 1);
    return Fail(buf);
  }
  Play(seen_);
}

}  // namespace app
