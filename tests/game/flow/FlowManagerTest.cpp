/*
 * Drives the game's day clock and its timed events inside a full scene and checks the texts,
 * panels and calls that follow. Only the harness moves time: at multiplier 1 a second adds one
 * game minute to uiElapsedTime, and a frame that reaches a new minute runs one tick, which may
 * start an hour action or advance the running event. Tests usually let the scene start with one
 * step, plug recording doubles into the FlowManager, place the clock with SetClock and step to a
 * given event minute. The doubles are declared before the harness, so they outlive the scene that
 * points at them.
 */
#include "game/flow/FlowManager.h"

#include "engine/core/Format.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

namespace {

using game::TimeDurationEventName;
using testing_support::SceneHarness;

// Records what the flow asks of the guard and of one prisoner, in order, as the lunch phases.
struct RecordingLunch : game::ILunchGoer {
  // The guard double appends here too, so one list holds the order of calls across both.
  std::vector<std::string> calls;
  bool IsPresent() const override { return true; }
  void GoToLunch() override { calls.push_back("lunch"); }
  void GoBackRoom() override { calls.push_back("after"); }
};

struct RecordingGuard : game::IGuard {
  int checks = 0;
  RecordingLunch* lunch = nullptr;
  void CallGoBackCheck() override { ++checks; }
  void CallGoLunch() override {}
  void CallAfterLunch() override {
    if (lunch) lunch->calls.push_back("end");
  }
  void MoveBack(bool, bool) override {}
  void OnContinue() override {}
  void OnSell() override {}
  int State() const override { return 0; }
  engine::Transform* CollectPoint() const override { return nullptr; }
  void ClaimGiving(engine::Transform*) override {}
};

struct Wallet : game::IDollarWallet {
  int dollars = 0;
  bool TrySpendDollar(int amount) override {
    // An exact balance is enough, and a refusal leaves the balance as it was.
    if (dollars < amount) return false;
    dollars -= amount;
    return true;
  }
};

// Puts the clock just before `minutes` so that the next frame ticks that minute.
void SetClock(game::FlowManager& f, float minutes) {
  // A frame adds about 0.0167 minutes, more than the 0.001 held back: 1439 is set as 1438.999 and
  // the next frame reaches about 1439.016, shown as 23:59.
  f.uiElapsedTime = minutes - 0.001f;
  // No minute equals -1, so the tick runs even if that minute was the last one handled.
  f.lastSecond = -1;
}

TEST(FlowClock, FreshDayStartsAtSevenAndRunsOneMinutePerSecond) {
  SceneHarness h;
  h.Step();
  EXPECT_EQ(h.Text("TimeText"), "07:00");
  EXPECT_EQ(h.Text("DayCountText"), "DAY 1");
  EXPECT_TRUE(h.flow().isDay);
  EXPECT_FALSE(h.flow().isCountingEvent) << "no event before the tutorial gets far enough";
  h.StepSeconds(90);
  // 32-bit float accumulation of 1/60 s frames drifts a little from exact minutes.
  EXPECT_NEAR(h.flow().uiElapsedTime, 420 + 90, 0.05);
  float t = h.flow().uiElapsedTime;
  // The expected text is built from the actual clock because drift may leave it at, say, 509.98,
  // which reads 08:29 and not 08:30.
  EXPECT_EQ(h.Text("TimeText"), engine::fmt2::TwoFields(static_cast<int>(t / 60), static_cast<int>(std::fmod(t, 60.f))));
}

TEST(FlowClock, MidnightAdvancesTheDayAndTheNextStartIsSevenOfThatDay) {
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("DAY", 4); });
  h.Step();
  auto& f = h.flow();
  SetClock(f, 1439);  // 23:59
  h.Step();
  EXPECT_EQ(h.Text("TimeText"), "23:59");
  h.StepSeconds(1.05);
  EXPECT_EQ(h.Text("TimeText"), "00:00");
  EXPECT_EQ(h.Text("DayCountText"), "DAY 5");
  // The day is stored at midnight, which is what lets the restart below find day 5; the time of
  // day is not carried over.
  EXPECT_EQ(h.prefs().GetInt("DAY", 0), 5);
  EXPECT_FALSE(f.isCountingEvent) << "00:00 runs no hour action";

  h.Restart();
  h.Step();
  EXPECT_EQ(h.Text("TimeText"), "07:00");
  EXPECT_EQ(h.Text("DayCountText"), "DAY 5");
}

TEST(FlowClock, StoppedByMultiplierZeroAndFrozenWhileRunning) {
  // Past the tenth mission the guard countdown starts with the scene, so there is an event to
  // freeze.
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("IndexMission", 11); });
  h.Step();
  auto& f = h.flow();
  h.StepSeconds(5);
  std::string clock = h.Text("TimeText"), count = h.Text("TimeEventText");
  float eventTime = f.eventTime;

  f.gameTimeMultiplier = 0;
  // Longer than the 120-minute countdown, so the event would have ended had the clock moved.
  h.StepSeconds(200);
  EXPECT_EQ(h.Text("TimeText"), clock);
  EXPECT_EQ(h.Text("TimeEventText"), count);
  EXPECT_TRUE(f.isCountingEvent) << "no event ends while the clock stands";

  f.gameTimeMultiplier = 1;
  f.isRunning = true;
  h.StepSeconds(30);
  EXPECT_EQ(h.Text("TimeText"), clock);
  EXPECT_EQ(f.eventTime, eventTime);
  f.isRunning = false;
  h.StepSeconds(2);
  EXPECT_NE(h.Text("TimeText"), clock) << "the clock resumes from where it stood";
}

TEST(FlowClock, OneTickPerFrameSoASkippedHourRunsNoAction) {
  SceneHarness h;
  h.Step();
  auto& f = h.flow();
  SetClock(f, 1195);  // 19:55
  h.Step();
  ASSERT_TRUE(f.isDay);
  h.rt().Frame(10.f);  // one frame of ten game minutes carries the clock past 20:00
  // About 1195.016 + 10 = 1205.016, so the frame's single tick is for 1205 and none is run for
  // 1200.
  EXPECT_EQ(h.Text("TimeText"), "20:05");
  EXPECT_TRUE(f.isDay) << "20:00 was skipped, so night did not fall";
}

TEST(FlowClock, NightFallsAtEightAndDayBreaksAtSevenWithTheSkyTweened) {
  SceneHarness h;
  h.Step();
  auto& f = h.flow();
  ASSERT_NE(f.skybox, nullptr);
  EXPECT_FLOAT_EQ(f.skybox->GetFloat("_time"), 0.5f);
  SetClock(f, 1200);
  h.Step();
  EXPECT_FALSE(f.isDay);
  // Midway the value must lie strictly between the day's 0.5 and the night's 1.0, which a sudden
  // switch would fail; after 5.5 s in all it has arrived.
  h.StepSeconds(2.5);
  float mid = f.skybox->GetFloat("_time");
  EXPECT_GT(mid, 0.5f);
  EXPECT_LT(mid, 1.0f);
  h.StepSeconds(3);
  EXPECT_FLOAT_EQ(f.skybox->GetFloat("_time"), 1.0f);

  SetClock(f, 420);
  h.Step();
  EXPECT_TRUE(f.isDay);
  h.StepSeconds(6);
  EXPECT_FLOAT_EQ(f.skybox->GetFloat("_time"), 0.5f);

  // Sleep jumps to 07:00 and switches to day.
  SetClock(f, 1300);
  h.Step();
  // SetClock jumped past 20:00 without a tick there, so night has to be set by hand.
  f.isDay = false;
  f.Sleep();
  EXPECT_TRUE(f.isDay);
  EXPECT_FLOAT_EQ(f.uiElapsedTime, 420.f);
}

TEST(FlowEvents, GuardbackLengthDependsOnNoon) {
  // Before noon the length is 720 minus the rounded start, but the caption follows the unrounded
  // one: 599.5 and 600.5 both round to 600 and give 120, yet only 600.5 lies within two hours of
  // noon and counts down to lunch. After noon, as at 750, the length is a plain 120.
  struct Case {
    float start;
    const char* caption;
    float length;
  } cases[] = {
      {630, "Lunch break start in", 90},  // 10:30
      {600.5f, "Lunch break start in", 120},  // 720 - 600: the half rounds to even
      {601.5f, "Lunch break start in", 118},  // 720 - 602
      {599.5f, "Guard will return in", 120},
      {750, "Guard will return in", 120},  // after noon
  };
  SceneHarness h;
  h.Step();
  auto& f = h.flow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    f.uiElapsedTime = c.start;
    f.StartTimeEvent(TimeDurationEventName::guardback);
    EXPECT_EQ(h.Text("EventText"), c.caption);
    EXPECT_FLOAT_EQ(f.timeEventDuration, c.length);
    EXPECT_EQ(f.toLunch, std::string(c.caption) == "Lunch break start in");
  }
}

TEST(FlowEvents, CountdownWarnsThenEndsAtTheGuard) {
  RecordingGuard guard;
  testing_support::RecordingSoundFx sound;
  SceneHarness h;
  h.Step();
  auto& f = h.flow();
  f.guard = &guard;
  f.sound = &sound;
  SetClock(f, 800);
  h.Step();
  f.StartTimeEvent(TimeDurationEventName::guardback);
  EXPECT_TRUE(h.Active("PanelMain"));
  EXPECT_EQ(h.Text("EventText"), "Guard will return in");

  h.StepSeconds(1);
  EXPECT_EQ(h.Text("TimeEventText"), "01:59");
  // eventTime counts whole minutes, so comparing the float with == is exact. The warning comes
  // with 15 minutes left, at 120 - 15 = 105, which makes 104 the last quiet minute.
  EXPECT_TRUE(h.StepUntil([&] { return f.eventTime == 104; }, 200));
  EXPECT_FALSE(h.Active("Notice"));
  h.StepUntil([&] { return f.eventTime == 105; }, 2);
  EXPECT_TRUE(h.Active("Notice"));
  EXPECT_EQ(h.Text("NoticeText"), "GUARD COMING!!");
  EXPECT_EQ(sound.alerts, 1);
  EXPECT_TRUE(h.Active("PanelAdd"));

  h.StepUntil([&] { return f.eventTime == 120; }, 20);
  EXPECT_EQ(h.Text("TimeEventText"), "00:00");
  EXPECT_EQ(guard.checks, 0);
  h.StepUntil([&] { return !f.isCountingEvent; }, 2);
  EXPECT_EQ(guard.checks, 1) << "the event ends at the 121st tick";
  EXPECT_FALSE(h.Active("Notice"));
  h.StepSeconds(0.5);  // the panel slides out
  EXPECT_FALSE(h.Active("PanelMain"));
}

TEST(FlowEvents, GuardbackThatRunsIntoLunchIsReplacedAtNoon) {
  RecordingGuard guard;
  RecordingLunch lunch;
  SceneHarness h;
  h.Step();
  auto& f = h.flow();
  f.guard = &guard;
  guard.lunch = &lunch;
  f.prisoners = {&lunch};
  // 630 + 90 = 720: the countdown reaches zero at noon but would end only one tick later, so the
  // noon action gets in first.
  SetClock(f, 630);
  h.Step();
  f.StartTimeEvent(TimeDurationEventName::guardback);
  ASSERT_TRUE(f.toLunch);
  h.StepUntil([&] { return f.currentTimeEvent == TimeDurationEventName::lunch; }, 120);
  EXPECT_EQ(h.Text("TimeText"), "12:00");
  EXPECT_EQ(h.Text("EventText"), "Lunch ends in");
  EXPECT_EQ(guard.checks, 0) << "noon replaced the countdown before it could end";
  EXPECT_TRUE(lunch.calls.empty()) << "the doors open one by one first";
  h.StepSeconds(3);
  EXPECT_EQ(lunch.calls, std::vector<std::string>{"lunch"});

  // lunch -> afterlunch -> end of lunch
  h.StepUntil([&] { return f.currentTimeEvent == TimeDurationEventName::afterlunch; }, 130);
  EXPECT_EQ(h.Text("EventText"), "Back to room in");
  EXPECT_FLOAT_EQ(f.timeEventDuration, 30);
  EXPECT_EQ(lunch.calls, (std::vector<std::string>{"lunch", "after"}));
  h.StepUntil([&] { return !f.isCountingEvent; }, 40);
  h.StepSeconds(3);  // the doors close one by one, then the guard takes over
  EXPECT_EQ(lunch.calls, (std::vector<std::string>{"lunch", "after", "end"}));
  EXPECT_EQ(guard.checks, 0);
}

TEST(FlowEvents, BuyingTimeMovesTheEndAndTheWarningComesAgain) {
  Wallet wallet;
  testing_support::RecordingSoundFx sound;
  SceneHarness h;
  h.Step();
  auto& f = h.flow();
  f.wallet = &wallet;
  f.sound = &sound;
  SetClock(f, 800);
  h.Step();
  f.StartTimeEvent(TimeDurationEventName::buying);
  h.StepUntil([&] { return f.eventTime == 15; }, 20);  // 30 - 15: the warning
  EXPECT_TRUE(h.Active("Notice"));
  EXPECT_EQ(h.Text("NoticeText"), "GUARD COMING, BACK TO ROOM!!");

  f.PlusSeconds();  // no dollars: refused, nothing changes
  EXPECT_TRUE(h.Active("Notice"));
  EXPECT_FLOAT_EQ(f.timeEventDuration, 30);

  wallet.dollars = 7;
  f.PlusSeconds();
  // Five dollars buy 30 minutes: the end moves from 30 to 60 and the warning from minute 15 to
  // minute 45.
  EXPECT_EQ(wallet.dollars, 2);
  EXPECT_FALSE(h.Active("Notice"));
  EXPECT_FLOAT_EQ(f.timeEventDuration, 60);
  h.StepUntil([&] { return f.eventTime == 45; }, 40);
  EXPECT_TRUE(h.Active("Notice"));
  EXPECT_EQ(sound.alerts, 2);
}

TEST(FlowEvents, LunchCountdownGivesNoWarning) {
  testing_support::RecordingSoundFx sound;
  SceneHarness h;
  h.Step();
  auto& f = h.flow();
  f.sound = &sound;
  SetClock(f, 900);
  h.Step();
  f.StartTimeEvent(TimeDurationEventName::lunch);
  // One minute past 105, where a guardback countdown of 120 minutes gives its warning.
  h.StepUntil([&] { return f.eventTime == 106; }, 120);
  EXPECT_EQ(sound.alerts, 0);
  EXPECT_FALSE(h.Active("Notice"));
}

TEST(FlowStart, GuardCountdownOnlyPastTheTenthMission) {
  // 10 is the edge: the countdown needs an index above it. Each index gets its own harness because
  // the store is filled before the scene starts.
  for (int index : {0, 10, 11}) {
    SCOPED_TRACE(index);
    SceneHarness h([index](engine::PrefStore& p) { p.SetInt("IndexMission", index); });
    h.StepSeconds(60);
    auto& f = h.flow();
    EXPECT_EQ(f.isCountingEvent, index > 10);
    if (index > 10) {
      EXPECT_EQ(f.currentTimeEvent, TimeDurationEventName::guardback);
      EXPECT_EQ(h.Text("TimeEventText"), "01:00");
    }
  }
}

TEST(FlowStart, RatingPromptOnlyWhenOfferedAndNotRated) {
  struct Case {
    bool firstRate, rated, shown;
  } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
  for (auto c : cases) {
    SceneHarness h([c](engine::PrefStore& p) {
      // Keys are written only for true, so the false cases run with the key missing.
      if (c.firstRate) p.SetInt("FirstRate", 1);
      if (c.rated) p.SetInt("Rated", 1);
    });
    h.Step();
    EXPECT_EQ(h.Active("PopupRate"), c.shown) << c.firstRate << c.rated;
  }
}

TEST(FlowStart, SodaCountFromTheStore) {
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("Soda", 2); });
  h.Step();
  EXPECT_EQ(h.flow().numSoda, 2);
  EXPECT_EQ(h.Text("SodaText"), "2");
  EXPECT_TRUE(game::UIManager::instance->useSodaUsable);
}

TEST(FlowSkip, TenTimesFasterForOneSecond) {
  SceneHarness h;
  h.Step();
  auto& f = h.flow();
  float before = f.uiElapsedTime;
  f.skip10s();
  EXPECT_FLOAT_EQ(f.gameTimeMultiplier, 10);
  h.StepSeconds(1.1);
  EXPECT_FLOAT_EQ(f.gameTimeMultiplier, 1);
  // One second at ten times plus a tenth at normal speed is 10.1 minutes; the 0.3 leaves room for
  // one more fast frame, 10 / 60 = 0.167.
  EXPECT_NEAR(f.uiElapsedTime - before, 10 + 0.1, 0.3);
}

}  // namespace
