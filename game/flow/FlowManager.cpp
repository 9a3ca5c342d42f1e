/*
 * Runs the day clock and the timed events that hang on it. Update adds scaled time to
 * uiElapsedTime and acts once per new game minute: it refreshes the labels, fires the morning,
 * noon and night switches on the hour, then advances the event countdown. StartTimeEvent sets the
 * caption and length of an event, and EventEndDuration decides what follows: a guard check, the
 * afterlunch event or the end of lunch. While isRunning is set, both clock and countdown stand
 * still.
 */
#include "game/flow/FlowManager.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/missions/MissionManager.h"
#include "ui/UIManager.h"

#include <cmath>
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::FlowManager)

UC_LINK_TARGET(game::IGuessBall)

namespace game {

using E = TimeDurationEventName;

void FlowManager::OnCreate() {
  instance = this;
  skybox = engine::RenderSettings::skybox;
  // The native-ad views are only shown when the remote configuration turns them on.
  if (nativeAdRoot) nativeAdRoot->SetActive(isShowImmersive);
}

void FlowManager::OnDestroy() {
  // A later manager may already have taken over `instance`; clearing it without the test would
  // wipe out the newer one.
  if (instance == this) instance = nullptr;
}

void FlowManager::Start() {
  if (ads) ads->ShowFirstBanner();
  if (analytics) analytics->LogTimePlay();

  // 420 minutes is 07:00, so the clock, isDay and the sky value 0.5 have to be set together to
  // agree.
  uiElapsedTime = 420;
  isDay = true;
  if (skybox) skybox->SetFloat("_time", 0.5f);

  auto& prefs = engine::Prefs();
  dayCount = prefs.GetInt("DAY", 1);
  numSoda = prefs.GetInt("Soda", 0);
  if (UIManager::instance) UIManager::instance->UpdateUiSoda(numSoda, maxSoda);
  UpdateDayCountUI();

  eventTime = 0;
  MissionManager* missions = missionManager ? missionManager : MissionManager::instance;
  // At 420 with the default timeGuardBack of 120 the sum is 540, short of noon, so this starts the
  // plain guard countdown.
  if (missions && missions->indexMission > 10) StartTimeEvent(E::guardback);
  if (missions) {
    missions->StartMission();
    missions->ActiveStart();
  }

  if (jailDoor) jailDoor->Close();
  if (kitchenDoor) kitchenDoor->Close();

  if (prefs.HasKey("FirstRate") && !prefs.HasKey("Rated") && UIManager::instance) UIManager::instance->ShowRate();

  if (billboardAdRoot) billboardAdRoot->SetActive(true);
}

// The work below runs once per game minute, not per frame. lastSecond holds the minute of the hour
// last handled and starts at -1, so the first frame always gets through.
void FlowManager::Update() {
  if (isRunning) return;
  uiElapsedTime += time().deltaTime * gameTimeMultiplier;

  int minute = static_cast<int>(std::floor(uiElapsedTime)) % 60;
  if (minute == lastSecond) return;
  lastSecond = minute;

  UpdateTimeUI();
  UpdateTimeFlower();

  if (minute == 0) {
    if (uiElapsedTime >= 1440) {
      uiElapsedTime = 0;
      ++dayCount;
      ++daysPlayed;
      engine::Prefs().SetInt("DAY", dayCount);
      UpdateDayCountUI();
      // The label was written as "24:00" a moment ago; midnight reads 00:00.
      UpdateTimeUI();
    }
    // Comes before the countdown on purpose of order: on the noon tick TimeLunch replaces a
    // guardback event before that event can expire and send the guard to check.
    switch (static_cast<int>(std::floor(uiElapsedTime / 60))) {
      case 7: TimeDay(); break;
      case 12: TimeLunch(); break;
      case 20: TimeNight(); break;
      default: break;
    }
  }

  if (isCountingEvent) {
    if (eventTime >= timeEventDuration) {
      eventTime = 0;
      // Cleared before EventEndDuration because the end of lunch starts the afterlunch event,
      // which sets the flag again. Clearing it afterwards would stop the new countdown. The return
      // keeps this tick from counting towards the new event.
      isCountingEvent = false;
      EventEndDuration();
      return;
    }
    eventTime += 1;
    UpdateTimeEventUI();
    // Exact equality works because eventTime grows in whole steps from 0 and the durations are
    // whole. With 120 and 15 the warning comes at 105, when the label shows 15 seconds left.
    if (eventTime == timeEventDuration - timeToBackRoom) ShowNoticeEventSoon(false);
  }
}

void FlowManager::UpdateTimeUI() {
  if (!timeText) return;
  // For example, 750 gives hours 12 and minutes 30.
  auto hours = static_cast<long long>(std::floor(uiElapsedTime / 60));
  auto minutes = static_cast<long long>(std::floor(std::fmod(uiElapsedTime, 60.f)));
  timeText->text = engine::fmt2::TwoFields(hours, minutes);
}

// One tick is one real second at multiplier 1, so the remaining ticks are split as minutes and
// seconds: 75 gives 1 and 15.
void FlowManager::UpdateTimeEventUI() {
  if (!timeEventText) return;
  float remaining = timeEventDuration - eventTime;
  auto minutes = static_cast<long long>(std::floor(remaining / 60));
  auto seconds = static_cast<long long>(std::floor(std::fmod(remaining, 60.f)));
  timeEventText->text = engine::fmt2::TwoFields(minutes, seconds);
}

void FlowManager::UpdateDayCountUI() {
  if (dayCountText) dayCountText->text = "DAY " + std::to_string(dayCount);
}

// Replaces whatever event was running; there is no queue. Only guardback writes toLunch, which
// ShowNoticeEventSoon reads later.
void FlowManager::StartTimeEvent(TimeDurationEventName e) {
  currentTimeEvent = e;
  eventTime = 0;
  std::string caption;
  switch (e) {
    case E::guardback:
      if (uiElapsedTime < 720 && uiElapsedTime + timeGuardBack >= 720) {
        // The guard would come back at or after noon: count down to lunch instead.
        toLunch = true;
        caption = "Lunch break start in";
        // At 660 with timeGuardBack 120 the sum is 780, so the countdown becomes 720 - 660 = 60.
        // Rounding keeps the duration whole, as the equality test in Update requires.
        timeEventDuration = 720.f - static_cast<float>(engine::fmt2::RoundHalfEven(uiElapsedTime));
      } else {
        toLunch = false;
        caption = "Guard will return in";
        timeEventDuration = timeGuardBack;
      }
      break;
    case E::buying:
      caption = "Guard will return in";
      timeEventDuration = timeLetOut;
      break;
    case E::lunch:
      caption = "Lunch ends in";
      timeEventDuration = timeLunch;
      break;
    case E::afterlunch:
      caption = "Back to room in";
      timeEventDuration = timeAfterLunch;
      break;
  }
  if (eventText) eventText->text = caption;
  if (UIManager::instance && UIManager::instance->panelEvent) UIManager::instance->panelEvent->ShowMain();
  isCountingEvent = true;
}

void FlowManager::Notice(bool show, const std::string& text) {
  if (UIManager::instance) UIManager::instance->ShowNotice(show, text);
}

void FlowManager::HideEventPanel() {
  if (UIManager::instance && UIManager::instance->panelEvent) UIManager::instance->panelEvent->HideMain();
}

void FlowManager::EventEndDuration() {
  Notice(false, "");
  HideEventPanel();
  switch (currentTimeEvent) {
    case E::guardback:
    case E::buying:
      if (guard) guard->CallGoBackCheck();
      break;
    case E::lunch:
      StartTimeEvent(E::afterlunch);
      AfterLunch();
      break;
    case E::afterlunch:
      EndLunch();
      break;
  }
}

// The argument is ignored; the current event alone picks the text. Lunch returns early, before the
// alert sound, and so has no warning.
void FlowManager::ShowNoticeEventSoon(bool /*isShow*/) {
  const char* text = nullptr;
  bool showAdd = true;
  switch (currentTimeEvent) {
    case E::guardback:
      text = "GUARD COMING!!";
      showAdd = !toLunch;
      break;
    case E::buying: text = "GUARD COMING, BACK TO ROOM!!"; break;
    case E::afterlunch: text = "BACK TO ROOM!!"; break;
    case E::lunch: return;
  }
  if (sound) sound->PlayAlert();
  Notice(true, text);
  if (showAdd && UIManager::instance && UIManager::instance->panelEvent) UIManager::instance->panelEvent->ShowAdd();
}

// Nothing changes unless the payment succeeds. Bought at 110 of 120, the time left grows from 10
// to 40, so the warning is taken down and comes again at 135 of 150.
void FlowManager::PlusSeconds() {
  if (!wallet || !wallet->TrySpendDollar(5)) return;
  Notice(false, "");
  timeEventDuration += 30;
}

// Ten times the speed for one real second gives about ten game minutes. The clock still passes
// through Update, so the hour switches and the event countdown advance with it.
engine::Routine FlowManager::Skip10sRoutine() {
  gameTimeMultiplier = 10;
  co_await engine::Seconds{1};
  gameTimeMultiplier = 1;
}

void FlowManager::skip10s() { StartRoutine(Skip10sRoutine()); }

void FlowManager::Sleep() {
  // Set before TimeDay, which returns at once if it is already day; in that case only the clock
  // moves.
  uiElapsedTime = 420;
  TimeDay();
}

void FlowManager::TweenSky(float from, float to) {
  if (!skybox) return;
  // The callback holds the material pointer itself and does not reach through the manager on each
  // step.
  engine::Material* sky = skybox;
  engine::tween::Tweens()
      .Value(from, to, 5.f, [sky](float v) { sky->SetFloat("_time", v); })
      .SetOwner(gameObject()->id());
}

// isDay makes this run once per night. It also brings back the normal food counter that
// LunchRoutine swapped out at noon.
void FlowManager::TimeDay() {
  if (isDay) return;
  isDay = true;
  TweenSky(1.f, 0.5f);
  if (food) food->SetActive(true);
  if (foodLunch) foodLunch->SetActive(false);
}

void FlowManager::TimeLunch() {
  Notice(false, "");
  // The countdown starts here, not when the prisoners sit down, so the time spent opening doors
  // counts as part of lunch.
  StartTimeEvent(E::lunch);
  Lunch();
}

void FlowManager::TimeNight() {
  if (!isDay) return;
  isDay = false;
  TweenSky(0.5f, 1.f);
}

void FlowManager::ShowFlower() {
  if (flower) flower->OnShow();
}
void FlowManager::HideFlower() {
  if (flower) flower->OnHide();
}
void FlowManager::UpdateTimeFlower() {
  if (flower) flower->OnUpdateTime();
}

}  // namespace game
