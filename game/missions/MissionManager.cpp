#include "game/missions/MissionManager.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/Links.h"
#include "game/missions/DrawLineToTarget.h"
#include "engine/core/LinkTarget.h"

#include <algorithm>

UC_LINK_TARGET(game::MissionManager)

namespace game {

using M = missionType;

void MissionManager::OnCreate() {
  instance = this;
  indexMission = engine::Prefs().GetInt("IndexMission", 0);
  if (indexMission < 0) {
    engine::log::Warn("IndexMission {} is negative; starting the chain from 0", indexMission);
    indexMission = 0;
  }
}

void MissionManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

const MissionItem* MissionManager::current() const {
  if (!started_ || chainFinished()) return nullptr;
  return &missionItems[static_cast<size_t>(indexMission)];
}

void MissionManager::SetProps(bool b, bool t, bool be, bool to, bool d) {
  auto set = [](IUsable* i, bool on) {
    if (i) i->SetUsable(on);
  };
  set(box, b);
  set(table, t);
  set(bed, be);
  set(toilet, to);
  set(door, d);
}

void MissionManager::ShowPick() {
  const MissionItem* item = current();
  if (!missionText || !item) return;
  missionText->text = item->des + "<color=yellow> (" + std::to_string(numPick) + "/" + std::to_string(countPick) + ")</color>";
}

void MissionManager::ShowMarkers(const MissionItem& item) {
  if (!item.posTut) return;
  if (arrow) {
    arrow->SetPosition(item.posTut->position() + glm::vec3(0, arrowHeight, 0));
    arrow->gameObject()->SetActive(true);
  }
  if (line) {
    line->SetTarget(item.posTut);
    line->Show(true);
  }
}

void MissionManager::HideMarkers() {
  if (arrow) arrow->gameObject()->SetActive(false);
  if (line) line->Clear();
  if (curZoneObj) curZoneObj->SetActive(false);
  curZoneObj = nullptr;
}

void MissionManager::StartMission() {
  if (chainFinished()) {
    started_ = false;
    if (missionText) missionText->text.clear();
    if (missionBar) missionBar->SetActive(false);
    return;
  }
  started_ = true;
  if (collapsePanel) collapsePanel();
  const MissionItem& item = missionItems[static_cast<size_t>(indexMission)];
  currentMission = item.type;
  if (missionText) missionText->text = item.des;

  if (indexMission == 0 && missionItems.size() > 1 && missionItems[1].posTut && arrow) {
    arrow->SetPosition(missionItems[1].posTut->position() + glm::vec3(0, arrowHeight, 0));
    arrow->gameObject()->SetActive(true);
  }
  if (item.objInteract) item.objInteract->ShowForLesson();
  ShowMarkers(item);
  if (item.posTut && item.isRotate)
    if (rotateTo) rotateTo(item.posTut->position());
  if (onPointAt) onPointAt(item.posTut);
  if (item.zoneObj) {
    curZoneObj = item.zoneObj;
    curZoneObj->SetActive(true);
  }

  switch (item.type) {
    case M::drag_look:
    case M::interact_pencil:
      SetProps(false, false, true, false, false);
      break;
    case M::box_check_open:
    case M::break_wall:
    case M::click_dig:
      SetProps(true, false, false, false, false);
      break;
    case M::interact_items:
      SetProps(true, false, false, false, false);
      // Picks from before a quit count: the bag keeps those ores, and room for three more
      // may not be left in it.
      numPick = std::clamp(engine::Prefs().GetInt(kPickedKey, 0), 0, countPick - 1);
      // Ores picked up before the lesson (junk stuck in the wall) fill the bag too, and it is
      // emptied only at the table, a later lesson: the picks asked for never exceed its room.
      if (bag) numPick = std::clamp(countPick - bag->Room(), numPick, countPick - 1);
      ShowPick();
      if (bag && bag->Room() == 0) Check(M::interact_items);  // nothing more fits: it is met
      break;
    case M::interact_table:
      SetProps(false, true, false, false, false);
      break;
    case M::box_check_close:
      SetProps(true, true, false, false, false);
      break;
    case M::hide_tools:
      SetProps(false, true, true, false, false);
      break;
    case M::interact_toilet:
      SetProps(false, true, false, true, false);
      break;
    case M::click_sell:
      SetProps(false, false, false, false, false);
      break;
    case M::click_buy_fillE:
    case M::click_buy_shovel:
    case M::trigger_cell:
      SetProps(true, true, true, true, false);
      break;
    case M::check_timelunch:
      SetProps(true, true, true, true, true);
      if (isLunch && isLunch()) Check(M::check_timelunch);
      break;
    case M::knock_door:
      SetProps(false, false, false, false, true);
      break;
    case M::break_sec_wall:
      SetProps(true, true, true, true, true);
      if (engine::Prefs().HasKey("breaked2")) Check(M::break_sec_wall);
      break;
    case M::pick_shovel:
      SetProps(true, true, true, true, true);
      if (engine::Prefs().HasKey("Shovel")) Check(M::pick_shovel);
      break;
    default: {
      bool on = indexMission >= 11;
      SetProps(on, on, on, on, on);
      break;
    }
  }
}

void MissionManager::ActiveStart() {
  if (indexMission != 0) SetProps(true, true, true, true, true);
  // The run lesson goes on with the run its lesson before started on the treadmill; a new start
  // has none going, so it points where to start one again.
  const MissionItem* item = current();
  if (!item || item->type != M::click_when_run || indexMission == 0) return;
  const MissionItem& before = missionItems[static_cast<size_t>(indexMission - 1)];
  ShowMarkers(before);
  if (onPointAt && before.posTut) onPointAt(before.posTut);
  if (before.zoneObj) {
    curZoneObj = before.zoneObj;
    curZoneObj->SetActive(true);
  }
}

void MissionManager::Check(missionType type) {
  reported.push_back(type);
  if (!IsCurrent(type)) return;
  const float delay = missionItems[static_cast<size_t>(indexMission)].delayTime;
  HideMarkers();
  if (onPointAt) onPointAt(nullptr);
  switch (type) {
    case M::interact_items:
      ++numPick;
      engine::Prefs().SetInt(kPickedKey, numPick < countPick ? numPick : 0);
      if (numPick < countPick) {
        ShowPick();
        return;
      }
      break;
    case M::interact_eatlunch:
      engine::Prefs().SetInt("FirstRate", 1);
      if (openRate) openRate();
      break;
    case M::click_buy_fillE:
      if (tutorialDone) tutorialDone();
      break;
    default:
      break;
  }
  if (analytics) analytics->LogMission(std::string(engine::NameOf(type)));
  // Until the next lesson starts none is current: a repeat of the report just completed (three
  // ores laid one by one) must not complete the next lesson during its delay.
  started_ = false;
  ++indexMission;
  engine::Prefs().SetInt("IndexMission", indexMission);
  engine::log::Info("mission {} done; next is {}", engine::NameOf(type), indexMission);
  if (chainFinished()) {
    if (missionText) missionText->text.clear();
    if (missionBar) missionBar->SetActive(false);
    if (onChainEnd) onChainEnd();
    return;
  }
  if (delay > 0)
    Invoke([this] { StartMission(); }, delay, /*unscaled=*/true);
  else
    StartMission();
}

bool MissionManager::IsCurrent(missionType type) const {
  const MissionItem* item = current();
  return item && item->type == type;
}

// The screen-edge pointer goes with the arrow: in the tunnel it would point at a marker that is
// hidden, and the place is right there anyway.
void MissionManager::HideTutMove() {
  if (arrow) arrow->gameObject()->SetActive(false);
  if (line) line->Show(false);
  if (curZoneObj) curZoneObj->SetActive(false);
  if (onPointAt) onPointAt(nullptr);
}

void MissionManager::ShowTutMove() {
  const MissionItem* item = current();
  if (!item || !item->isRotate) return;
  ShowMarkers(*item);
  if (curZoneObj) curZoneObj->SetActive(true);
  if (onPointAt && item->posTut) onPointAt(item->posTut);
}

}  // namespace game
