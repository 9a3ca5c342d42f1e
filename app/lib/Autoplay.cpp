#include "app/lib/Autoplay.h"

#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Layers.h"
#include "game/flow/FlowManager.h"
#include "game/npc/Guard.h"
#include "game/npc/ObjectToBuy.h"
#include "game/npc/Prisoner.h"
#include "game/prison/CellProps.h"
#include "game/prison/ToiletDirt.h"
#include "game/state/CurrencyManager.h"
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/InteractObjs.h"
#include "game/prison/MoveObj.h"
#include "game/trade/TableSell.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/ItemCollect.h"
#include "game/state/EnergyManager.h"
#include "game/underground/Breakable.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr int kLookFinger = 3000;   // fingers of the bot, apart from a script's and a person's
constexpr int kPressFinger = 3001;
constexpr double kStepLimit = 40;   // simulated seconds a step may take

std::string Clock() {
  auto* f = game::FlowManager::instance;
  if (!f || !f->timeText) return "";
  return f->timeText->text + "  DAY " + std::to_string(f->dayCount);
}

game::Guard* GuardOf(engine::Scene&) {
  auto* f = game::FlowManager::instance;
  return f ? dynamic_cast<game::Guard*>(f->guard) : nullptr;
}

float Wrap(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

}  // namespace

void Autoplay::Key(engine::input::Key k, bool down, engine::input::Input& input) {
  bool held = std::find(keys_.begin(), keys_.end(), k) != keys_.end();
  if (held == down) return;
  input.InjectKey(k, down);
  if (down)
    keys_.push_back(k);
  else
    std::erase(keys_, k);
}

void Autoplay::ReleaseAll(engine::input::Input& input) {
  if (lookFinger_ >= 0) input.InjectFingerUp(lookFinger_, lookAt_);
  lookFinger_ = -1;
  if (pressFinger_ >= 0) input.InjectFingerUp(pressFinger_, pressAt_);
  pressFinger_ = -1;
  pressed_.clear();
  for (auto k : std::vector(keys_)) Key(k, false, input);
}

void Autoplay::Next(const std::string& what, engine::Runtime&) {
  say_(Clock() + "  " + what);
  ++step_;
  stepStart_ = -1;
}

void Autoplay::Fail(const std::string& why, engine::Runtime&) {
  say_(Clock() + "  autoplay stopped: " + why);
  failed_ = true;
  step_ = kSteps;
}

// Drags a finger on the free screen until the view points at `target`; true once it does.
bool Autoplay::Aim(glm::vec3 target, engine::Runtime& rt, engine::input::Input& input, float tolerance) {
  auto* look = rt.activeScene()->FindObjectOfType<game::CameraLook>();
  if (!look || !look->m_CameraTransform) return false;
  glm::vec3 d = target - look->m_CameraTransform->position();
  float yaw = glm::degrees(std::atan2(d.x, d.z));
  float pitch = glm::degrees(std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z))));
  float dy = Wrap(yaw - look->targetHorizontalRot), dp = pitch - look->targetVerticalRot;
  bool aligned = std::abs(dy) < tolerance && std::abs(dp) < tolerance &&
                 std::abs(Wrap(look->currentHorizontalRot - look->targetHorizontalRot)) < tolerance &&
                 std::abs(look->currentVerticalRot - look->targetVerticalRot) < tolerance;
  if (aligned) {
    if (lookFinger_ >= 0) input.InjectFingerUp(lookFinger_, lookAt_);
    lookFinger_ = -1;
    return true;
  }
  // Degrees per pixel this frame: the look turns by pixels x sensitivity x frame time.
  float dt = rt.time.deltaTime > 0 ? rt.time.deltaTime : 1.f / 60.f;
  glm::vec2 perPixel = look->m_Sensitivity * dt;
  glm::vec2 move{dy / perPixel.x * look->invertX, dp / perPixel.y * look->invertY};
  float len = glm::length(move);
  if (len > 40.f) move *= 40.f / len;  // a finger moves a few tens of pixels a frame
  if (lookFinger_ < 0) {
    auto free = input.FreeScreenPoint(rt, glm::vec2(0.f));
    if (!free) return false;
    lookFinger_ = kLookFinger;
    lookAt_ = *free;
    input.InjectFingerDown(lookFinger_, lookAt_);
    return false;
  }
  glm::vec2 screen = input.screenSize();
  glm::vec2 next = lookAt_ + move;
  if (next.x < 20 || next.y < 20 || next.x > screen.x - 20 || next.y > screen.y - 20) {
    input.InjectFingerUp(lookFinger_, lookAt_);  // out of room: lift and start again
    lookFinger_ = -1;
    return false;
  }
  lookAt_ = next;
  input.InjectFingerMove(lookFinger_, lookAt_);
  return false;
}

void Autoplay::Press(const char* control, bool down, engine::Runtime& rt, engine::input::Input& input) {
  if (!down) {
    if (pressFinger_ >= 0) input.InjectFingerUp(pressFinger_, pressAt_);
    pressFinger_ = -1;
    pressed_.clear();
    return;
  }
  if (pressed_ == control) return;
  auto* o = engine::ui::FindControl(*rt.activeScene(), control);
  if (!o || !o->activeInHierarchy()) return;
  glm::vec2 c = o->GetComponent<engine::ui::RectWidget>()->ScreenRect().center();
  pressFinger_ = kPressFinger;
  pressed_ = control;
  pressAt_ = c;
  input.InjectFingerDown(pressFinger_, c);
}

void Autoplay::Tap(const char* control, engine::Runtime& rt, engine::input::Input& input) {
  if (tapping_) {
    Press(control, false, rt, input);
    tapping_ = false;
    return;
  }
  Press(control, true, rt, input);
  tapping_ = pressFinger_ >= 0;
}

void Autoplay::Tick(double now, engine::Runtime& rt, engine::input::Input& input) {
  if (done()) return;
  engine::Scene& scene = *rt.activeScene();
  auto* digger = game::PlayerDigger::instance;
  if (!digger) return Fail("no player in the scene", rt);
  if (stepStart_ < 0) stepStart_ = now;
  if (now - stepStart_ > kStepLimit) {
    static const char* kWhat[kSteps] = {"take the pen from under the bed", "slide the box aside",
                                        "break the wall",                   "crawl into the hole",
                                        "pick up the shovel",               "dig down",
                                        "climb out with the jetpack", "walk back into the cell",
                                        "collect ores",                    "lay the ores on the table",
                                        "flush the dirt down the toilet",  "put the tool under the bed",      "slide the box back over the hole",
                                        "knock for the guard",             "sell to the guard",
                                        "take the takings",                "buy an upgrade"};
    ReleaseAll(input);
    return Fail(std::string("could not ") + kWhat[step_] + " in " + std::to_string(int(kStepLimit)) + " s", rt);
  }
  auto* box = scene.FindObjectOfType<game::MoveObj>();
  auto* wall = scene.FindObjectOfType<game::Breakable>();
  glm::vec3 body = digger->transform()->position();

  switch (step_) {
    case 0: {  // the pen, from under the bed
      if (digger->isClaimedPen) {
        Press("openButton", false, rt, input);
        return Next("took the pen from under the bed", rt);
      }
      auto* bed = scene.Find("PlayerCell/Bed");
      if (bed && Aim(bed->transform().position() + glm::vec3(0, 0.3f, 0), rt, input)) Press("openButton", true, rt, input);
      return;
    }
    case 1: {  // the box in front of the hole
      if (!box || box->isOpen) {
        Press("openButton", false, rt, input);
        return Next("slid the box aside", rt);
      }
      if (box->isMoving) return;
      if (Aim(box->transform()->position() + glm::vec3(0, 0.5f, 0), rt, input)) Press("openButton", true, rt, input);
      return;
    }
    case 2: {  // the wall behind it
      if (!wall || wall->broke) {
        Press("breakButton", false, rt, input);
        return Next("broke the wall", rt);
      }
      if (Aim(wall->transform()->position(), rt, input)) Press("breakButton", true, rt, input);
      return;
    }
    case 3: {  // into the crawl space
      if (body.z > 4.7f) {
        Key(engine::input::Key::W, false, input);
        return Next("crawled into the hole", rt);
      }
      if (Aim({1.5f, 0.9f, 6.f}, rt, input, 3.f))
        Key(engine::input::Key::W, true, input);
      else
        Key(engine::input::Key::W, false, input);
      return;
    }
    case 4: {  // the shovel lying there
      if (digger->isClaimedShovel) {
        Press("openButton", false, rt, input);
        return Next("picked up the shovel", rt);
      }
      auto* pickup = scene.Find("ShovelPickup");
      if (pickup && Aim(pickup->transform().position() + glm::vec3(0, 0.1f, 0), rt, input))
        Press("openButton", true, rt, input);
      return;
    }
    case 5: {  // down, as long as there is energy
      auto* energy = game::EnergyManager::Instance;
      float depth = digger->player ? digger->player->depth : 0;
      if ((energy && energy->currentEnergy <= 0) || depth < -2.5f) {
        Press("digButton", false, rt, input);
        char buf[96];
        std::snprintf(buf, sizeof buf, "dug down to %.1fm with %d strikes", static_cast<double>(depth), digger->strikes);
        return Next(buf, rt);
      }
      // Dig at the feet, a little ahead, so the body follows the hole down.
      glm::vec3 spot = body + glm::vec3(0, -0.2f, 0.35f);
      if (Aim(spot, rt, input, 4.f)) Press("digButton", true, rt, input);
      return;
    }
    case 6: {  // back up with the jetpack, and over to the solid floor before letting go
      float depth = digger->player ? digger->player->depth : 0;
      if (depth >= -0.05f && body.z < 4.6f) {
        Press("jetPack", false, rt, input);
        Key(engine::input::Key::W, false, input);
        return Next("flew back up with the jetpack", rt);
      }
      Press("jetPack", true, rt, input);
      bool facing = Aim({1.5f, 1.0f, 3.f}, rt, input, 4.f);
      Key(engine::input::Key::W, facing && depth >= -0.05f, input);
      return;
    }
    case 7: {  // back through the hole into the cell
      if (body.z < 3.0f && !(digger->player && digger->player->Input_Crouch)) {
        Key(engine::input::Key::W, false, input);
        return Next("walked back into the cell", rt);
      }
      if (Aim({1.5f, 0.8f, 1.6f}, rt, input, 3.f))
        Key(engine::input::Key::W, true, input);
      else
        Key(engine::input::Key::W, false, input);
      return;
    }
    case 8: {  // the ores within reach, until the bag is full
      auto* bag = game::InventoryManager::Instance;
      auto* ray = scene.FindObjectOfType<game::InteractObjs>();
      glm::vec3 eye = digger->mainCam ? digger->mainCam->transform()->position() : body;
      game::ItemCollect* nearest = nullptr;
      float best = 2.8f;
      for (auto* ore : scene.FindObjectsOfType<game::ItemCollect>()) {
        if (!ore->gameObject()->activeInHierarchy() || !ore->colliderEnabled() || ore->transform()->localScale.x < 0.99f)
          continue;
        glm::vec3 at = ore->transform()->position() + glm::vec3(0, 0.04f, 0);
        float d = glm::distance(at, eye);
        if (d >= best || d < 1e-3f) continue;
        // Only what can be seen: the first thing on the way to it must be the ore itself.
        auto hit = engine::physics::Raycast(eye, (at - eye) / d, d + 0.3f, game::layers::kRayMask,
                                            engine::physics::QueryTriggers::Collide);
        if (hit && hit->object == ore->gameObject()) best = d, nearest = ore;
      }
      if (!bag || bag->currentCount >= bag->totalCapacity || !nearest) {
        if (tapping_) return Tap("collectButton", rt, input);
        return Next("filled the bag: " + std::to_string(bag ? bag->currentCount : 0) + " ores", rt);
      }
      if (tapping_) return Tap("collectButton", rt, input);
      // Whichever ore the crosshair settles on is taken: a person does not care which.
      bool aimed = Aim(nearest->transform()->position() + glm::vec3(0, 0.04f, 0), rt, input, 2.f);
      if (ray && dynamic_cast<game::ItemCollect*>(ray->interactObjNow) && (aimed || lookFinger_ < 0))
        Tap("collectButton", rt, input);
      return;
    }
    case 9: {  // on the table, one ore per tap
      auto* bag = game::InventoryManager::Instance;
      auto* table = scene.FindObjectOfType<game::TableSell>();
      if (!bag || !table || bag->IsEmpty()) {
        if (tapping_) return Tap("collectButton", rt, input);
        return Next("laid " + std::to_string(table ? table->objs.size() : 0) + " ores on the table, worth " +
                        std::to_string(table ? table->GetPrice() : 0),
                    rt);
      }
      if (tapping_) return Tap("collectButton", rt, input);
      auto* ray = scene.FindObjectOfType<game::InteractObjs>();
      bool aimedTable = Aim(table->transform()->position() + glm::vec3(0, 0.78f, 0), rt, input, 2.f);
      if (aimedTable && ray && ray->interactObjNow == table)
        Tap("collectButton", rt, input);
      return;
    }
    case 10: {  // the dug dirt down the toilet
      auto* toilet = digger->toiletDirt;
      if (!toilet || toilet->IsSafe()) {
        Press("openButton", false, rt, input);
        return Next("flushed the dirt down the toilet", rt);
      }
      if (toilet->count != lastDirt_) {
        Press("openButton", false, rt, input);  // each flush is a hold of its own
        lastDirt_ = toilet->count;
        return;
      }
      if (Aim(toilet->transform()->position() + glm::vec3(0, 0.45f, 0), rt, input)) Press("openButton", true, rt, input);
      return;
    }
    case 11: {  // the tool out of sight before the guard comes
      auto* bed = digger->hideBed;
      if (!bed || bed->isHiding) {
        Press("openButton", false, rt, input);
        return Next("put the tool under the bed", rt);
      }
      if (Aim(bed->transform()->position() + glm::vec3(0, 0.3f, 0), rt, input)) Press("openButton", true, rt, input);
      return;
    }
    case 12: {  // and the hole hidden
      if (!box || (!box->isOpen && !box->isMoving)) {
        Press("openButton", false, rt, input);
        return Next("slid the box back over the hole", rt);
      }
      if (box->isMoving) return;
      if (Aim(box->transform()->position() + glm::vec3(0, 0.5f, 0), rt, input)) Press("openButton", true, rt, input);
      return;
    }
    case 13: {  // knock on the cell door: the guard comes now
      auto* guard = GuardOf(scene);
      if (guard && guard->gameObject()->activeSelf()) {
        Press("openButton", false, rt, input);
        return Next("knocked on the cell door; the guard is coming", rt);
      }
      auto* knock = scene.Find("KnockDoor");
      if (knock && Aim(knock->transform().position(), rt, input, 2.f)) Press("openButton", true, rt, input);
      return;
    }
    case 14: {  // he looks the cell over and offers to buy what lies on the table
      auto* guard = GuardOf(scene);
      auto* flow = game::FlowManager::instance;
      if (flow && flow->isBusted) return Fail("busted: " + std::string(engine::NameOf(flow->reasonDie)), rt);
      if (guard && guard->currentState == game::GuardState::Giving) {
        if (tapping_) return Tap("sellButton", rt, input);
        return Next("sold the table to the guard", rt);
      }
      if (guard && guard->currentState == game::GuardState::Returning) return Fail("the guard left without buying", rt);
      auto* panel = engine::ui::FindControl(scene, "sellButton");
      if (tapping_ || (panel && panel->activeInHierarchy())) Tap("sellButton", rt, input);
      return;
    }
    case 15: {  // the takings, held out in his hand
      auto* guard = GuardOf(scene);
      if (!guard || guard->currentState != game::GuardState::Giving) {
        Press("openButton", false, rt, input);
        auto* c = game::CurrencyManager::Instance;
        return Next("took the takings; money " + std::to_string(c ? c->currentMoney : 0), rt);
      }
      if (!guard->giveObj || !guard->giveObj->activeInHierarchy()) return;
      if (Aim(guard->giveObj->transform().position() + glm::vec3(0, 0.08f, 0), rt, input, 1.f))
        Press("openButton", true, rt, input);
      return;
    }
    case 16: {  // to the bars, where a trader holds out the next item
      auto* c = game::CurrencyManager::Instance;
      if (!trader_) {
        // The dearest item the money covers, of the two who trade through the bars.
        for (auto* goer : game::FlowManager::instance->prisoners) {
          auto* p = dynamic_cast<game::Prisoner*>(goer);
          if (!p || !p->IsPresent() || p->posSell->position().z > 0) continue;
          if (p->typeUpdate != game::UpdateThingsType::fill_energy && game::Prisoner::GetUpdated(p->typeUpdate) >= static_cast<int>(p->objectToBuys.size()))
            continue;
          int price = p->objectToBuys.empty() ? 1 << 30 : p->objectToBuys[std::min<size_t>(p->indexUpdate, p->objectToBuys.size() - 1)]->properties().price;
          if (c && price <= c->currentMoney && (!trader_ || price > tradePrice_)) trader_ = p, tradePrice_ = price;
        }
        if (!trader_) return Next("nothing to buy with " + std::to_string(c ? c->currentMoney : 0), rt);
        tradeMoney_ = c->currentMoney;
      }
      if (c && c->currentMoney < tradeMoney_) {
        if (tapping_) return Tap("buyButton", rt, input);
        // Paid: wait for the item to land in the hands, then step back from the bars.
        if (trader_->currentObj && trader_->giveObj && trader_->giveObj->activeSelf() && trader_->animator &&
            trader_->animator->speed != 0)
          return;
        Key(engine::input::Key::S, false, input);
        return Next("bought " + lastItem_ + " for " + std::to_string(tradeMoney_ - c->currentMoney) + " from " +
                        trader_->gameObject()->name,
                    rt);
      }
      // Walk to the bars in front of him.
      glm::vec3 spot = trader_->posSell->position() + glm::vec3(0, 0, 1.05f);
      glm::vec2 flat{spot.x - body.x, spot.z - body.z};
      if (glm::length(flat) > 0.15f) {
        bool facing = Aim({spot.x, 1.5f, spot.z}, rt, input, 5.f);
        Key(engine::input::Key::W, facing, input);
        return;
      }
      Key(engine::input::Key::W, false, input);
      auto* item = trader_->currentObj;
      if (!item || !trader_->giveObj || !trader_->giveObj->activeSelf()) return;
      auto* ray = scene.FindObjectOfType<game::InteractObjs>();
      if (tapping_) return Tap(buyStage_ ? "buyButton" : "collectButton", rt, input);
      bool aimed = Aim(item->transform()->position(), rt, input, 1.f);
      auto* buyUi = engine::ui::FindControl(scene, "buyButton");
      if (buyUi && buyUi->activeInHierarchy()) {
        lastItem_ = item->properties().name;
        buyStage_ = true;
        return Tap("buyButton", rt, input);
      }
      buyStage_ = false;
      if (aimed && ray && ray->interactObjNow == item) Tap("collectButton", rt, input);
      return;
    }
  }
}

}  // namespace app
