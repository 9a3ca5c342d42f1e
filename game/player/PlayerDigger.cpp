/*
 * Each press or held frame casts a ray through the crosshair and hands the tool a callback. The
 * ground or the wall changes only when that callback runs, after a second ray at the impact.
 * OnCreate reads from the prefs which tools are owned, and Start picks the tool in hand from that.
 * The claim flags, isHidingTool and curTool then decide whether a press does anything and which
 * model shows. Scripted views are bracketed by TakePose, which switches walking, looking and tools
 * off, and LeavePose, which switches them on again.
 */
#include "game/player/PlayerDigger.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "game/missions/MissionManager.h"
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "game/prison/CellProps.h"
#include "game/prison/ToiletDirt.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "game/underground/Breakable.h"
#include "game/underground/RandomObjectSpawner.h"
#include "ui/UIManager.h"
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::PlayerDigger)

namespace game {
namespace {
void Tell(missionType t) {
  if (MissionManager::instance) MissionManager::instance->Check(t);
}
void ShowObj(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
}  // namespace

void PlayerDigger::OnCreate() {
  instance = this;
  // Without the terrain kit this returns before the buttons get their listeners and before the
  // claims are read, so both claim flags keep their default of false.
  if (!terrainKit) {
    engine::log::Warn("PlayerDigger needs the terrain kit's controller in the scene; digging is off");
    SetEnabled(false);
    return;
  }
  if (auto* ui = uiManager ? uiManager : UIManager::instance) {
    if (ui->digButton) {
      // Click and hold share one handler, so a held button repeats every check of a fresh press,
      // energy included.
      ui->digButton->onClick.AddListener([this] { OnDigButtonClick(); });
      ui->digButton->onHold.AddListener([this] { OnDigButtonClick(); });
    }
    if (ui->breakButton) {
      ui->breakButton->onHold.AddListener([this] { OnBreakButtonClick(); });
      ui->breakButton->onClick.AddListener([this] { OnBreakButtonClick(); });
    }
  }
  // The mere presence of a key is the claim; its value is not looked at. Start relies on both
  // flags, so they must be set here.
  isClaimedShovel = engine::Prefs().HasKey("Shovel");
  isClaimedPen = engine::Prefs().HasKey("Pen");
}

void PlayerDigger::OnDestroy() {
  SaveAll("ee");
  // A second digger may have taken over the pointer by now; only the current holder clears it.
  if (instance == this) instance = nullptr;
}

void PlayerDigger::Start() {
  // The shovel outranks the pen when both are owned. curTool is set directly because the two
  // CollectStart calls have already shown the right model, and SwitchTool would only repeat that.
  if (isClaimedShovel) {
    if (claimedShovel) claimedShovel();
    CollectShovelStart();
    curTool = ToolType::shovel;
  } else if (isClaimedPen) {
    CollectPenStart();
    curTool = ToolType::pen;
  } else {
    if (hideBed) hideBed->HideFirst();
    curTool = ToolType::hand;
  }
  isHidingTool = false;
  if ((isClaimedPen || isClaimedShovel) && hideBed && engine::Prefs().GetInt(kToolHiddenKey, 0) == 1)
    hideBed->HideFirst();
}

// The ray goes through the middle of the crosshair widget, or the middle of the picture when there
// is none. Empty means no camera or nothing within rayLength on digLayer, so callers must test the
// result before using it.
std::optional<engine::physics::RaycastHit> PlayerDigger::CrosshairHit(engine::physics::QueryTriggers triggers) const {
  if (!mainCam) return std::nullopt;
  glm::vec2 p = crosshairUI ? crosshairUI->ScreenRect().center() : mainCam->pixelSize * 0.5f;
  engine::render::Ray ray = mainCam->ScreenPointToRay(p);
  return engine::physics::Raycast(ray.origin, ray.direction, rayLength, digLayer, triggers);
}

// The tool supplies texture index, opacity and size, while brush and action are shared by all
// tools. Pass async as false when the caller needs the direct Modify call instead of the buffered
// one, as FirstDig does.
void PlayerDigger::Carve(glm::vec3 at, const ToolBehaviour& tool, bool async) {
  if (!terrainKit) return;
  if (async)
    terrainKit->ModifyBuffered(at, brush, action, tool.indexDig, tool.opacity, tool.size, 8, false, false);
  else
    terrainKit->Modify(at, brush, action, tool.indexDig, tool.opacity, tool.size, 8, false, false);
}

void PlayerDigger::OnDigButtonClick() {
  if ((player && player->IsKinematic()) || !isClaimedPen || isHidingTool) return;
  // A drill in hand stays there; otherwise the press brings back the shovel or pen, for instance
  // after the hand was empty at the start.
  const bool withDrill = curTool == ToolType::drill && drill;
  if (!withDrill) SwitchTool(BaseTool());
  auto hit = CrosshairHit(engine::physics::QueryTriggers::Ignore);
  if (!hit || !hit->object || hit->object->tag != "Beach") return;
  // Energy is checked before the swing but spent at the impact, so a swing that misses is free.
  // Releasing the button here stops a hold from asking again on every frame.
  if (energyManager && !energyManager->CheckEnergy()) {
    if (auto* ui = uiManager ? uiManager : UIManager::instance)
      if (ui->digButton) ui->digButton->UnHold();
    return;
  }
  bool withShovel = isClaimedShovel;
  ToolBehaviour* tool = withDrill ? static_cast<ToolBehaviour*>(drill)
                                  : withShovel ? static_cast<ToolBehaviour*>(shovel) : breakBehaviour;
  if (!tool) return;
  // The callback keeps the tool and the shovel flag as they were at the press, so a change of tool
  // during the swing does not alter its size or strength. Hiding the tool is tested again, since
  // that can happen between press and impact.
  auto strike = [this, withShovel, tool] {
    // The tool lands where the crosshair is at the impact, not where it was at the press: a
    // look away to a wall, a prop or the air is a swing that touches nothing and costs nothing.
    auto now = CrosshairHit(engine::physics::QueryTriggers::Ignore);
    if (!now || !now->object || now->object->tag != "Beach" || isHidingTool) return;
    // The carve goes to the adjusted point, while the dust stays where the ray really struck.
    glm::vec3 at = ShaftPoint(now->point, tool->size);
    if (strikeFx) strikeFx->OnStrike(now->point, now->normal, StrikeSurface::ground);
    if (energyManager) energyManager->OnDigButtonClick();
    if (!withShovel) Tell(missionType::click_dig);
    if (sound) sound->PlayDig();
    Carve(at, *tool, editAsynchronously);
    if (toiletDirt) toiletDirt->SetHeightDirt();
    ++strikes;
  };
  if (withDrill)
    drill->OnDigButtonClicked(strike);
  else if (withShovel)
    shovel->OnDigButtonClicked(strike);
  else
    breakBehaviour->OnBreakButtonClicked(strike);
}

void PlayerDigger::OnBreakButtonClick() {
  if (!isClaimedPen || isHidingTool) return;
  // The pen comes into the hand even when no wall is in view, and this also puts a drill away. The
  // switch stands before the kinematic test, so it happens during a respawn too.
  SwitchTool(ToolType::pen);
  if (player && player->IsKinematic()) return;
  Breakable* wall = WallUnderCrosshair();
  if (!wall) return;
  if (!breakingObj || breakingObj != wall) breakingObj = wall;
  if (!breakBehaviour) return;
  breakBehaviour->OnBreakButtonClicked([this] {
    // The wall under the crosshair at the impact takes the hit: after a turn to another wall,
    // that one; after a turn away from every wall, none.
    breakingObj = WallUnderCrosshair();
    // breakingObj is refreshed just above, so a swing that ends away from a wall leaves it null
    // and counts no strike.
    if (!breakingObj || isHidingTool) return;
    if (sound) sound->PlayDig();
    if (strikeFx)
      if (auto hit = CrosshairHit(engine::physics::QueryTriggers::UseGlobal))
        strikeFx->OnStrike(hit->point, hit->normal, StrikeSurface::wall);
    breakingObj->Breaking();
    ++strikes;
  });
}

Breakable* PlayerDigger::WallUnderCrosshair() const {
  auto hit = CrosshairHit(engine::physics::QueryTriggers::UseGlobal);
  if (!hit || !hit->object || hit->object->tag != "break") return nullptr;
  // The wall's collider sits on its intact part; the Breakable is on the wall above it.
  Breakable* wall = nullptr;
  // Climbs from the hit object through its parents and stops at the nearest Breakable; a tagged
  // object with none above it gives null.
  for (engine::GameObject* o = hit->object; o && !wall; o = o->parent()) wall = o->GetComponent<Breakable>();
  return wall;
}

glm::vec3 PlayerDigger::ShaftPoint(glm::vec3 hit, float toolSize) const {
  // Digging down the pit he stands in, the stroke goes under his feet: the shaft stays as wide
  // as the tool straight below him, so the body sinks with it instead of wedging on a rim the
  // strokes ahead of his toes leave behind, and the ground stays within reach.
  glm::vec3 feet = transform()->position();
  glm::vec2 off(hit.x - feet.x, hit.z - feet.z);
  // With the feet at height 0 and a tool of size 1, a hit at height -0.5 and 0.6 to the side moves
  // to -0.5 straight below the feet. A hit at -0.05 is too shallow to count as digging down, and
  // one 1.2 to the side is out of the tool's width; both stay where they are.
  if (hit.y < feet.y - kShaftDepth && glm::length(off) < toolSize) return {feet.x, hit.y, feet.z};
  return hit;
}

void PlayerDigger::SwitchTool(ToolType type) {
  if (type == curTool) return;
  // Refused before any model is touched, so curTool and the visible tool still agree.
  if (type == ToolType::drill && !drill) {
    engine::log::Warn("digger: no drill in the scene; the tool in hand stays");
    return;
  }
  ShowObj(drill, type == ToolType::drill);
  switch (type) {
    case ToolType::shovel:
      ShowObj(breakBehaviour, false);
      ShowObj(shovel, true);
      break;
    case ToolType::pen:
      ShowObj(shovel, false);
      ShowObj(breakBehaviour, true);
      break;
    case ToolType::hand:
    case ToolType::drill:
      ShowObj(shovel, false);
      ShowObj(breakBehaviour, false);
      break;
    default:
      break;
  }
  curTool = type;
}

// Putting the drill away is tested before the purchase, so a drill in hand can always go back
// while the tools are not hidden.
void PlayerDigger::ToggleDrill() {
  if (!isClaimedPen || isHidingTool) return;
  if (curTool == ToolType::drill) {
    SwitchTool(BaseTool());
    return;
  }
  if (engine::Prefs().GetInt("drillUnlocked", 0) != 1) {
    engine::log::Info("digger: the drill is not bought yet");
    return;
  }
  SwitchTool(ToolType::drill);
}

void PlayerDigger::SetToolLayer(engine::GameObject* o, int layer) {
  if (o) o->layer = layer;
}

void PlayerDigger::TweenHome(engine::Transform* t) {
  float duration = glm::length(t->position()) / 40.f;
  auto& tweens = engine::tween::Tweens();
  tweens.To([t] { return t->localPosition(); }, [t](glm::vec3 v) { t->SetLocalPosition(v); }, glm::vec3(0.f), duration)
      .SetOwner(t->gameObject()->id());
  tweens
      .Rotate([t] { return t->localRotation(); }, [t](glm::quat q) { t->SetLocalRotation(q); }, glm::vec3(0.f), duration)
      .SetOwner(t->gameObject()->id());
}

void PlayerDigger::HideTool(engine::Transform* parHide) {
  if (curTool == ToolType::drill) SwitchTool(BaseTool());  // under the bed goes what the hand holds by default
  // Set and saved before the checks below, so digging stops even when there is no holder to move.
  isHidingTool = true;
  engine::Prefs().SetInt(kToolHiddenKey, 1);
  ToolBehaviour* tool = isClaimedShovel ? static_cast<ToolBehaviour*>(shovel) : breakBehaviour;
  if (!tool || !tool->curParObj || !parHide) return;
  engine::Transform* holder = &tool->curParObj->transform();
  holder->SetParent(parHide, true);
  SetToolLayer(tool->curParObj, 0);
  SetToolLayer(tool->curToolObj, 0);
  TweenHome(holder);
}

// Digging is allowed again first, whatever happens to the model. With neither tool owned this is
// the find of the pen: the mission is told, then the claim is stored. The layers return to
// toolLayer, undoing the 0 that HideTool gave them.
void PlayerDigger::UnHideTool() {
  isHidingTool = false;
  engine::Prefs().SetInt(kToolHiddenKey, 0);
  ToolBehaviour* tool = nullptr;
  if (isClaimedShovel) {
    tool = shovel;
  } else {
    if (!isClaimedPen) {
      Tell(missionType::interact_pencil);
      CollectPen();
    }
    tool = breakBehaviour;
  }
  if (!tool || !tool->curParObj || !tool->parTools) return;
  engine::Transform* holder = &tool->curParObj->transform();
  holder->SetParent(tool->parTools, true);
  SetToolLayer(tool->curParObj, toolLayer);
  SetToolLayer(tool->curToolObj, toolLayer);
  TweenHome(holder);
}

void PlayerDigger::CollectPenStart() {
  ShowObj(breakBehaviour, true);
  ShowObj(shovel, false);
}

void PlayerDigger::CollectPen() {
  isClaimedPen = true;
  engine::Prefs().SetInt("Pen", 1);
  // Flushed at once so the find does not wait for a later save.
  engine::Prefs().Flush();
  CollectPenStart();
}

void PlayerDigger::CollectShovel() {
  ShowObj(breakBehaviour, false);
  ShowObj(shovel, true);
  if (shovelCollect && parShovel) {
    shovelCollect->SetParent(parShovel, true);
    SetToolLayer(shovelCollect->gameObject(), toolLayer);
    TweenHome(shovelCollect);
  }
  isClaimedShovel = true;
  engine::Prefs().SetInt("Shovel", 1);
  engine::Prefs().Flush();
  if (claimedShovel) claimedShovel();
}

void PlayerDigger::CollectShovelStart() {
  ShowObj(breakBehaviour, false);
  ShowObj(shovel, true);
  if (!shovelCollect || !parShovel) return;
  // The old parent has to be read before the move, or it would already be parShovel. It is
  // switched off only after the shovel has left it, so the shovel stays visible in the hand.
  engine::Transform* former = shovelCollect->parent();
  shovelCollect->SetParent(parShovel, false);
  SetToolLayer(shovelCollect->gameObject(), toolLayer);
  shovelCollect->SetLocalPosition(glm::vec3(0.f));
  shovelCollect->SetLocalRotation(glm::quat(1, 0, 0, 0));
  if (former && former != parShovel) former->gameObject()->SetActive(false);
}

// Passing -1 asks the tool for its next level. The upgraded tool counts as out of hiding, so the
// next press can dig.
void PlayerDigger::UpdateTool(bool isShovel) {
  ToolBehaviour* tool = isShovel ? static_cast<ToolBehaviour*>(shovel) : breakBehaviour;
  if (tool) tool->UpdateTool(-1);
  isHidingTool = false;
  if (hideBed) hideBed->OnBuy();
}

void PlayerDigger::CollectThings(engine::Transform* trans, std::function<void()> onDone) {
  if (!trans || !parCollect) return;
  glm::vec3 to = parCollect->position();
  // Flies at 40 units a second whatever the distance: 20 units take half a second. The object is
  // switched off before onDone runs.
  float duration = glm::distance(trans->position(), to) / 40.f;
  engine::tween::Tweens()
      .To([trans] { return trans->position(); }, [trans](glm::vec3 v) { trans->SetPosition(v); }, to, duration)
      .SetOwner(trans->gameObject()->id())
      .OnComplete([trans, onDone] {
        trans->gameObject()->SetActive(false);
        if (onDone) onDone();
      });
}

void PlayerDigger::OnDie(engine::Transform* pos) {
  if (player) player->OnRespawn(pos);
  // The refill uses its own action and size; only the texture index and opacity come from the
  // shovel, which must exist in the scene but need not be owned.
  if (terrainKit && posReset && shovel)
    terrainKit->ModifyBuffered(posReset->position(), brush, 4, shovel->indexDig, shovel->opacity, 2, 8, false, false);
}

// Aims along the body's forward direction instead of the crosshair, and carves the point found at
// the call without looking again at the impact. It spends no energy and adds no strike.
void PlayerDigger::FirstDig(std::function<void()> act) {
  auto hit = engine::physics::Raycast(transform()->position(), transform()->forward(), rayLength, digLayer);
  if (!hit || !hit->object || hit->object->tag != "Beach" || !shovel) return;
  glm::vec3 at = hit->point;
  shovel->OnDigButtonClicked([this, at, act] {
    if (sound) sound->PlayDig();
    if (shovel) Carve(at, *shovel, false);
    if (act) act();
  });
}

void PlayerDigger::OnDeleteButtonClick() {
  if (terrainKit) terrainKit->DeletePersisted();
}

void PlayerDigger::SaveAll(const char* failureLine) {
  // An exception ends here with a log line, so the teardown or pause that called this carries on.
  try {
    if (auto* s = spawner ? spawner : RandomObjectSpawner::Instance) s->SaveObjects();
    if (terrainKit) terrainKit->PersistAll();
  } catch (...) {
    engine::log::Info("{}", failureLine);
  }
}

void PlayerDigger::Buy(int price, engine::Transform* pos, std::function<void()> onBuy) {
  auto* wallet = CurrencyManager::Instance;
  // The money is taken first; a refusal leaves the ad, the panel and onBuy untouched. Without a
  // bottle flight onBuy runs at once.
  if (!wallet || !wallet->TrySpendMoney(price)) return;
  if (ads) ads->ShowForcedAds("btnBuy");
  if (uiManager) uiManager->HideBuy();
  if (sound) sound->PlayBuy();
  if (payBottles)
    payBottles(price, pos, std::move(onBuy));
  else if (onBuy)
    onBuy();
}

void PlayerDigger::TakePose(engine::Transform* stand, engine::Transform* look) {
  if (toolsObj) toolsObj->SetActive(false);
  if (camLook) camLook->SetEnabled(false);
  if (player) player->SetEnabled(false);
  // The controls are already off at this point, so LeavePose is needed even when there was no
  // place to stand.
  if (!stand) return;
  engine::Transform* t = transform();
  glm::vec3 face = look ? look->position() : stand->position() + stand->forward();
  engine::tween::Tweens()
      .To([t] { return t->position(); }, [t](glm::vec3 p) { t->SetPosition(p); }, stand->position(), 0.5f)
      .SetOwner(gameObject()->id())
      .OnComplete([t, face, id = gameObject()->id()] {
        // Turned about the vertical only: the body and its collider stay upright.
        glm::vec3 d = face - t->position();
        d.y = 0;
        // Standing on the faced point leaves no direction to normalise, so the present yaw stays.
        if (glm::dot(d, d) < 1e-6f) return;
        // quatLookAt points -z along its argument, while the body faces +z, hence the minus.
        glm::quat end = glm::quatLookAt(-glm::normalize(d), glm::vec3(0, 1, 0));
        engine::tween::Tweens()
            .Rotate([t] { return t->rotation(); }, [t](glm::quat q) { t->SetRotation(q); }, end, 0.1f)
            .SetOwner(id);
      });
}

void PlayerDigger::LeavePose() {
  if (player) player->SetEnabled(true);
  if (toolsObj) toolsObj->SetActive(true);
  if (camLook) {
    camLook->SetEnabled(true);
    camLook->StartRoutine(camLook->DoEnable());  // look on from where the pose left the view
  }
}

void PlayerDigger::OnRunning() {
  TakePose(posStandRunning, posLookRunning);
  if (camEffect) camEffect(true);
}

void PlayerDigger::OffRunning() {
  LeavePose();
  if (camEffect) camEffect(false);
}

void PlayerDigger::OnPlaying() {
  TakePose(posStandPlaying, posLookPlaying);
  // The cups stand below eye level: the view tilts down to them from where the body will stand.
  if (!mainCam || !posStandPlaying || !posLookPlaying) return;
  engine::Transform* cam = mainCam->transform();
  // The body is still on its way, so the eye is placed by adding the camera's present offset from
  // the body to the final spot.
  glm::vec3 eye = posStandPlaying->position() + (cam->position() - transform()->position());
  glm::vec3 d = posLookPlaying->position() - eye;
  // Positive tilts down: cups 1 below the eye and 1 ahead give atan2(1, 1), 45 degrees.
  float pitch = std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z)));
  engine::tween::Tweens()
      .Rotate([cam] { return cam->localRotation(); }, [cam](glm::quat q) { cam->SetLocalRotation(q); },
              glm::angleAxis(pitch, glm::vec3(1, 0, 0)), 0.5f)
      .SetOwner(gameObject()->id());
}

void PlayerDigger::OffPlaying() { LeavePose(); }

void PlayerDigger::OnBall() {
  if (toolsObj) toolsObj->SetActive(false);
}

void PlayerDigger::OffBall() {
  if (toolsObj) toolsObj->SetActive(true);
}

}  // namespace game
