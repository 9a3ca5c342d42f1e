#pragma once
// FlowManager: the director of the gameplay scene. It owns the day clock (game minutes since
// midnight, one real second = one game minute at multiplier 1), the day count, the switches at
// 07:00, 12:00 and 20:00, and the countdown of the current timed event with its caption and
// its warning 15 minutes before the end. One per gameplay scene; a later one replaces the
// earlier as FlowManager::instance. References marked "scene" are wired by the scene builder;
// a null one is a piece the scene lacks, and what needed it is skipped.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "game/state/Types.h"

#include <vector>

namespace game {

class MissionManager;
class TableSell;
class UIManager;

class FlowManager : public engine::Component {
 public:
  static inline FlowManager* instance = nullptr;

  std::vector<IDoor*> doors;       // scene: the cells' doors, opened one by one at lunch
  IDoor* playerDoor = nullptr;     // scene: the door of the player's cell
  IDoor* jailDoor = nullptr;       // scene
  IDoor* kitchenDoor = nullptr;    // scene
  TableSell* tableSell = nullptr;  // scene
  engine::Material* skybox = nullptr;  // taken from the render settings when created
  engine::ui::Text* timeText = nullptr;       // scene
  engine::ui::Text* timeEventText = nullptr;  // scene
  engine::ui::Text* dayCountText = nullptr;   // scene
  float gameTimeMultiplier = 1;
  float uiElapsedTime = 420;
  int dayCount = 1;
  int lastSecond = -1;
  float eventTime = 0;
  float timeEventDuration = 120;
  bool isCountingEvent = false;
  TimeDurationEventName currentTimeEvent = TimeDurationEventName::guardback;
  bool isDay = true;
  float timeGuardBack = 120;
  float timeLetOut = 30;
  float timeLunch = 120;
  float timeAfterLunch = 30;
  IGuard* guard = nullptr;              // scene
  float timeToBackRoom = 15;
  engine::GameObject* food = nullptr;       // scene: food counter outside lunch
  engine::GameObject* foodLunch = nullptr;  // scene: food counter at lunch
  int numSoda = 0;
  int maxSoda = 3;
  bool isRunning = false;
  engine::ui::Text* eventText = nullptr;  // scene: caption of the current event
  MissionManager* missionManager = nullptr;  // scene
  IFlower* flower = nullptr;                 // scene
  engine::GameObject* billboardAdRoot = nullptr;  // scene
  engine::GameObject* nativeAdRoot = nullptr;     // scene
  bool toLunch = false;

  // Links to pieces above the clock (see Links.h).
  ILunch* lunch = nullptr;
  ISoundFx* sound = nullptr;
  IAds* ads = nullptr;
  IAnalytics* analytics = nullptr;
  IDollarWallet* wallet = nullptr;
  bool isShowImmersive = false;  // from the remote configuration

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void StartTimeEvent(TimeDurationEventName e);
  void EventEndDuration();
  void UpdateTimeUI();
  void UpdateTimeEventUI();
  void UpdateDayCountUI();
  void ShowNoticeEventSoon(bool isShow);
  void PlusSeconds();
  void skip10s();
  void Sleep();
  void TimeDay();
  void TimeLunch();
  void TimeNight();
  void ShowFlower();
  void HideFlower();
  void UpdateTimeFlower();

 private:
  engine::Routine Skip10sRoutine();
  void TweenSky(float from, float to);
  void Notice(bool show, const std::string& text);
  void HideEventPanel();
};

}  // namespace game
