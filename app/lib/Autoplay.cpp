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
#include "game/npc/TriggerPrison.h"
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

bool Shown(BotLookup& find, engine::Runtime& rt, const char* control) {
  auto* o = find.Control(rt, control);
  return o && o->activeInHierarchy();
}

// Lunch and the time back from it: the cell block is open.
bool LunchOn() {
  auto* f = game::FlowManager::instance;
  return f && f->isCountingEvent && (f->currentTimeEvent == E::lunch || f->currentTimeEvent == E::afterlunch);
}

// Lessons played in the canteen, open only at lunch: one that starts before it (the game was
// started again after the morning) waits for it as the lunch lesson does.
bool AtLunch(game::missionType t) {
  return t == M::interact_eatlunch || t == M::interact_treadmil || t == M::click_when_run || t == M::interact_ladder;
}

glm::vec3 Body() {
  auto* d = game::PlayerDigger::instance;
  return d ? d->transform()->position() : glm::vec3(0.f);
}

}  // namespace

void Autoplay::Say(const std::string& what) { say_(Clock() + "  " + what); }

void Autoplay::Fail(const std::string& why) {
  hands_.ReleaseAll();
  Say("autoplay stopped: " + why);
  failed_ = true;
}

// ---- the steps ----------------------------------------------------------------------------

namespace {
// Measures of the player's body and reach, not places: those come from the scene (BotMap).
constexpr float kInTheHole = -0.15f;      // the body's middle this near the wall's plane: the capsule is in the hole
constexpr float kThroughTheHole = 0.6f;   // past the wall by a body's length: in the crawl space
constexpr float kCrawlLookAhead = 1.9f;   // how far ahead the view is held while crawling in
constexpr float kStrikeStandOff = 0.6f;   // before a wall, to strike it
constexpr float kReachDown = 0.7f;        // before a thing on the ground, to pick it up
constexpr float kDigAhead = 0.5f;         // the ground dug, ahead of the feet ...
constexpr float kDigBelow = 0.2f;         // ... and below them
constexpr float kCrawlLook = 0.9f;        // heights above the floor the view is held at: crawling in,
constexpr float kClimbLook = 1.0f;        // flying up the hole,
constexpr float kCrawlBackLook = 0.8f;    // crawling back,
constexpr float kLowLook = 0.6f;          // and bent low
constexpr float kNearCell = 0.6f;         // a thing this near the cell's volume is used from inside it
constexpr float kFarReach = 2.2f;         // reach over a prop's sliding way, or through the open door
}  // namespace

bool Autoplay::InCrawlSpace() const { return map_.PastWall(Body()) > kInTheHole; }

bool Autoplay::ReachFor(StandFor where, int nth) {
  glm::vec3 body = Body();
  if (!where.within && map_.cell().Holds(where.at, kNearCell)) where.within = map_.cell();
  for (const Box& b : map_.traderSpots()) where.avoid.push_back(b);
  if (map_.IsStand(where, body)) {
    hands_.Stop();
    return true;
  }
  if (glm::distance(stand_.at, where.at) > 0.1f || stand_.nth != nth || now_ - stand_.when > 2.0) {
    bool had = stand_.stand.has_value() || stand_.when < 0, shut = false;
    stand_ = {where.at, nth, now_, map_.Stand(where, body, nth, &shut)};
    // Said once; a door on the way is waited for quietly (the cell door opens at lunch).
    if (!stand_.stand && had && !shut)
      Say("no place to stand within reach of " + (where.thing ? where.thing->name : std::string("the spot")) +
          "; trying again");
  }
  if (!stand_.stand) {
    hands_.Stop();
    return false;
  }
  return hands_.WalkTo(*stand_.stand, 0.15f);
}

bool Autoplay::HoldHere(game::Interactable* target, glm::vec3 at, const char* control, float tolerance) {
  if (!target) return false;
  hands_.Stop();
  auto* ray = find_.One<game::InteractObjs>(*rt_);
  bool aimed = hands_.Aim(at, tolerance);
  if (ray && ray->interactObjNow == target && (aimed || hands_.held() == control))
    hands_.Hold(control);
  else if (hands_.held() == control)
    hands_.Release();
  return false;
}

bool Autoplay::HoldOn(game::Interactable* target, const char* control, float tolerance, StandFor where) {
  if (!target) return false;
  where.at = AimPoint(target);
  if (!where.thing && target->col) where.thing = target->col->gameObject();
  // Once held, the hold goes on from where it started.
  if (hands_.held() != control && !ReachFor(where)) return false;
  return HoldHere(target, where.at, control, tolerance);
}

bool Autoplay::TakePen() {
  auto* d = game::PlayerDigger::instance;
  if (d->isClaimedPen && !d->isHidingTool) return true;
  if (!d->hideBed) return false;
  return HoldOn(d->hideBed);
}

// The tool back from under the bed, when it was hidden there for the guard.
bool Autoplay::NeedTool() {
  auto* d = game::PlayerDigger::instance;
  if (!d->isHidingTool) return true;
  if (!OutOfCrawlSpace()) return false;
  return TakePen();
}

namespace {
// Where the box sweeps on its way between its two places, for the body to keep out of.
std::vector<Box> SlidingWay(const game::MoveObj& box) {
  std::vector<Box> way;
  auto here = BoxOf(box.gameObject());
  if (!here) return way;
  glm::vec3 at = box.transform()->position();
  for (float t = 0; t <= 1.001f; t += 0.25f) way.push_back(here->Moved(glm::mix(box.startPos, box.movePos, t) - at));
  return way;
}
}  // namespace

// The box moved aside (`open`) or back, from clear of the way it slides.
bool Autoplay::MoveBox(bool open) {
  auto* box = find_.One<game::MoveObj>(*rt_);
  if (!box || (box->isOpen == open && !box->isMoving)) return true;
  if (box->isMoving) return false;
  if (!OutOfCrawlSpace()) return false;
  StandFor clear;
  clear.avoid = SlidingWay(*box);
  clear.reach = kFarReach;
  return HoldOn(box, "openButton", 1.5f, clear);
}

bool Autoplay::BreakWall(int num) {
  game::Breakable* wall = map_.wall(num);
  if (!wall) {
    Fail("the scene has no breakable wall " + std::to_string(num));
    return false;
  }
  if (wall->broke) return true;
  // A spot of bare brick: junk stuck in the wall would take the strike instead. The spots are
  // spread over the wall's face.
  auto* d = game::PlayerDigger::instance;
  glm::vec3 eye = d->mainCam ? d->mainCam->transform()->position() : Body();
  glm::vec3 centre = wall->transform()->position(), spot = centre;
  glm::vec3 half(0.f);
  if (wall->col) {
    auto b = wall->col->bounds();
    if (b.valid) half = b.size() * 0.5f;
  }
  glm::vec3 side = glm::cross(glm::vec3(0, 1, 0), map_.crawlDir());
  float across = std::abs(glm::dot(half, side)), up = half.y;
  auto bare = [&](glm::vec3 at) {
    glm::vec3 dir = at - eye;
    float len = glm::length(dir);
    auto hit = engine::physics::Raycast(eye, dir / len, len + 0.5f, game::layers::kRayMask,
                                        engine::physics::QueryTriggers::Collide);
    return hit && hit->object && hit->object->tag == "break";
  };
  // The spot taken stays while it is bare: the head's bob moves the eye, and a search each frame
  // could swing the aim between two spots and let go of the button before a strike lands.
  if (wallSpot_ && bare(*wallSpot_)) {
    spot = *wallSpot_;
  } else {
    wallSpot_.reset();
    for (glm::vec2 o : {glm::vec2(0, 0), {0.58f, 0.43f}, {-0.58f, 0.43f}, {0.58f, -0.43f}, {-0.58f, -0.43f}, {0, 0.57f}, {0, -0.57f}}) {
      glm::vec3 at = centre + side * (o.x * across) + glm::vec3(0, o.y * up, 0);
      if (bare(at)) {
        spot = at;
        wallSpot_ = at;
        break;
      }
    }
  }
  // Junk stuck in the wall next to the spot can catch the interaction ray (TAKE shows, BREAK
  // does not): taken first while the bag has room, the way a person would; else another spot.
  if (hands_.tapping()) return hands_.Tap("collectButton") && false;
  auto* ray = find_.One<game::InteractObjs>(*rt_);
  if (ray && dynamic_cast<game::ItemCollect*>(ray->interactObjNow) && hands_.Aim(spot, 1.5f)) {
    auto* bag = game::InventoryManager::Instance;
    hands_.Release();
    if (bag && bag->currentCount < bag->totalCapacity) hands_.Tap("collectButton");
    else wallSpot_.reset();
    return false;
  }
  if (hands_.Aim(spot, 1.5f))
    hands_.Hold("breakButton");
  else if (hands_.held() != "breakButton")
    hands_.Release();
  return false;
}

bool Autoplay::CrawlIn() {
  if (map_.PastWall(Body()) > kThroughTheHole) return true;
  if (hands_.Aim(map_.OnCrawlLine(kCrawlLookAhead, kCrawlLook), 3.f))
    hands_.Key(engine::input::Key::W, true);
  else
    hands_.Stop();
  return false;
}

bool Autoplay::CrawlBack() {
  auto* d = game::PlayerDigger::instance;
  auto* move = d->player;
  float depth = move ? move->depth : 0;
  glm::vec3 body = Body();
  if (!map_.InTunnel(body) && map_.PastWall(body) < 0 && !(move && move->Input_Crouch)) {
    hands_.Release();
    return true;
  }
  glm::vec3 home = map_.cellMiddle();
  if (depth < -0.05f) {  // down a hole: up with the jetpack first, over the solid floor
    hands_.Hold("jetPack");
    bool facing = hands_.Aim({home.x, kClimbLook, home.z}, 4.f);
    hands_.Key(engine::input::Key::W, facing);
    return false;
  }
  if (hands_.held() == "jetPack") hands_.Release();
  if (hands_.Aim({home.x, kCrawlBackLook, home.z}, 3.f))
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
  glm::vec3 spot = Body() + map_.crawlDir() * kDigAhead - glm::vec3(0, kDigBelow, 0);
  if (hands_.Aim(spot, 4.f))
    hands_.Hold("digButton");
  else
    hands_.Release();
  return false;
}

// The ores within reach, one by one; true when none is in sight or the bag is full.
bool Autoplay::CollectOres() {
  auto* d = game::PlayerDigger::instance;
  auto* bag = game::InventoryManager::Instance;
  auto* ray = find_.One<game::InteractObjs>(*rt_);
  if (hands_.tapping()) return hands_.Tap("collectButton") && false;
  glm::vec3 eye = d->mainCam ? d->mainCam->transform()->position() : Body();
  game::ItemCollect* nearest = nullptr;
  float best = 2.8f;
  // The colliders near the eye, not every ore of the scene: a deep run has spawned thousands. The
  // bounds alone: a sphere test would be run against every terrain triangle in reach.
  const glm::vec3 reach(best);
  struct Candidate {
    game::ItemCollect* ore;
    glm::vec3 at;
    float dist;
  };
  std::vector<Candidate> near;
  for (auto* col : engine::physics::BoundsInBox(eye - reach, eye + reach, engine::physics::kAllLayers,
                                                engine::physics::QueryTriggers::Collide)) {
    auto* ore = col ? col->gameObject()->GetComponent<game::ItemCollect>() : nullptr;
    if (!ore || !ore->gameObject()->activeInHierarchy() || !ore->colliderEnabled() || ore->transform()->localScale().x < 0.99f)
      continue;
    glm::vec3 at = ore->transform()->position() + glm::vec3(0, 0.04f, 0);
    float dist = glm::distance(at, eye);
    if (dist >= best || dist < 1e-3f) continue;
    near.push_back({ore, at, dist});
  }
  // Nearest first, so the first one seen is the one to take: most ores in reach are still in the
  // ground, and each look is a ray through the terrain.
  std::stable_sort(near.begin(), near.end(), [](const Candidate& a, const Candidate& b) { return a.dist < b.dist; });
  for (const Candidate& c : near) {
    // Only what can be seen: the first thing on the way to it must be the ore itself.
    auto hit = engine::physics::Raycast(eye, (c.at - eye) / c.dist, c.dist + 0.3f, game::layers::kRayMask,
                                        engine::physics::QueryTriggers::Collide);
    if (hit && hit->object == c.ore->gameObject()) {
      nearest = c.ore;
      break;
    }
  }
  if (!bag || bag->currentCount >= bag->totalCapacity || !nearest) return true;
  bool aimed = hands_.Aim(nearest->transform()->position() + glm::vec3(0, 0.04f, 0), 2.f);
  if (ray && dynamic_cast<game::ItemCollect*>(ray->interactObjNow) && aimed) hands_.Tap("collectButton");
  return false;
}

bool Autoplay::LayOnTable() {
  auto* bag = game::InventoryManager::Instance;
  auto* table = find_.One<game::TableSell>(*rt_);
  if (hands_.tapping()) return hands_.Tap("collectButton") && false;
  if (!bag || !table || bag->IsEmpty()) return true;
  StandFor where;
  where.at = AimPoint(table);
  where.thing = table->col ? table->col->gameObject() : table->gameObject();
  if (!ReachFor(where)) return false;
  auto* ray = find_.One<game::InteractObjs>(*rt_);
  if (hands_.Aim(where.at, 2.f) && ray && ray->interactObjNow == table) hands_.Tap("collectButton");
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
  return HoldOn(toilet);
}

bool Autoplay::HideTool() {
  auto* d = game::PlayerDigger::instance;
  if (!d->hideBed || d->isHidingTool || !d->isClaimedPen) return true;
  return HoldOn(d->hideBed);
}

// Back through the hole first when in the crawl space; true once the body is on the cell's side.
bool Autoplay::OutOfCrawlSpace() { return !InCrawlSpace() || (CrawlBack() && false); }

bool Autoplay::WalkInside() {
  auto* inside = find_.One<game::TriggerInside>(*rt_);
  if (!inside || inside->isInside) return true;
  if (!OutOfCrawlSpace()) return false;
  return hands_.WalkTo(map_.cellMiddle(), 0.4f);
}

// Everything the guard looks for, out of sight: in the cell, the dirt flushed, the hole behind
// the box, the tool under the bed.
bool Autoplay::Tidy() {
  if (!WalkInside()) return false;
  if (!Flush()) return false;
  if (!MoveBox(false)) return false;
  return HideTool();
}

bool Autoplay::Knock(const char* path) {
  auto* o = rt_->activeScene()->Find(path);
  auto* knock = o ? o->GetComponent<game::KnockDoor>() : nullptr;
  if (!knock) return false;
  return HoldOn(knock, "openButton", 2.f);
}

bool Autoplay::Sell() {
  auto* guard = TheGuard();
  if (guard && guard->currentState == game::GuardState::Giving && !hands_.tapping()) return true;
  if (hands_.tapping() || Shown(find_, *rt_, "sellButton")) hands_.Tap("sellButton");
  return false;
}

bool Autoplay::TakeTakings() {
  auto* guard = TheGuard();
  if (!guard || guard->currentState != game::GuardState::Giving) return true;
  if (!guard->giveObj || !guard->giveObj->activeInHierarchy()) return false;
  auto* bundle = guard->giveObj->GetComponentInChildren<game::WaterToTake>();
  if (!bundle) return false;
  // From inside the cell, clear of the spots where the traders come to hold out their goods
  // (their reach boxes would take the ray), with the bundle in reach through the open door.
  // When a trader still stands in the way, another stand after a while.
  StandFor where;
  where.at = AimPoint(bundle);
  where.thing = bundle->col ? bundle->col->gameObject() : guard->giveObj;
  where.within = map_.cell();
  where.reach = kFarReach;
  if (!ReachFor(where, static_cast<int>((now_ - phaseStart_) / 5.0) % 3)) return false;
  // Held while the bundle is what the crosshair lights up; the hand sways a little.
  hands_.Aim(where.at, 1.f);
  auto* ray = find_.One<game::InteractObjs>(*rt_);
  if (ray && dynamic_cast<game::WaterToTake*>(ray->interactObjNow))
    hands_.Hold("openButton");
  else
    hands_.Release();
  return false;
}

// At the bars in front of the trader of that track (in the box where standing calls him): the
// item he holds out, then BUY.
bool Autoplay::Buy(game::UpdateThingsType track, float near) {
  game::Prisoner* trader = nullptr;
  for (auto* p : find_.All<game::Prisoner>(*rt_))
    if (p->typeUpdate == track && p->gameObject()->activeInHierarchy()) trader = p;
  auto* c = game::CurrencyManager::Instance;
  if (!trader) {
    Fail("nobody here trades " + std::string(engine::NameOf(track)));
    return false;
  }
  if (!c) return false;
  const std::string& name = trader->gameObject()->name;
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
  std::optional<Box> spot;
  for (auto* t : find_.All<game::TriggerPrison>(*rt_))
    if (t->prison == trader) spot = BoxOf(t->gameObject());
  if (!spot) {
    Fail("no spot calls " + name + " to the bars (his TriggerPrison)");
    return false;
  }
  if (!hands_.WalkTo({spot->centre().x, Body().y, spot->centre().z}, near)) return false;
  auto* item = trader->currentObj;
  if (!item || !trader->giveObj || !trader->giveObj->activeSelf()) return false;
  if (hands_.tapping()) return hands_.Tap(Shown(find_, *rt_, "buyButton") ? "buyButton" : "collectButton") && false;
  auto* ray = find_.One<game::InteractObjs>(*rt_);
  bool aimed = hands_.Aim(item->transform()->position(), 1.f);
  if (Shown(find_, *rt_, "buyButton")) {
    lastItem_ = item->properties().name;
    hands_.Tap("buyButton");
    return false;
  }
  if (aimed && ray && ray->interactObjNow == item) hands_.Tap("collectButton");
  return false;
}

bool Autoplay::TapOn(game::Interactable* target) {
  if (hands_.tapping()) return hands_.Tap("collectButton") && false;
  if (!target) return false;
  StandFor where;
  where.at = AimPoint(target);
  where.thing = target->col ? target->col->gameObject() : target->gameObject();
  if (!ReachFor(where)) return false;
  auto* ray = find_.One<game::InteractObjs>(*rt_);
  if (hands_.Aim(where.at, 2.f) && ray && ray->interactObjNow == target) hands_.Tap("collectButton");
  return false;
}

bool Autoplay::Eat() {
  auto* f = game::FlowManager::instance;
  engine::GameObject* food = f ? f->foodLunch : nullptr;
  if (!food || !food->activeInHierarchy()) return false;
  return HoldOn(food->GetComponent<game::FoodGive>(), "openButton", 2.f);
}

bool Autoplay::Treadmill() {
  auto* f = game::FlowManager::instance;
  if (f && f->isRunning) return true;
  return HoldOn(find_.One<game::Runner>(*rt_), "openButton", 2.f);
}

bool Autoplay::RunTaps() {
  auto* f = game::FlowManager::instance;
  if (f && !f->isRunning && !hands_.tapping()) return true;
  hands_.Tap("runButton");
  return false;
}

bool Autoplay::Ladder() { return HoldOn(find_.One<game::Ladder>(*rt_), "openButton", 2.f); }

// In the pocket behind the second wall, off the walkways: straight to it along the crawl space.
bool Autoplay::PickShovel() {
  auto* d = game::PlayerDigger::instance;
  if (d->isClaimedShovel) return true;
  auto* shovel = find_.One<game::ShovelPickup>(*rt_);
  if (!shovel) return false;
  glm::vec3 at = AimPoint(shovel);
  glm::vec3 stand = at - map_.crawlDir() * kReachDown;
  if (!hands_.SteerTo({stand.x, 0.f, stand.z}, 0.2f, kLowLook)) return false;
  return HoldHere(shovel, at);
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
  auto* f = game::FlowManager::instance;
  if (f && f->isBusted) {
    if (chainDone_) return ReviveOrGiveUp();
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
  free_.bustedAt = -1;
  for (const char* popup : {"rateLaterButton", "claimDoneTutButton"})
    if (Shown(find_, *rt_, popup) || (hands_.tapping() && hands_.held() == popup)) {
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
    if (chainDone_ && ClosePanels()) return true;
    if (chainDone_ && !ClimbShaft()) return true;  // free play's shaft is deeper than any lesson's hole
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
      if (bed) hands_.Aim(AimPoint(bed), 1.f);
      return;
    }
    case M::drag_move: {  // to and fro between the lesson's zone and where it started
      if (!legHome_) legHome_ = Body();
      glm::vec3 zone = mi.zoneObj ? mi.zoneObj->transform().position() : map_.cellMiddle();
      glm::vec3 to = walkLeg_ % 2 ? *legHome_ : zone, body = Body();
      // A leg also ends where the body stops coming nearer: the zone reaches under the bed,
      // which stands in the way whenever the props are all on (after a new start).
      float left = glm::length(glm::vec2(to.x - body.x, to.z - body.z));
      if (left < legNearest_ - 0.05f) legNearest_ = left, legNearestAt_ = now_;
      if (hands_.WalkTo(to, 0.2f) || now_ - legNearestAt_ > 1.0) {
        ++walkLeg_;
        legNearest_ = 1e9f;
        legNearestAt_ = now_;
      }
      return;
    }
    case M::interact_pencil:
      Run([&] { return TakePen(); });
      return;
    case M::box_check_open:
    case M::move_bed:
      if (!Run([&] { return WalkInside(); })) return;
      if (mi.type == M::move_bed && !Run([&] { return MoveBox(false); })) return;
      Run([&] { return MoveBox(true); });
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
      if (!Run([&] { return CrawlIn(); })) return;  // a new start puts the body back in the cell
      if (!Run([&] { return CollectOres(); })) return;
      if (!Run([&] { return DigOnce(); })) return;
      phase_ = 0;  // nothing in sight: dig a little and look again
      return;
    case M::interact_table:
      if (!Run([&] { return CrawlBack(); })) return;
      Run([&] { return LayOnTable(); });
      return;
    case M::box_check_close:
      Run([&] { return MoveBox(false); });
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
      Run([&] { return Buy(game::UpdateThingsType::fill_energy); });
      return;
    case M::click_buy_shovel:
      Run([&] { return Buy(game::UpdateThingsType::breaker); });
      return;
    case M::trigger_cell:
      if (!Run([&] { return MoveBox(true); })) return;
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
      // The run the treadmill lesson started; after a new start there is none, and the
      // treadmill starts one again.
      if (!Run([&] { return Treadmill(); })) return;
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
      if (!Run([&] { return MoveBox(true); })) return;
      if (!Run([&] { return CrawlIn(); })) return;
      if (!Run([&] {
            auto* wall = map_.wall(2);
            if (!wall) return BreakWall(2);  // which says so
            glm::vec3 front = wall->transform()->position() - map_.crawlDir() * kStrikeStandOff;
            return hands_.SteerTo({front.x, 0.f, front.z}, 0.15f, kLowLook);
          }))
        return;
      Run([&] { return BreakWall(2); });
      return;
    case M::pick_shovel:
      if (!Run([&] { return MoveBox(true); })) return;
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
  if (boot_.Waiting(rt, hands_)) return;
  auto* m = game::MissionManager::instance;
  if (!game::PlayerDigger::instance || !m || !game::FlowManager::instance) return Fail("no player, chain or clock in the scene");
  if (std::string missing; !map_.Read(*rt.activeScene(), missing)) return Fail(missing);

  // Lessons completed since the last tick.
  if (seen_ < 0) {
    seen_ = m->indexMission;
    missionStart_ = now;
    startedBeforeLunch_ = !LunchOn();
    if (!m->chainFinished())
      Say("playing from lesson " + std::to_string(seen_) + " " +
          std::string(engine::NameOf(m->missionItems[static_cast<size_t>(seen_)].type)));
  }
  while (seen_ < m->indexMission) {
    Say("mission " + std::to_string(seen_ + 1) + "/" + std::to_string(m->missionItems.size()) + " done: " +
        std::string(engine::NameOf(m->missionItems[static_cast<size_t>(seen_)].type)));
    ++seen_;
    missionStart_ = now;
    startedBeforeLunch_ = !LunchOn();
    phase_ = 0;
    phaseStart_ = now;
    strikesBefore_ = -1;
    tradeMoney_ = -1;
    hands_.ReleaseAll();
    if (m->chainFinished()) Say("the mission chain is complete; keeping the cell tidy for the guard");
  }
  chainDone_ = m->chainFinished();
  if (chainDone_) DayLine();
  if (Interrupts()) return;
  // Once the chain has nothing more to play: at lunch the tray, a few bets at the cups table,
  // hoops, the treadmill; otherwise free play, and the auction's lots when they end.
  if (chainDone_ && FreePlayLunch(false)) return;
  if (chainDone_ && FreePlayDoors()) return;
  if (chainDone_ && cups_.Tick(now, rt, input, hands_)) return;
  if (ball_.Play(now, rt, hands_, map_.cellMiddle())) return;
  if (chainDone_ && FreePlayLunch(true)) return;
  if (chainDone_ && free_.step == BotFreePlay::Step::Idle && AuctionErrand()) return;
  if (chainDone_ && FreePlay()) return;
  if (chainDone_) return;
  // Between a lesson and the next one's start (its delay) there is nothing to do.
  if (!m->current()) return;
  auto type = m->missionItems[static_cast<size_t>(seen_)].type;
  double limit = type == M::check_timelunch || (AtLunch(type) && startedBeforeLunch_) ? kWaitLimit : kMissionLimit;
  if (now - missionStart_ > limit) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "could not finish mission %d %s in %d s (stuck at step %d)", seen_ + 1,
                  std::string(engine::NameOf(type)).c_str(), static_cast<int>(limit), phase_ + 1);
    return Fail(buf);
  }
  Play(seen_);
}

}  // namespace app
