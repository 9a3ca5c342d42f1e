/*
 * Drives a TweenManager by hand through Update(scaled delta, unscaled delta), so the tests depend
 * on no real clock. Each test builds tweens or sequences that write into a Probe, steps the time,
 * then compares the recorded writes, the callback counts and whether the handles are still active.
 * Callbacks run inside Update, Complete or a completing Kill, so several tests create, kill or
 * complete tweens from within a callback. Within one Update the tests count on creation order,
 * with a tween's value written before its OnUpdate runs.
 */
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine::tween;

// A float some tween drives, remembering every write.
struct Probe {
  float value = 0;
  std::vector<float> writes;
  // Both counters stay 0 unless the test hands over the matching Count callback or increments them
  // in a lambda of its own.
  int updates = 0;
  int completes = 0;

  // The returned callbacks capture the probe's address, so a probe must stay where it is for as
  // long as a tween may call them.
  auto Get() {
    return [this] { return value; };
  }
  auto Set() {
    return [this](float v) {
      value = v;
      writes.push_back(v);
    };
  }
  auto CountUpdate() {
    return [this] { ++updates; };
  }
  auto CountComplete() {
    return [this] { ++completes; };
  }
};

// Steps in both clocks at once; power-of-two steps keep elapsed times exact.
void Advance(TweenManager& tm, float seconds, float dt = 0.125f) {
  // Runs whole steps until t reaches the span, so a span that is no multiple of dt overshoots: 0.3
  // s runs three steps, 0.375 s. A zero or negative span runs none.
  for (float t = 0; t < seconds; t += dt) tm.Update(dt, dt);
}

TEST(Tween, ValueReachesItsEndExactlyAndCompletesOnce) {
  TweenManager tm;
  Probe p;
  // Starts true so that a completion callback that never ran fails the check below as well.
  bool activeInsideComplete = true;
  TweenHandle h = tm.Value(0.1f, 0.7f, 1.f, p.Set()).OnUpdate(p.CountUpdate());
  tm.OnComplete(h, [&] {
    ++p.completes;
    activeInsideComplete = tm.IsActive(h);
  });

  // Three steps reach 0.9 s of the 1 s duration, just short of the end.
  for (int i = 0; i < 3; ++i) tm.Update(0.3f, 0.3f);
  EXPECT_TRUE(tm.IsActive(h));
  EXPECT_EQ(p.completes, 0);
  tm.Update(0.3f, 0.3f);  // 1.2 s: past the end

  ASSERT_EQ(p.writes.size(), 4u);
  EXPECT_EQ(p.writes.back(), 0.7f);  // exact, not 0.1 + 0.6 * 1
  for (std::size_t i = 1; i < p.writes.size(); ++i) EXPECT_GT(p.writes[i], p.writes[i - 1]);
  EXPECT_EQ(p.updates, 4);  // the final write reports an update too
  EXPECT_EQ(p.completes, 1);
  // The tween is already inactive when its OnComplete runs, so the callback sees its own handle as
  // finished.
  EXPECT_FALSE(activeInsideComplete);
  EXPECT_FALSE(tm.IsActive(h));

  // Time that passes after the end must bring no further write and no second completion.
  Advance(tm, 2.f);
  EXPECT_EQ(p.writes.size(), 4u);
  EXPECT_EQ(p.completes, 1);
  EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST(Tween, WithoutAnEaseMovesAlongOutQuad) {
  TweenManager tm;
  Probe p;
  tm.Value(0, 1, 1, p.Set());
  tm.Update(0.5f, 0.5f);
  // OutQuad is 1 - (1 - t)^2, so half way gives 1 - 0.25 = 0.75, where a linear tween would give
  // 0.5.
  EXPECT_NEAR(p.value, 0.75f, 1e-6f);
}

TEST(Tween, ZeroDurationCompletesOnTheFirstUpdateEvenAtZeroDelta) {
  TweenManager tm;
  Probe p;
  // An endless loop of zero length still has to finish, with a single write of the end value and a
  // single completion.
  tm.Value(0, 3, 0, p.Set()).SetLoops(-1).OnComplete(p.CountComplete());
  tm.Update(0, 0);
  EXPECT_EQ(p.writes, std::vector<float>{3.f});
  EXPECT_EQ(p.completes, 1);
  EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST(Tween, DelayHoldsTheTweenAndItsStartIsReadWhenItStarts) {
  TweenManager tm;
  Probe p;
  p.value = 1;
  tm.To(p.Get(), p.Set(), 8.f, 1.f)
      .SetEase(Ease::Linear)
      .SetDelay(0.5f)
      .OnUpdate(p.CountUpdate());

  tm.Update(0.25f, 0.25f);
  EXPECT_TRUE(p.writes.empty());
  EXPECT_EQ(p.updates, 0);

  p.value = 4;  // something else moved the value during the delay
  // The 0.5 s delay is used up exactly here, so the tween starts with no time of its own elapsed
  // and its first write is the start value it has just read.
  tm.Update(0.25f, 0.25f);
  ASSERT_EQ(p.writes.size(), 1u);
  EXPECT_FLOAT_EQ(p.value, 4.f);
  tm.Update(0.5f, 0.5f);
  // Half way from 4 to 8. Had the start been read at creation, when the value was 1, this would be
  // 4.5.
  EXPECT_FLOAT_EQ(p.value, 6.f);
}

TEST(Tween, LoopsFollowTheirTypeAndEndOnTheLastLoopsEnd) {
  struct Check {
    float at;
    float expected;
  };
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    std::vector<Check> checks;
    float endsAt;  // NaN: never ends
    float endValue;
  };
  const float never = std::nanf("");
  // Every loop lasts 1 s over 0 to 10. A yoyo runs its second loop backwards, so at 1.25 s it is
  // at 10 - 2.5 = 7.5, while a restart is at 2.5. An even number of yoyo loops therefore ends at 0
  // and an odd number at 10.
  const std::vector<Case> cases = {
      {"yoyo x2", 2, LoopType::Yoyo, {{0.25f, 2.5f}, {1.f, 10.f}, {1.25f, 7.5f}, {1.5f, 5.f}},
       2.f, 0.f},
      {"yoyo x3", 3, LoopType::Yoyo, {{1.75f, 2.5f}, {2.25f, 2.5f}}, 3.f, 10.f},
      {"restart x3", 3, LoopType::Restart, {{1.25f, 2.5f}, {2.5f, 5.f}}, 3.f, 10.f},
      {"yoyo forever", -1, LoopType::Yoyo, {{1.25f, 7.5f}, {100.25f, 2.5f}, {101.25f, 7.5f}},
       never, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenManager tm;
    Probe p;
    TweenHandle h = tm.Value(0, 10, 1, p.Set())
                        .SetEase(Ease::Linear)
                        .SetLoops(c.loops, c.type)
                        .OnComplete(p.CountComplete());
    float now = 0;
    // The checks of a case must be in rising time order, since each one advances by the difference
    // from the last. Their times are multiples of 0.125, so the steps land on them exactly.
    for (const Check& k : c.checks) {
      Advance(tm, k.at - now);
      now = k.at;
      EXPECT_NEAR(p.value, k.expected, 1e-4f) << "at " << k.at;
      EXPECT_TRUE(tm.IsActive(h));
    }
    if (std::isnan(c.endsAt)) continue;
    // Stops one step before the end to show the tween is still alive there, so that the single
    // step after it is the one that finishes it.
    Advance(tm, c.endsAt - now - 0.125f);
    EXPECT_TRUE(tm.IsActive(h));
    Advance(tm, 0.125f);
    EXPECT_FALSE(tm.IsActive(h));
    EXPECT_EQ(p.value, c.endValue);
    EXPECT_EQ(p.completes, 1);
  }
}

TEST(Tween, OneLongStepLandsWhereSmallStepsWould) {
  TweenManager tm;
  Probe p;
  tm.Value(0, 10, 1, p.Set()).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
  // Ten whole loops and a quarter of the next: the loops drop out and 0.25 of 10 is left.
  tm.Update(10.25f, 10.25f);
  EXPECT_NEAR(p.value, 2.5f, 1e-4f);

  Probe q;
  // Four yoyo loops take 4 s, so the 50 s step passes all of them at once. That must give one
  // write and one completion, not one for each loop.
  tm.Value(0, 10, 1, q.Set()).SetLoops(4, LoopType::Yoyo).OnComplete(q.CountComplete());
  tm.Update(50, 50);
  EXPECT_EQ(q.writes, std::vector<float>{0.f});  // straight to the end: back at the start
  EXPECT_EQ(q.completes, 1);
}

TEST(Tween, CompletingAnEndlessLoopEndsTheCurrentLoop) {
  TweenManager tm;
  Probe p;
  TweenHandle h = tm.Value(0, 10, 1, p.Set()).SetLoops(-1, LoopType::Yoyo);
  // At 1.5 s the second loop is running from 10 back to 0, so completing it lands on 0 and not on
  // 10.
  tm.Update(1.5f, 1.5f);  // on the way back
  tm.Complete(h);
  EXPECT_EQ(p.value, 0.f);
  EXPECT_FALSE(tm.IsActive(h));
}

TEST(Tween, ScaledTimeZeroHoldsScaledTweensButNotUnscaledOnes) {
  TweenManager tm;
  Probe scaled, unscaled, seqValue;
  tm.Value(0, 1, 1, scaled.Set()).SetEase(Ease::Linear);
  tm.Value(0, 1, 1, unscaled.Set()).SetEase(Ease::Linear).SetUnscaled();
  Sequence seq = tm.CreateSequence();
  // The child is not marked unscaled itself. It follows the clock of the sequence that holds it.
  seq.Append(tm.Value(0, 1, 1, seqValue.Set()).SetEase(Ease::Linear)).SetUnscaled();

  tm.Update(0, 0.5f);
  tm.Update(0, 0.25f);
  EXPECT_EQ(scaled.value, 0.f);
  EXPECT_FLOAT_EQ(unscaled.value, 0.75f);
  EXPECT_FLOAT_EQ(seqValue.value, 0.75f);

  // The reverse case: with no unscaled time passing, the unscaled tween stays at 0.75 while the
  // scaled one moves.
  tm.Update(0.5f, 0.f);
  EXPECT_FLOAT_EQ(scaled.value, 0.5f);
  EXPECT_FLOAT_EQ(unscaled.value, 0.75f);
}

TEST(Tween, KillStopsWhereItIsAndKillWithCompleteJumpsToTheEnd) {
  TweenManager tm;
  Probe stopped, finished, delayed;
  TweenHandle a = tm.Value(0, 1, 1, stopped.Set()).OnComplete(stopped.CountComplete());
  TweenHandle b = tm.Value(0, 2, 1, finished.Set()).OnComplete(finished.CountComplete());
  delayed.value = 5;
  TweenHandle c = tm.To(delayed.Get(), delayed.Set(), 9.f, 1.f)
                      .SetDelay(3)
                      .OnComplete(delayed.CountComplete());
  tm.Update(0.5f, 0.5f);
  const float mid = stopped.value;

  // A plain Kill leaves the value where it was and skips OnComplete. Kill with true and Complete
  // both write the end value and call OnComplete, even for a tween whose delay has not run out.
  tm.Kill(a);
  tm.Kill(b, true);
  tm.Complete(c);  // still in its delay
  // Long enough to outlast the 3 s delay and 1 s duration of c, so a tween that was still running
  // would show up as a changed value or a second completion.
  Advance(tm, 5);

  EXPECT_EQ(stopped.value, mid);
  EXPECT_EQ(stopped.completes, 0);
  EXPECT_EQ(finished.value, 2.f);
  EXPECT_EQ(finished.completes, 1);
  EXPECT_EQ(delayed.value, 9.f);
  EXPECT_EQ(delayed.completes, 1);
  EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST(Tween, StaleHandleDoesNothingEvenWhenItsSlotIsReused) {
  TweenManager tm;
  Probe old, fresh;
  TweenHandle a = tm.Value(0, 1, 1, old.Set()).OnComplete(old.CountComplete());
  tm.Kill(a);
  EXPECT_FALSE(tm.IsActive(a));
  // Killing a dead handle again must not call OnComplete, not even when completion is asked for.
  tm.Kill(a);
  tm.Kill(a, true);
  EXPECT_EQ(old.completes, 0);
  EXPECT_TRUE(old.writes.empty());

  TweenHandle b = tm.Value(0, 1, 1, fresh.Set()).OnComplete(fresh.CountComplete());
  ASSERT_EQ(a.index, b.index);  // same slot, so only the generation tells them apart
  // Every call through the old handle must leave b alone, although both handles carry the same
  // index.
  tm.SetEase(a, Ease::Linear);
  tm.SetDelay(a, 5);
  tm.SetLoops(a, -1);
  tm.OnComplete(a, old.CountComplete());
  tm.Kill(a);
  tm.Complete(a);
  // A default handle refers to no tween, so this does nothing.
  tm.Kill(TweenHandle{}, true);
  EXPECT_FALSE(tm.IsActive(a));
  ASSERT_TRUE(tm.IsActive(b));

  tm.Update(0.5f, 0.5f);
  EXPECT_NEAR(fresh.value, 0.75f, 1e-6f);  // still OutQuad, not Linear; no delay
  // b ends on time and calls its own callback, which shows that neither the endless loops nor the
  // OnComplete sent through the old handle reached it.
  tm.Update(0.5f, 0.5f);
  EXPECT_EQ(fresh.completes, 1);
  EXPECT_EQ(old.completes, 0);
}

TEST(Tween, CallbacksMayKillTweensDuringUpdate) {
  {
    SCOPED_TRACE("a tween killing itself from OnUpdate gets no further calls");
    TweenManager tm;
    Probe p;
    // Declared before the tween because the callback captures it by reference. It has its value by
    // the time the first Update runs the callback.
    TweenHandle h;
    h = tm.Value(0, 1, 1, p.Set()).OnComplete(p.CountComplete()).OnUpdate([&] {
      if (++p.updates == 2) tm.Kill(h);
    });
    Advance(tm, 2);
    // The second value is written before the OnUpdate that kills the tween, hence two writes and
    // not one.
    EXPECT_EQ(p.writes.size(), 2u);
    EXPECT_EQ(p.updates, 2);
    EXPECT_EQ(p.completes, 0);
  }
  {
    SCOPED_TRACE("killing a tween that has not run yet this frame");
    TweenManager tm;
    Probe first, second;
    TweenHandle later;
    // This tween was created first and so runs first, which lets it kill the later one before that
    // has written anything. In later frames the same Kill meets a dead handle.
    tm.Value(0, 1, 1, first.Set()).OnUpdate([&] { tm.Kill(later); });
    later = tm.Value(0, 1, 1, second.Set()).OnComplete(second.CountComplete());
    Advance(tm, 2);
    EXPECT_TRUE(second.writes.empty());
    EXPECT_EQ(second.completes, 0);
  }
  {
    SCOPED_TRACE("completing itself from OnUpdate, then killing itself from OnComplete");
    TweenManager tm;
    Probe p;
    TweenHandle h;
    h = tm.Value(0, 4, 1, p.Set())
            .OnUpdate([&] { tm.Complete(h); })
            .OnComplete([&] {
              ++p.completes;
              // The tween is already inactive here, so both calls do nothing. Otherwise completing
              // from inside OnComplete would call OnComplete again.
              tm.Kill(h, true);
              tm.Complete(h);
            });
    tm.Update(0.25f, 0.25f);
    EXPECT_EQ(p.value, 4.f);
    EXPECT_EQ(p.completes, 1);
    EXPECT_EQ(tm.ActiveCount(), 0u);
  }
  {
    SCOPED_TRACE("KillAll from a callback stops the rest of the frame");
    TweenManager tm;
    Probe a, b;
    tm.Value(0, 1, 1, a.Set()).OnUpdate([&] { tm.KillAll(); });
    tm.Value(0, 1, 1, b.Set());
    tm.Update(0.5f, 0.5f);
    tm.Update(0.5f, 0.5f);
    // The first tween had written its value before its OnUpdate killed everything. The second one
    // never got its turn.
    EXPECT_EQ(a.writes.size(), 1u);
    EXPECT_TRUE(b.writes.empty());
    EXPECT_EQ(tm.ActiveCount(), 0u);
  }
}

TEST(Tween, CallbacksMayCreateTweensThatStartOnTheNextUpdate) {
  TweenManager tm;
  Probe first, next;
  std::vector<TweenHandle> spawned;
  std::string label = "still intact";
  std::string seen;
  tm.Value(0, 1, 0.5f, first.Set()).OnComplete([&] {
    spawned.push_back(tm.Value(0, 1, 0.5f, next.Set()).SetEase(Ease::Linear));
    // Enough creations to move every tween's storage while this callback is still running.
    for (int i = 0; i < 200; ++i) spawned.push_back(tm.Value(0, 1, 9, [](float) {}));
    // Reads a captured reference after all those creations, which works only if the running
    // callback did not move or vanish along with the tweens' storage.
    seen = label;
  });
  tm.Update(0.5f, 0.5f);
  EXPECT_EQ(seen, "still intact");
  EXPECT_TRUE(next.writes.empty()) << "a tween made during Update moved in the same Update";
  EXPECT_TRUE(tm.IsActive(spawned.front()));

  // The new tween's time starts with this Update, so 0.25 s of its 0.5 s puts it half way.
  tm.Update(0.25f, 0.25f);
  EXPECT_FLOAT_EQ(next.value, 0.5f);

  {
    SCOPED_TRACE("created and killed within one Update");
    Probe ghost;
    TweenHandle made;
    tm.Value(0, 1, 1, [](float) {}).OnUpdate([&] {
      // A handle stays true after its tween is killed, since it tells that a tween was made and
      // not that it is alive. So this creates just one tween over all the frames.
      if (!made) made = tm.Value(0, 1, 1, ghost.Set());
    });
    tm.Value(0, 1, 1, [](float) {}).OnUpdate([&] { tm.Kill(made); });
    Advance(tm, 1);
    EXPECT_TRUE(made);
    EXPECT_TRUE(ghost.writes.empty());
  }
}

TEST(Tween, UpdateFromInsideACallbackIsIgnored) {
  TweenManager tm;
  Probe p;
  tm.Value(0, 1, 1, p.Set()).SetEase(Ease::Linear).OnUpdate([&] {
    // The count limits the nested call to the first update. If that call took effect, the value
    // would move on by another 0.5 and a second write would appear.
    if (++p.updates == 1) tm.Update(0.5f, 0.5f);
  });
  tm.Update(0.25f, 0.25f);
  EXPECT_EQ(p.writes.size(), 1u);
  EXPECT_FLOAT_EQ(p.value, 0.25f);
}

TEST(Tween, KillOwnerKillsOnlyThatOwnersTweensAndSequences) {
  TweenManager tm;
  Probe mine1, mine2, theirs, unowned, child;
  TweenHandle a = tm.Value(0, 1, 1, mine1.Set()).SetOwner(7).OnComplete(mine1.CountComplete());
  TweenHandle b = tm.Value(0, 1, 2, mine2.Set()).SetOwner(7);
  TweenHandle c = tm.Value(0, 1, 1, theirs.Set()).SetOwner(8).OnComplete(theirs.CountComplete());
  TweenHandle d = tm.Value(0, 1, 1, unowned.Set());
  TweenHandle inner = tm.Value(0, 1, 1, child.Set());
  Sequence seq = tm.CreateSequence();
  // The owner is set on the sequence and not on the child, which still has to die with its
  // sequence.
  seq.Append(inner).SetOwner(7);
  tm.Update(0.25f, 0.25f);
  const std::size_t before = mine1.writes.size() + mine2.writes.size() + child.writes.size();

  tm.KillOwner(7);
  // Zero does not match the tweens that were given no owner, so d keeps running.
  tm.KillOwner(0);
  EXPECT_FALSE(tm.IsActive(a));
  EXPECT_FALSE(tm.IsActive(b));
  EXPECT_FALSE(tm.IsActive(seq));
  EXPECT_FALSE(tm.IsActive(inner));
  EXPECT_TRUE(tm.IsActive(c));
  EXPECT_TRUE(tm.IsActive(d));

  Advance(tm, 2);
  EXPECT_EQ(mine1.writes.size() + mine2.writes.size() + child.writes.size(), before);
  EXPECT_EQ(mine1.completes, 0);
  EXPECT_EQ(theirs.completes, 1);
  EXPECT_EQ(unowned.value, 1.f);
}

TEST(Tween, BadArgumentsGiveHarmlessResults) {
  TweenManager tm;
  Probe p;
  // Without a setter no tween is made. The empty result still accepts chained calls.
  Tween none = tm.Value(0, 1, 1, nullptr);
  EXPECT_FALSE(none);
  none.SetEase(Ease::Linear).SetDelay(1).OnComplete([] {});  // no crash, no effect
  EXPECT_FALSE(tm.Path([] { return glm::vec3(0); }, [](glm::vec3) {}, {}, 1));
  EXPECT_EQ(tm.ActiveCount(), 0u);

  tm.Value(0, 1, -2, p.Set()).OnComplete(p.CountComplete());  // treated as zero duration
  // With zero duration the tween ends on its exact end value even when the scaled delta is NaN and
  // the unscaled one negative.
  tm.Update(std::nanf(""), -1);
  EXPECT_EQ(p.value, 1.f);
  EXPECT_EQ(p.completes, 1);
}

}  // namespace
