#pragma once
// FlowManager: the director of the gameplay scene. It owns the day clock (game minutes since
// midnight, one real second = one game minute at multiplier 1), the day count, the switches at
// 07:00, 12:00 and 20:00, and the countdown of the current timed event with its caption and
// its warning 15 minutes before the end. One per gameplay scene; a later one replaces the
// earlier as FlowManager::instance. References marked "scene" are wired by the scene builder
// (a null one is a piece the scene lacks, and what needed it is skipped); the Link members are
// bound by the scene when it activates (see engine/core/Link.h).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "game/state/Types.h"

#include <vector>

namespace game {

class AutoHidePanel;
class HideBed;
class InteractObjs;
class MissionManager;
class MoveObj;
class PlayerDigger;
class RandomObjectSpawner;
class SlideDoor;
class TableSell;
class ToiletDirt;
class TriggerInside;
class UIManager;

// The cups game as the flow ends it when the player quits; built later, so a null link until then.
class IGuessBall {
 public:
  virtual ~IGuessBall() = default;
  virtual void Quit() = 0;
};

class FlowManager : public engine::Component {
 public:
  static inline FlowManager* instance = nullptr;

  std::vector<IDoor*> doors;       // scene: the cells' doors, opened one by one at lunch
  SlideDoor* playerDoor = nullptr;  // scene: the door of the player's cell
  IDoor* jailDoor = nullptr;       // scene
  IDoor* kitchenDoor = nullptr;    // scene
  engine::Link<TableSell> tableSell{this, "tableSell"};
  engine::Material* skybox = nullptr;  // taken from the render settings when created
  engine::ui::Text* timeText = nullptr;       // scene
  engine::ui::Text* timeEventText = nullptr;  // scene
  engine::ui::Text* dayCountText = nullptr;   // scene
  float gameTimeMultiplier = 1;
  float uiElapsedTime = 420;
  int dayCount = 1;
  int daysPlayed = 1;  // days this run has been in, the one it started in too (the run's stats)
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
  engine::Link<IGuard> guard{this, "guard"};            // scene
  engine::Link<PlayerDigger> playerDigger{this, "playerDigger"};
  std::vector<ILunchGoer*> prisoners;    // scene: seated one by one at lunch
  engine::GameObject* shovelPrisoner = nullptr;  // scene: trades shovels once the shovel is owned
  engine::GameObject* breakPrisoner = nullptr;   // scene: trades pens before that
  engine::GameObject* triggerShovel = nullptr;   // scene
  engine::GameObject* triggerBreak = nullptr;    // scene
  engine::Link<TriggerInside> triggerInside{this, "triggerInside"};
  engine::Link<MoveObj> moveBox{this, "moveBox"};  // the box over the hole in the wall
  engine::Link<HideBed> hiding{this, "hiding"};
  engine::Link<ToiletDirt> toilet{this, "toilet"};
  engine::Link<RandomObjectSpawner> spawner{this, "spawner"};
  engine::Transform* playerSpawn = nullptr;      // scene: where a busted player starts again
  engine::Link<InteractObjs> interactObjs{this, "interactObjs"};
  AutoHidePanel* alertLunch = nullptr;           // scene
  AutoHidePanel* alertEndLunch = nullptr;        // scene
  float timeToBackRoom = 15;
  engine::GameObject* food = nullptr;       // scene: food counter outside lunch
  engine::GameObject* foodLunch = nullptr;  // scene: food counter at lunch
  int numSoda = 0;
  int maxSoda = 3;
  bool isRunning = false;
  engine::ui::Text* eventText = nullptr;  // scene: caption of the current event
  engine::Link<MissionManager> missionManager{this, "missionManager"};
  engine::Link<IFlower> flower{this, "flower"};               // scene
  engine::GameObject* billboardAdRoot = nullptr;  // scene
  engine::GameObject* nativeAdRoot = nullptr;     // scene
  bool toLunch = false;

  // Links to pieces above the clock (see Links.h).
  engine::Link<ISoundFx> sound{this, "sound"};
  engine::Link<IRewardedAds> rewardedAds{this, "rewardedAds"};
  engine::Link<IAds> ads{this, "ads"};
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};
  engine::Link<IDollarWallet> wallet{this, "wallet"};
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

  // Lunch, doors and the guard's checks.
  void Lunch();
  void AfterLunch();
  void EndLunch();
  void OpenDoors();
  void CloseAllDoors();
  void OpenPlayerDoor();
  void ClosePlayerDoor();
  void CallGuardCheck();
  ReasonDie CheckInside() const;
  bool CheckOutSide() const;
  int GetPrice() const;
  void Sell();
  void ClaimGuardGiving();
  void ClaimedShovel();

  // Busted and revived. `isBusted` and `reasonDie` tell what the panel shows.
  void Die(ReasonDie d);
  void OnClickDie();
  void OnClickRevive();
  void ReviveByMoney();
  bool isBusted = false;
  ReasonDie reasonDie = ReasonDie::none;

  // The treadmill run and the cups game: both take the normal controls away and hold the clock
  // (isRunning) until they end; leaving either fast-forwards ten game minutes. The target
  // distance grows by 2 after each finished run and is kept under "DistanceRun".
  float runAmount = 0.1f;
  float disRun = 3;
  float disRunning = 0;
  engine::ui::Image* fillRun = nullptr;      // scene: the run's progress bar
  engine::ui::Text* distanceText = nullptr;  // scene: "run / target"
  engine::GameObject* canvasRun = nullptr;   // scene
  engine::GameObject* uiNormal = nullptr;    // scene: the controls of normal play
  engine::GameObject* uiRunner = nullptr;    // scene: the run button
  engine::GameObject* uiPlaying = nullptr;   // scene: the cups game's screen
  engine::GameObject* textBet = nullptr;     // scene: the cups table's sign, hidden while playing
  engine::Link<IGuessBall> guessBallControl{this, "guessBallControl", engine::LinkNeed::Optional};  // scene
  void OnRunning();
  void OnClickRun();
  void EndRunning(bool isSuccess);
  void OnPlaying();
  void QuitPlaying();

  // Sodas: counted without a cap (maxSoda is shown, not enforced) and saved under "Soda".
  void PickSoda();
  void UseSoda();

 private:
  engine::Routine Skip10sRoutine();
  engine::Routine LunchRoutine();
  engine::Routine AfterLunchRoutine();
  engine::Routine EndLunchRoutine();
  void CloseBusted();
  void TweenSky(float from, float to);
  void Notice(bool show, const std::string& text);
  void HideEventPanel();
  void UpdateDistanceUI();
  void SetNormalUi(bool on);
  void ShowSodas();
};

}  // namespace game
