/*
 * Exercises sequences, which place tweens, callbacks and gaps on one timeline and then drive them
 * as a single tween. Each test builds its timeline first, because a sequence takes no more entries
 * once it plays, and then advances a local TweenManager by hand. Event lists, counters and
 * captured values show what ran and in which order, including when a step jumps over several
 * entries, the sequence loops, or it is killed or completed early.
 */
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine::tween;

void Advance(TweenManager& tm, float seconds, float dt = 0.125f) {
  for (float t = 0; t < seconds; t += dt) tm.Update(dt, dt);
}

TEST(Sequence, FiresItsEventsInTimelineOrderWhateverTheStepSize) {
  const std::vector<std::string> expected = {"D done",  "cb 0.75", "A done", "cb 1",
                                             "C done",  "B done",  "cb 2.5", "sequence done"};
  for (float dt : {0.125f, 0.3f, 10.f}) {
    SCOPED_TRACE(testing::Message() << "dt=" << dt);
    TweenManager tm;
    std::vector<std::string> events;
    // The text is captured by value because the callback runs long after this call has returned,
    // while `events` is shared by reference.
    auto note = [&](std::string what) { return [&events, what] { events.push_back(what); }; };
    auto child = [&](float duration, std::string name) {
      return tm.Value(0, 1, duration, [](float) {}).OnComplete(note(name + " done"));
    };
    Sequence seq = tm.CreateSequence();
    // Join and Insert leave the end at 2, since C and D finish before B does, so the interval runs
    // from 2 to 2.5. At time 1, A's completion comes before the callback appended after it.
    seq.Append(child(1, "A"))              // 0 .. 1
        .AppendCallback(note("cb 1"))      // 1
        .Append(child(1, "B"))             // 1 .. 2
        .Join(child(0.5f, "C"))            // 1 .. 1.5
        .Insert(0.25f, child(0.25f, "D"))  // 0.25 .. 0.5
        .InsertCallback(0.75f, note("cb 0.75"))
        .AppendInterval(0.5f)
        .AppendCallback(note("cb 2.5"))    // 2.5
        .OnComplete(note("sequence done"));

    // Stops short of 2.5 for the small steps: 19 steps of 0.125 reach 2.375 and 8 of 0.3 reach
    // 2.4. That leaves the last callback and the sequence's own completion. A step of 10 has
    // already played everything.
    for (float t = 0; t < 2.3f; t += dt) tm.Update(dt, dt);
    if (dt < 1) {
      EXPECT_TRUE(tm.IsActive(seq));
      EXPECT_EQ(events.size(), expected.size() - 2);
    }
    // Takes the small steps past 2.5. For dt = 10 it checks that a finished sequence fires nothing
    // again.
    Advance(tm, 0.25f, dt);
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(tm.IsActive(seq));
  }
}

TEST(Sequence, ChildrenOnOneValueChainAndAreDrivenOnlyByTheSequence) {
  TweenManager tm;
  float x = 0;
  auto get = [&] { return x; };
  auto set = [&](float v) { x = v; };
  // Both tweens are created while x is 0, so b can start from 5 only if its start is read when its
  // turn comes.
  TweenHandle a = tm.To(get, set, 5.f, 1.f).SetEase(Ease::Linear);
  TweenHandle b = tm.To(get, set, 10.f, 1.f).SetEase(Ease::Linear);
  Sequence seq = tm.CreateSequence();
  seq.Append(a).Append(b).SetDelay(0.5f);

  Advance(tm, 0.5f);
  EXPECT_EQ(x, 0.f);  // the sequence's delay holds its children too
  Advance(tm, 0.5f);
  EXPECT_FLOAT_EQ(x, 2.5f);  // not advanced a second time as a free tween
  // The sequence is now 1.5 seconds in, half way through b: 5 + 0.5 * 5 = 7.5. Starting from 0
  // would give 5.
  Advance(tm, 1.f);
  EXPECT_FLOAT_EQ(x, 7.5f);  // b started from a's end, not from 0
  Advance(tm, 1.f);
  EXPECT_EQ(x, 10.f);
  EXPECT_FALSE(tm.IsActive(a));
  EXPECT_FALSE(tm.IsActive(b));
  EXPECT_FALSE(tm.IsActive(seq));
}

TEST(Sequence, LoopsRewindOrPlayBackwards) {
  struct Case {
    const char* name;
    LoopType type;
    float at1_25;  // value a quarter into the second loop
    float end;
    int callbacks;  // the callback at 0.5 fires on forward playback only
  };
  const Case cases[] = {
      {"restart", LoopType::Restart, 0.25f, 1.f, 2},
      {"yoyo", LoopType::Yoyo, 0.75f, 0.f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenManager tm;
    // Outside the tween's 0..1 range, so a missing write cannot pass for a real value.
    float x = -1;
    int calls = 0, childCompletes = 0, completes = 0;
    Sequence seq = tm.CreateSequence();
    seq.Append(tm.Value(0, 1, 1, [&](float v) { x = v; })
                   .SetEase(Ease::Linear)
                   .OnComplete([&] { ++childCompletes; }))
        .InsertCallback(0.5f, [&] { ++calls; })
        .SetLoops(2, c.type)
        .OnComplete([&] { ++completes; });
    // A quarter into the second loop, restart gives 0.25 again, while yoyo is on its way back at 1
    // - 0.25 = 0.75.
    Advance(tm, 1.25f);
    EXPECT_FLOAT_EQ(x, c.at1_25);
    Advance(tm, 0.75f);
    EXPECT_EQ(x, c.end);
    EXPECT_EQ(calls, c.callbacks);
    // The child's completion follows the same rule as the callback: playing backwards over it does
    // not fire it. The sequence itself completes once, after both loops.
    EXPECT_EQ(childCompletes, c.callbacks);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(tm.IsActive(seq));
  }
}

TEST(Sequence, KillTakesTheChildrenAlongAndCompletePlaysTheRestInOrder) {
  {
    TweenManager tm;
    int writes = 0, completes = 0;
    TweenHandle child = tm.Value(0, 1, 1, [&](float) { ++writes; });
    Sequence seq = tm.CreateSequence();
    seq.Append(child).OnComplete([&] { ++completes; });
    tm.Update(0.25f, 0.25f);
    tm.Kill(seq);
    EXPECT_FALSE(tm.IsActive(child));
    Advance(tm, 2);
    // The single write comes from the update before the kill. Unlike Complete, Kill fires no
    // completion.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(completes, 0);
  }
  {
    TweenManager tm;
    float x = 0, y = 0;
    std::vector<std::string> events;
    Sequence seq = tm.CreateSequence();
    seq.Append(tm.Value(0, 3, 1, [&](float v) { x = v; }).OnComplete([&] {
         events.push_back("x");
       }))
        .AppendCallback([&] { events.push_back("cb"); })
        .Append(tm.Value(0, 4, 1, [&](float v) { y = v; }).OnComplete([&] {
          events.push_back("y");
        }))
        .OnComplete([&] { events.push_back("done"); });
    tm.Update(0.5f, 0.5f);
    // Called half way through x, before y has begun. Both still reach their end values, and the
    // callback between them fires in its place.
    tm.Complete(seq);
    EXPECT_EQ(x, 3.f);
    EXPECT_EQ(y, 4.f);
    EXPECT_EQ(events, (std::vector<std::string>{"x", "cb", "y", "done"}));
    EXPECT_EQ(tm.ActiveCount(), 0u);
  }
}

TEST(Sequence, CallbacksInsideMayKillTheSequence) {
  TweenManager tm;
  float x = 0;
  int completes = 0;
  Sequence seq = tm.CreateSequence();
  seq.Append(tm.Value(0, 1, 1, [&](float v) { x = v; }))
      .InsertCallback(0.5f, [&] { tm.Kill(seq); })
      .Append(tm.Value(5, 6, 1, [&](float v) { x = v; }))
      .OnComplete([&] { ++completes; });
  tm.Update(3, 3);  // one step across everything: the kill at 0.5 still stops the rest
  // Finishing the first child would write 1 and the second would write 5 or more, so a value below
  // 1 rules out both.
  EXPECT_LT(x, 1.f);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST(Sequence, RefusesWhatItCannotPlace) {
  TweenManager tm;
  float free = 0, placed = 0;
  TweenHandle running = tm.Value(0, 1, 1, [&](float v) { free = v; }).SetEase(Ease::Linear);
  tm.Update(0.25f, 0.25f);  // `running` is now playing on its own
  // An endless loop has no end, so nothing could be placed after it on a timeline.
  TweenHandle forever = tm.Value(0, 1, 1, [](float) {}).SetLoops(-1);

  Sequence seq = tm.CreateSequence();
  // Refused entries neither break the chain nor take up time, so the child appended next still
  // starts at 0.
  seq.Append(running).Append(forever).Append(seq).Append(TweenHandle{});
  seq.Append(tm.Value(0, 1, 1, [&](float v) { placed = v; }).SetEase(Ease::Linear));
  int done = 0;
  seq.OnComplete([&] { ++done; });

  Sequence other = tm.CreateSequence();
  other.Append(running);  // already playing
  tm.Update(0.5f, 0.5f);
  seq.AppendInterval(10);  // too late: the sequence is playing

  // 0.25 alone plus 0.5 since. Driven by a sequence as well, it would be further along.
  EXPECT_FLOAT_EQ(free, 0.75f);  // still running free, not moved onto the timeline
  EXPECT_FLOAT_EQ(placed, 0.5f);
  tm.Update(0.5f, 0.5f);
  // An accepted interval of 10 would have put the end at 11 seconds.
  EXPECT_EQ(done, 1);  // length stayed at the one accepted child
  EXPECT_TRUE(tm.IsActive(forever));
}

}  // namespace
