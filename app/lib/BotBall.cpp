#include "app/lib/BotBall.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "game/flow/FlowManager.h"
#include "game/minigames/Ball.h"
#include "game/missions/MissionManager.h"
#include "game/npc/Guard.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Layers.h"
#include "game/prison/InteractObjs.h"
#include "game/prison/Triggers.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/ItemCollect.h"
#include "game/underground/ItemPickup.h"

#include <cmath>
#include <iterator>

namespace app {
namespace {

using E = game::TimeDurationEventName;

// How far over the rim the throw looks: the impulse is strong enough for a short high arc. After
// a miss the next throw tries a little lower or higher, the way a person finds his arc; a
// basket keeps the angle that made it.
constexpr float kAimPitchDegrees[] = {50, 46, 54, 42, 58};
constexpr double kFlightLimit = 6;  // seconds for a thrown ball to be back on its rack
// Game minutes of lunch left when it stops throwing and walks back to the cell, ahead of the
// crowd at the canteen's door: from the hoop that is the longest way back of the block.
constexpr float kLeaveAhead = 25;

bool LunchTime() {
  auto* f = game::FlowManager::instance;
  return f && f->isCountingEvent && f->currentTimeEvent == E::lunch && !f->isRunning;
}

bool GuardAbout() {
  auto* f = game::FlowManager::instance;
  auto* guard = f ? dynamic_cast<game::Guard*>(f->guard.get()) : nullptr;
  return guard && guard->gameObject()->activeInHierarchy() && guard->currentState != game::GuardState::Returning &&
         guard->currentState != game::GuardState::Lunch;
}

bool OnRack(const game::Ball& b) {
  return !b.held() && b.startPos && glm::distance(b.transform()->position(), b.startPos->position()) < 0.05f;
}

}  // namespace

// A hand-laid ore in sight and within reach on the way, while the bag has room: looked at and
// taken. True while it is busy with one.
bool BotBall::PickLaidOre(engine::Runtime& rt, BotHands& hands, glm::vec3 eye) {
  auto* bag = game::InventoryManager::Instance;
  auto* ray = find_.One<game::InteractObjs>(rt);
  if (hands.tapping()) {
    hands.Tap("collectButton");
    return true;
  }
  if (!bag || !ray || bag->currentCount >= bag->totalCapacity) return false;
  game::ItemCollect* nearest = nullptr;
  float best = kReach;
  for (auto* laid : find_.All<game::ItemPickSetup>(rt)) {
    auto* ore = laid->gameObject()->GetComponent<game::ItemCollect>();
    if (!ore || !laid->gameObject()->activeInHierarchy() || !ore->colliderEnabled()) continue;
    if (std::find(laidSkipped_.begin(), laidSkipped_.end(), ore) != laidSkipped_.end()) continue;
    glm::vec3 at = ore->transform()->position();
    float dist = glm::distance(at, eye);
    if (dist >= best || dist < 1e-3f) continue;
    auto hit = engine::physics::Raycast(eye, (at - eye) / dist, dist + 0.3f, game::layers::kRayMask,
                                        engine::physics::QueryTriggers::Collide);
    if (hit && hit->object == ore->gameObject()) best = dist, nearest = ore;
  }
  if (!nearest) return false;
  if (nearest != laidTarget_) laidTarget_ = nearest, laidSince_ = now_;
  if (now_ - laidSince_ > kLaidLimit) {
    laidSkipped_.push_back(nearest);
    return false;
  }
  hands.Stop();
  if (hands.Aim(nearest->transform()->position(), 2.f) && ray->interactObjNow == nearest) hands.Tap("collectButton");
  return true;
}

bool BotBall::Play(double now, engine::Runtime& rt, BotHands& hands, glm::vec3 home) {
  auto* m = game::MissionManager::instance;
  auto* f = game::FlowManager::instance;
  if (!m || !f || !m->chainFinished()) return false;
  now_ = now;
  if (f->dayCount != day_) {
    day_ = f->dayCount;
    laidSkipped_.clear();
    tries_ = 0;
    done_ = false;
  }
  auto* ball = find_.One<game::Ball>(rt);
  // A ball still in hand when lunch ends goes back to its rack at the canteen's door.
  if (!ball || !LunchTime() || GuardAbout()) return false;
  engine::GameObject* standObj = rt.activeScene()->Find("Canteen/Hoop/BallStand");
  engine::GameObject* rimObj = rt.activeScene()->Find("Canteen/Hoop/ballScore0");
  if (!standObj || !rimObj) return false;
  const glm::vec3 stand = standObj->transform().position(), rim = rimObj->transform().position();
  if (!ball->held() && thrownAt_ < 0 && f->timeEventDuration - f->eventTime < kLeaveAhead) done_ = true;
  if (done_) {
    // Back in the cell for the rest of lunch.
    auto* inside = find_.One<game::TriggerInside>(rt);
    if (!inside || inside->isInside) return false;
    hands.WalkTo(home, 0.4f);
    return true;
  }

  if (ball->held()) {
    glm::vec3 eye = ball->mainCam ? ball->mainCam->transform()->position() : stand + glm::vec3(0, 1.6f, 0);
    glm::vec3 flat{rim.x - eye.x, 0, rim.z - eye.z};
    float pitch = kAimPitchDegrees[aim_ % std::size(kAimPitchDegrees)];
    glm::vec3 over = eye + flat + glm::vec3(0, glm::length(flat) * std::tan(glm::radians(pitch)), 0);
    if (hands.tapping() || hands.Aim(over, 1.f)) {
      if (hands.Tap("throwButton")) {
        ++tries_;
        thrownAt_ = now;
      }
    }
    return true;
  }
  if (thrownAt_ >= 0) {
    if (ball->baskets > baskets_) {
      baskets_ = ball->baskets;
      say_("ball: a basket (" + std::to_string(baskets_) + " so far), max energy +2");
    } else if (OnRack(*ball)) {
      ++aim_;  // a miss: another arc next time
    }
    if (!OnRack(*ball)) {
      if (now - thrownAt_ > kFlightLimit) {
        say_("ball: it did not come back to its rack; no more throws this lunch");
        done_ = true;
        thrownAt_ = -1;
        return false;
      }
      hands.Stop();
      return true;
    }
    thrownAt_ = -1;
  }
  if (tries_ >= kTriesPerLunch) {
    done_ = true;
    say_("ball: " + std::to_string(tries_) + " throws this lunch; baskets in all: " + std::to_string(baskets_));
    return false;
  }
  if (auto* eye = ball->mainCam ? ball->mainCam->transform() : nullptr; eye && PickLaidOre(rt, hands, eye->position()))
    return true;
  if (!hands.WalkTo(stand, 0.25f)) return true;
  hands.Stop();
  auto* ray = find_.One<game::InteractObjs>(rt);
  bool aimed = hands.Aim(ball->transform()->position(), 2.f);
  if (hands.tapping() || (aimed && ray && ray->interactObjNow == ball)) hands.Tap("collectButton");
  return true;
}

}  // namespace app
