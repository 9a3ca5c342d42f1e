/*
 * Tests the animation state machine by itself, without scene objects. Controller::Build turns a
 * ControllerDesc into a shared controller, and a StateMachine on top of it is stepped with
 * Advance, which moves clip time, hands events to a callback and takes transitions. The callback's
 * return value decides whether the step goes on. Tests use the two-state strike controller or
 * small ones of their own, with times chosen so that the expected results can be worked out by
 * hand.
 */
#include "engine/anim/AnimatorJson.h"
#include "engine/anim/StateMachine.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine::anim;

// A tool's strike: idle until "Active", then a one-shot swing whose impact and end are events;
// the swing's pace follows "Speed".
ControllerDesc StrikeDesc() {
  ControllerDesc d;
  d.parameters = {{"Active", ParamType::Bool, 0},
                  {"Speed", ParamType::Float, 1},
                  {"Hit", ParamType::Trigger, 0},
                  {"Level", ParamType::Int, 0}};
  StateDesc idle{
      "Idle", {1.f, true, {}, {{"swing", TrackKind::Float, {{0, glm::vec3(0.f)}}}}}, 1, ""};
  // EndDig is listed before DigSignal although it comes later in the clip. The tests expect time
  // order, so the order of this list must not matter.
  StateDesc strike{"Strike",
                   {0.5f,
                    false,
                    {{"EndDig", 0.5f}, {"DigSignal", 0.3f}},
                    {{"swing",
                      TrackKind::Float,
                      {{0.f, glm::vec3(0.f)}, {0.25f, glm::vec3(90.f)}, {0.5f, glm::vec3(0.f)}}}}},
                   1,
                   "Speed"};
  d.states = {idle, strike};
  // Idle is left as soon as Active is true. Strike has no condition but waits for exit time 1, the
  // end of its clip at 0.5 s.
  d.transitions = {{"Idle", "Strike", {{"Active", ConditionMode::If, 0}}, false, 1},
                   {"Strike", "Idle", {}, true, 1}};
  return d;
}

// Notes event names in the order they arrive. The function from fn() returns false for the event
// named in stopOn, which asks the machine to end its step there. It captures this, so the Recorder
// has to outlive every Advance that uses it.
struct Recorder {
  std::vector<std::string> seen;
  std::string stopOn;
  StateMachine::EventFn fn() {
    return [this](const std::string& e) {
      seen.push_back(e);
      return e != stopOn;
    };
  }
  // Hands over the names and leaves the list empty, so the next check covers only what fired
  // since.
  std::vector<std::string> Take() { return std::exchange(seen, {}); }
};

using Names = std::vector<std::string>;

TEST(AnimStateMachine, ConditionsOfEachParameterKindGateTheTransition) {
  struct Case {
    ParamType type;
    ConditionMode mode;
    // Greater is strict: 0.6 passes a threshold of 0.5, but 0.5 itself does not. If and IfNot look
    // only at whether the parameter is set.
    float threshold;
    std::function<void(StateMachine&)> set;
    bool moves;
  } cases[] = {
      {ParamType::Bool, ConditionMode::If, 0, [](StateMachine& m) { m.SetBool("p", true); }, true},
      {ParamType::Bool, ConditionMode::If, 0, [](StateMachine&) {}, false},
      {ParamType::Bool, ConditionMode::IfNot, 0, [](StateMachine&) {}, true},
      {ParamType::Float, ConditionMode::Greater, 0.5f,
       [](StateMachine& m) { m.SetFloat("p", 0.6f); }, true},
      {ParamType::Float, ConditionMode::Greater, 0.5f,
       [](StateMachine& m) { m.SetFloat("p", 0.5f); }, false},
      {ParamType::Float, ConditionMode::Less, 0.5f, [](StateMachine& m) { m.SetFloat("p", 0.4f); },
       true},
      {ParamType::Int, ConditionMode::Equals, 3, [](StateMachine& m) { m.SetInteger("p", 3); },
       true},
      {ParamType::Int, ConditionMode::Equals, 3, [](StateMachine& m) { m.SetInteger("p", 2); },
       false},
      {ParamType::Int, ConditionMode::NotEqual, 3, [](StateMachine& m) { m.SetInteger("p", 2); },
       true},
      {ParamType::Int, ConditionMode::Greater, 3, [](StateMachine& m) { m.SetInteger("p", 4); },
       true},
      {ParamType::Trigger, ConditionMode::If, 0, [](StateMachine& m) { m.SetTrigger("p"); }, true},
      // A mistyped setter is ignored, so the trigger stays unset.
      {ParamType::Trigger, ConditionMode::If, 0, [](StateMachine& m) { m.SetBool("p", true); },
       false},
  };
  int i = 0;
  for (const Case& c : cases) {
    ControllerDesc d;
    d.parameters = {{"p", c.type, 0}};
    d.states = {{"A", {1, true, {}, {}}, 1, ""}, {"B", {1, true, {}, {}}, 1, ""}};
    // With no exit time the condition alone decides, so a step of 0.1 s is enough although the
    // clip lasts 1 s.
    d.transitions = {{"A", "B", {{"p", c.mode, c.threshold}}, false, 1}};
    StateMachine m(Controller::Build(d));
    c.set(m);
    m.Advance(0.1f);
    EXPECT_EQ(m.currentStateName(), c.moves ? "B" : "A") << "case " << i;
    ++i;
  }
}

TEST(AnimStateMachine, UnknownOrMistypedParametersAreLoggedOnceAndReadAsZero) {
  engine::log::EnableCapture(true);
  // Drops lines captured earlier, so the count below covers this test alone.
  engine::log::TakeCaptured();
  StateMachine m(Controller::Build(StrikeDesc()));
  m.SetBool("Nope", true);
  m.SetBool("Nope", true);
  // Active is a Bool, so this write is refused and the flag still reads false.
  m.SetFloat("Active", 2.f);
  EXPECT_FALSE(m.GetBool("Nope"));
  EXPECT_FALSE(m.GetBool("Active"));
  EXPECT_FLOAT_EQ(m.GetFloat("Speed"), 1.f);  // the default
  auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  int nope = 0;
  for (auto& l : lines) nope += l.find("'Nope' does not exist") != std::string::npos;
  // Two writes and one read of the same unknown name add up to a single line.
  EXPECT_EQ(nope, 1);
}

TEST(AnimStateMachine, EventsFireOnceInTimeOrderWhateverTheStep) {
  // The steps range from 0.01 s, which needs about fifty of them for one strike, to 10 s, which
  // spans the strike many times over. Two steps of 0.25 s land exactly on its end.
  for (float step : {0.01f, 0.1f, 0.3f, 0.25f, 10.f}) {
    StateMachine m(Controller::Build(StrikeDesc()));
    Names seen;
    auto fn = [&](const std::string& e) {
      seen.push_back(e);
      if (e == "EndDig") m.SetBool("Active", false);  // the tool's end-of-strike handshake
      return true;
    };
    m.SetBool("Active", true);
    // The cap keeps the loop finite should an event fail to arrive; at the smallest step it still
    // allows 2 s, four times the clip.
    for (int i = 0; i < 200 && seen.size() < 2; ++i) m.Advance(step, fn);
    // A few steps more would show an event that fires twice or a second strike.
    for (int i = 0; i < 3; ++i) m.Advance(step, fn);
    EXPECT_EQ(seen, (Names{"DigSignal", "EndDig"})) << "step " << step;
    EXPECT_EQ(m.currentStateName(), "Idle") << "step " << step;
  }
}

TEST(AnimStateMachine, AHeldFlagRepeatsTheOneShotClip) {
  StateMachine m(Controller::Build(StrikeDesc()));
  Recorder r;
  m.SetBool("Active", true);
  m.Advance(1.2f, r.fn());  // strikes at 0 and 0.5 are complete, the third is under way at 0.2
  // Between strikes the machine passes through Idle, which it leaves at once while Active is held,
  // so the detour costs no time. At 0.2 s the third strike has not yet come to its DigSignal.
  EXPECT_EQ(r.seen, (Names{"DigSignal", "EndDig", "DigSignal", "EndDig"}));
  EXPECT_NEAR(m.stateTime(), 0.2, 1e-5);
}

TEST(AnimStateMachine, ExitTimeCarriesTheRestOfTheStepIntoTheNextState) {
  StateMachine m(Controller::Build(StrikeDesc()));
  m.SetBool("Active", true);
  // A step of no length still takes a transition that is due, which puts the machine at the very
  // start of Strike.
  m.Advance(0.f);
  ASSERT_EQ(m.currentStateName(), "Strike");
  m.SetBool("Active", false);
  m.Advance(0.7f);
  EXPECT_EQ(m.currentStateName(), "Idle");
  // The strike uses 0.5 s of the 0.7 s step, and the remaining 0.2 s are spent in Idle.
  EXPECT_NEAR(m.stateTime(), 0.2, 1e-5);
}

TEST(AnimStateMachine, SpeedParameterScalesTheClip) {
  StateMachine m(Controller::Build(StrikeDesc()));
  Recorder r;
  m.SetFloat("Speed", 2.f);
  m.SetBool("Active", true);
  // At speed 2 these 0.15 s move the clip by 0.3 s, exactly to DigSignal. An event on the step's
  // end belongs to that step.
  m.Advance(0.15f, r.fn());
  EXPECT_EQ(r.Take(), Names{"DigSignal"});
  m.SetFloat("Speed", 0.f);
  // At speed 0 the clip stands still, so neither EndDig nor the exit time is reached however long
  // the step.
  m.Advance(5.f, r.fn());
  EXPECT_TRUE(r.seen.empty());
  EXPECT_EQ(m.currentStateName(), "Strike");
}

TEST(AnimStateMachine, LoopingClipFiresItsEventsEveryLoop) {
  ControllerDesc d;
  d.states = {{"Walk", {1.f, true, {{"tick", 0.5f}, {"step", 0.f}}, {}}, 1, ""}};
  StateMachine m(Controller::Build(d));
  Recorder r;
  m.Advance(3.2f, r.fn());
  // In 3.2 s the step event falls at 0, 1, 2 and 3 and the tick at 0.5, 1.5 and 2.5. An event at
  // time 0 fires on entry and again at each wrap.
  EXPECT_EQ(r.Take(), (Names{"step", "tick", "step", "tick", "step", "tick", "step"}));
  m.Advance(0.3f, r.fn());  // 3.2 -> 3.5: the tick at exactly the step's end counts
  EXPECT_EQ(r.Take(), Names{"tick"});
  m.Advance(0.5f, r.fn());  // 3.5 -> 4.0
  EXPECT_EQ(r.Take(), Names{"step"});
  // Normalized time keeps counting finished loops instead of falling back to 0 at the wrap.
  EXPECT_NEAR(m.normalizedTime(), 4.0, 1e-6);
}

TEST(AnimStateMachine, AHitchOverManyLoopsReplaysOnlyTheLastOnes) {
  ControllerDesc d;
  d.states = {{"Spin", {0.01f, true, {{"t", 0.005f}}, {}}, 1, ""}};
  StateMachine m(Controller::Build(d));
  int n = 0;
  // At 0.01 s a loop, 1000 s would mean 100000 ticks, but the machine replays no more than a fixed
  // number of loops per step. The comma expression counts the event and then returns true, so the
  // step goes on.
  m.Advance(1000.f, [&](const std::string&) { return ++n, true; });
  EXPECT_LE(n, StateMachine::kMaxLoopsPerStep + 1);
  EXPECT_GE(n, StateMachine::kMaxLoopsPerStep);
}

TEST(AnimStateMachine, TriggerIsSpentByTheTransitionItPasses) {
  ControllerDesc d = StrikeDesc();
  // Both directions test the same trigger, so one that stayed set would send the machine back and
  // forth within a step.
  d.transitions = {{"Idle", "Strike", {{"Hit", ConditionMode::If, 0}}, false, 1},
                   {"Strike", "Idle", {{"Hit", ConditionMode::If, 0}}, false, 1}};
  StateMachine m(Controller::Build(d));
  m.SetTrigger("Hit");
  // Reading a trigger does not spend it; only a transition or ResetTrigger clears it.
  EXPECT_TRUE(m.GetBool("Hit"));
  m.Advance(0.1f);
  EXPECT_EQ(m.currentStateName(), "Strike");  // not bounced straight back to Idle
  EXPECT_FALSE(m.GetBool("Hit"));
  m.Advance(0.1f);
  EXPECT_EQ(m.currentStateName(), "Strike");

  m.SetTrigger("Hit");
  m.ResetTrigger("Hit");
  m.Advance(0.1f);
  EXPECT_EQ(m.currentStateName(), "Strike");
}

TEST(AnimStateMachine, ATriggerSetWhileNoTransitionTestsItWaits) {
  ControllerDesc d = StrikeDesc();
  d.transitions[1] = {"Strike", "Idle", {{"Hit", ConditionMode::If, 0}}, false, 1};  // only on Hit
  StateMachine m(Controller::Build(d));
  m.SetTrigger("Hit");  // nothing leaves Idle on Hit
  m.Advance(0.1f);
  EXPECT_TRUE(m.GetBool("Hit"));
  // Play jumps to the state without testing a transition, so the trigger is still pending
  // afterwards.
  m.Play("Strike");
  // Strike's transition sees the waiting trigger straight away, so no time has to pass for the
  // machine to go back and spend it.
  m.Advance(0.f);
  EXPECT_EQ(m.currentStateName(), "Idle");
  EXPECT_FALSE(m.GetBool("Hit"));
}

TEST(AnimStateMachine, PropertyTrackValuesAtTimes) {
  auto c = Controller::Build(StrikeDesc());
  const TrackDesc& swing = c->states()[c->FindState("Strike")].tracks[0];
  // Outside the keys the nearest end value holds, and between them the value is linear. 0.125 s is
  // halfway from 0 to 90, giving 45; 0.4 s is 0.15 / 0.25 = 60% of the way from 90 back to 0,
  // giving 36.
  struct {
    float t, v;
  } cases[] = {{-1.f, 0.f},  {0.f, 0.f},  {0.125f, 45.f}, {0.25f, 90.f},
               {0.4f, 36.f}, {0.5f, 0.f}, {9.f, 0.f}};
  for (auto& k : cases) EXPECT_NEAR(SampleTrack(swing, k.t).x, k.v, 1e-4) << "t " << k.t;

  StateMachine m(c);
  m.Play("Strike");
  m.Advance(0.2f);
  EXPECT_NEAR(m.clipTime(), 0.2f, 1e-6);
  // Active was not set, so once the strike has run out the machine stays in Idle for the rest of
  // the step.
  m.Advance(5.f);
  EXPECT_EQ(m.currentStateName(), "Idle");
}

TEST(AnimStateMachine, ACallbackCanEndTheStepAtItsEvent) {
  ControllerDesc d;
  d.states = {{"Give",
               {2.f, false, {{"Show", 0.2f}, {"Hang", 0.5f}, {"HangToo", 0.5f}, {"Done", 2.f}}, {}},
               1,
               ""}};
  StateMachine m(Controller::Build(d));
  Recorder r;
  r.stopOn = "Hang";
  m.Advance(10.f, r.fn());
  EXPECT_EQ(r.Take(), (Names{"Show", "Hang", "HangToo"}));  // its own instant still completes
  // The clock stands at the event that stopped the step, and the other 9.5 s are dropped instead
  // of being saved up.
  EXPECT_NEAR(m.stateTime(), 0.5, 1e-6);
  // The next step goes on from 0.5 s without repeating the two events there, and reaches Done at
  // the clip's end.
  m.Advance(10.f, r.fn());
  EXPECT_EQ(r.Take(), Names{"Done"});
}

TEST(AnimStateMachine, PlayFromACallbackTakesOverTheStep) {
  ControllerDesc d;
  d.states = {{"A", {1.f, false, {{"a1", 0.1f}, {"a2", 0.2f}}, {}}, 1, ""},
              {"B", {1.f, false, {{"b0", 0.f}}, {}}, 1, ""}};
  StateMachine m(Controller::Build(d));
  std::vector<std::string> seen;
  auto fn = [&](const std::string& e) {
    seen.push_back(e);
    // Switching state here drops the rest of A's clip, so a2 is not heard although the step was
    // long enough for it.
    if (e == "a1") m.Play("B");
    return true;
  };
  m.Advance(1.f, fn);
  EXPECT_EQ(m.currentStateName(), "B");
  m.Advance(0.1f, fn);
  EXPECT_EQ(seen, (Names{"a1", "b0"}));
  // An unknown name is refused and leaves the current state as it was.
  EXPECT_FALSE(m.Play("Nowhere"));
  EXPECT_EQ(m.currentStateName(), "B");
  EXPECT_TRUE(m.Play("A", 0.5f));  // mid-clip: the earlier events are not replayed
  m.Advance(0.1f, fn);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(AnimStateMachine, SwappingTheControllerFromACallbackIsSafe) {
  ControllerDesc d;
  d.states = {{"A", {1.f, false, {{"swap", 0.1f}, {"later", 0.2f}}, {}}, 1, ""}};
  StateMachine m(Controller::Build(d));  // the machine holds the only reference
  std::vector<std::string> seen;
  m.Advance(1.f, [&](const std::string& e) {
    // This lets go of the machine's reference to the old controller while that controller's event
    // is still being delivered. The old data has to stay alive until the callback has returned, or
    // the name pushed below would dangle.
    m.SetController(Controller::Build(StrikeDesc()));
    seen.push_back(e);  // `e` still names an event of the old controller
    return true;
  });
  // The event called later belongs to the replaced clip and is not fired. The machine starts
  // afresh in the new controller's default state.
  EXPECT_EQ(seen, Names{"swap"});
  EXPECT_EQ(m.currentStateName(), "Idle");
}

TEST(AnimStateMachine, BadControllerDataIsRepairedNotFatal) {
  ControllerDesc d;
  // Of two parameters with one name the first is kept, so this one stays a Bool and the Greater
  // condition below does not fit it.
  d.parameters = {{"on", ParamType::Bool, 0}, {"on", ParamType::Float, 0}};
  // The negative length becomes 0, the loop is switched off and the event at 5 s moves to 0,
  // inside the clip. The second A is dropped as a duplicate, leaving A and B.
  d.states = {
      {"A", {-1.f, true, {{"e", 5.f}}, {}}, 1, "missing"}, {"A", {}, 1, ""}, {"B", {}, 1, ""}};
  d.transitions = {
      {"A", "Nowhere", {}, false, 1},
      {"A", "B", {{"ghost", ConditionMode::If, 0}}, false, 1},
      {"A", "B", {{"on", ConditionMode::Greater, 0}}, false, 1},  // bool can't be Greater
      {kAnyState, "B", {}, false, 1}};
  d.defaultState = "Z";
  auto c = Controller::Build(d);
  ASSERT_EQ(c->states().size(), 2u);
  ASSERT_EQ(c->parameters().size(), 1u);
  // A default state that does not exist falls back to the first one.
  EXPECT_EQ(c->defaultState(), 0);
  EXPECT_EQ(c->states()[0].length, 0.f);
  EXPECT_FALSE(c->states()[0].loop);
  EXPECT_EQ(c->states()[0].events[0].time, 0.f);
  EXPECT_TRUE(c->states()[0].transitions.empty());
  EXPECT_TRUE(c->anyStateTransitions().empty());

  StateMachine m(c);
  int fired = 0;
  m.Advance(1.f, [&](const std::string&) { return ++fired, true; });
  m.Advance(1.f, [&](const std::string&) { return ++fired, true; });
  EXPECT_EQ(fired, 1);  // a zero-length clip's events fire once, on entry
  // A clip without length counts as finished, so its normalized time is 1 and not the result of
  // dividing by zero.
  EXPECT_EQ(m.normalizedTime(), 1.0);

  // A controller without states is allowed: stepping it does nothing and the state name reads as
  // empty.
  StateMachine empty(Controller::Build({}));
  empty.Advance(1.f);
  EXPECT_EQ(empty.currentStateName(), "");
}

TEST(AnimStateMachine, TransitionsChasingEachOtherStopWithinTheStep) {
  ControllerDesc d;
  // The default of 1 makes x true from the start, so both transitions hold at once and neither
  // uses up time. Without a limit on transitions per step, Advance would not return.
  d.parameters = {{"x", ParamType::Bool, 1}};
  d.states = {{"A", {}, 1, ""}, {"B", {}, 1, ""}};
  d.transitions = {{"A", "B", {{"x", ConditionMode::If, 0}}, false, 1},
                   {"B", "A", {{"x", ConditionMode::If, 0}}, false, 1}};
  StateMachine m(Controller::Build(d));
  m.Advance(0.1f);  // returns at all is the point
  EXPECT_FALSE(m.currentStateName().empty());
}

TEST(AnimStateMachine, AnyStateTransitionAndLoopExitTimeEveryCycle) {
  ControllerDesc d;
  d.parameters = {{"die", ParamType::Trigger, 0}, {"tired", ParamType::Bool, 0}};
  d.states = {{"Run", {1.f, true, {}, {}}, 1, ""},
              {"Rest", {1.f, true, {}, {}}, 1, ""},
              {"Dead", {}, 1, ""}};
  d.transitions = {{kAnyState, "Dead", {{"die", ConditionMode::If, 0}}, false, 1},
                   {"Run", "Rest", {{"tired", ConditionMode::If, 0}}, true, 0.75f}};
  StateMachine m(Controller::Build(d));
  m.Advance(0.8f);
  m.SetBool("tired", true);
  m.Advance(0.9f);  // 0.8 -> 1.7: the 0.75 of this loop has passed, the next is at 1.75
  EXPECT_EQ(m.currentStateName(), "Run");
  m.Advance(0.1f);
  EXPECT_EQ(m.currentStateName(), "Rest");
  // The clock went from 1.7 to 1.8 and crossed the exit point at 1.75, so 0.05 s carry over into
  // Rest.
  EXPECT_NEAR(m.stateTime(), 0.05, 1e-5);
  m.SetTrigger("die");
  // Nothing is listed as leaving Rest; the any-state transition applies whichever state is
  // current.
  m.Advance(0.f);
  EXPECT_EQ(m.currentStateName(), "Dead");
}

TEST(AnimStateMachine, ControllerDescReadsFromJson) {
  auto j = nlohmann::json::parse(R"({
    "parameters": [{"name": "On", "type": "Bool"}],
    "states": [
      {"name": "Hidden"},
      {"name": "Shown", "clip": {"length": 0.25, "events": [{"name": "shown", "time": 0.25}],
        "tracks": [{"target": "scale", "kind": "Vec3",
                    "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.25, "value": [1, 1, 1]}]}]}}
    ],
    "transitions": [{"from": "Hidden", "to": "Shown", "conditions": [{"parameter": "On", "mode": "If"}]}]
  })");
  auto d = j.get<ControllerDesc>();
  EXPECT_EQ(d.states[0].clip.length, 1.f);  // defaults fill what is missing
  StateMachine m(Controller::Build(d));
  Recorder r;
  m.SetBool("On", true);
  // Hidden is left at once, so a transition that names no exit time in the JSON has none. The 0.3
  // s then cover the whole 0.25 s clip and its event.
  m.Advance(0.3f, r.fn());
  EXPECT_EQ(m.currentStateName(), "Shown");
  EXPECT_EQ(r.seen, Names{"shown"});
  // Halfway between keys at 0 and 0.25 s each component is 0.5.
  EXPECT_EQ(SampleTrack(m.controller()->states()[1].tracks[0], 0.125f), glm::vec3(0.5f));

  engine::log::EnableCapture(true);
  engine::log::TakeCaptured();
  // A misspelt mode does not throw: it reads as If and leaves one line in the log.
  auto typo = nlohmann::json::parse(R"({"parameter": "On", "mode": "Greter"})").get<ConditionDesc>();
  EXPECT_EQ(typo.mode, ConditionMode::If);
  EXPECT_EQ(engine::log::TakeCaptured().size(), 1u);
  engine::log::EnableCapture(false);

  // Writes the description out and reads it in again; a nested key value shows that the deepest
  // level survives the trip.
  nlohmann::json back = d;
  EXPECT_EQ(back.get<ControllerDesc>().states[1].clip.tracks[0].keys[1].value, glm::vec3(1.f));
}

}  // namespace
