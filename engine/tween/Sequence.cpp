/*
 * Builds timelines of tweens and callbacks and plays them forwards, backwards and in loops. The
 * adding methods keep the entries sorted by start time and refuse to work once the timeline has
 * advanced. On a step, StepSequence turns elapsed time into a loop number and a position, Sweep
 * cuts forward motion into stops, SweepTo visits the entries and SeekChild writes one child's
 * value. User code run on the way can move or destroy tween data, so pointers are fetched again
 * after such calls, and a false return means the tween in question is gone.
 */
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {
namespace {

float CleanAt(float at) { return at > 0 ? at : 0.f; }  // NaN included

// Upper bound, so items placed at the same time keep the order they were added in.
constexpr auto StartsBefore = [](float t, const auto& entry) { return t < entry.at; };

}  // namespace

// ---------------------------------------------------------------- builder

Sequence& Sequence::Append(TweenHandle child) {
  if (manager_) manager_->Append(handle_, child);
  return *this;
}
Sequence& Sequence::Join(TweenHandle child) {
  if (manager_) manager_->Join(handle_, child);
  return *this;
}
Sequence& Sequence::Insert(float at, TweenHandle child) {
  if (manager_) manager_->Insert(handle_, at, child);
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  if (manager_) manager_->AppendInterval(handle_, seconds);
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (manager_) manager_->AppendCallback(handle_, std::move(fn));
  return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  if (manager_) manager_->InsertCallback(handle_, at, std::move(fn));
  return *this;
}
Sequence& Sequence::SetDelay(float seconds) {
  if (manager_) manager_->SetDelay(handle_, seconds);
  return *this;
}
Sequence& Sequence::SetLoops(int count, LoopType type) {
  if (manager_) manager_->SetLoops(handle_, count, type);
  return *this;
}
Sequence& Sequence::SetUnscaled(bool unscaled) {
  if (manager_) manager_->SetUnscaled(handle_, unscaled);
  return *this;
}
Sequence& Sequence::SetOwner(uint64_t id) {
  if (manager_) manager_->SetOwner(handle_, id);
  return *this;
}
Sequence& Sequence::OnUpdate(std::function<void()> fn) {
  if (manager_) manager_->OnUpdate(handle_, std::move(fn));
  return *this;
}
Sequence& Sequence::OnComplete(std::function<void()> fn) {
  if (manager_) manager_->OnComplete(handle_, std::move(fn));
  return *this;
}

// ---------------------------------------------------------------- building

Sequence TweenManager::CreateSequence() {
  Data d;
  d.kind = Kind::Sequence;
  return {this, Create(std::move(d))};
}

TweenManager::Data* TweenManager::EditableSequence(TweenHandle seq) {
  Data* s = Get(seq);
  if (!s) return nullptr;
  if (s->kind != Kind::Sequence) {
    log::Warn("tween: sequence call on a tween that is not a sequence; ignored");
    return nullptr;
  }
  // The elapsed test also catches a sequence that is still waiting in its delay but has already
  // been advanced.
  if (s->started || s->elapsed > 0) {
    log::Warn("tween: sequence already playing; additions are ignored");
    return nullptr;
  }
  return s;
}

void TweenManager::Place(TweenHandle seq, float at, TweenHandle child) {
  Data* s = EditableSequence(seq);
  if (!s) return;
  Data* c = Get(child);
  if (!c) {
    log::Warn("tween: sequence given a stale or empty tween handle; ignored");
    return;
  }
  const char* refusal = nullptr;
  if (child == seq || c->kind == Kind::Sequence)
    refusal = "a sequence cannot hold a sequence";
  else if (c->parent)
    refusal = "the tween already sits in a sequence";
  else if (c->started || c->elapsed > 0)
    refusal = "the tween is already playing";
  else if (c->loops < 1)
    refusal = "a tween that loops forever has no end to place after it";
  if (refusal) {
    log::Warn("tween: cannot add to sequence: {}", refusal);
    return;
  }
  Entry e;
  e.at = CleanAt(at);
  // The delay counts once and the duration once per loop: delay 0.5, duration 1 and 2 loops give
  // 2.5. The span is not computed again later, which is why SetDelay and SetLoops refuse a child.
  e.span = c->delay + c->duration * static_cast<float>(c->loops);
  e.child = child;
  c->parent = seq;
  s->seqLength = std::max(s->seqLength, e.at + e.span);
  s->lastAddedAt = e.at;
  // SweepTo stops at the first entry that starts after its target, so the list has to stay sorted
  // by start time.
  auto pos = std::upper_bound(s->entries.begin(), s->entries.end(), e.at, StartsBefore);
  s->entries.insert(pos, std::move(e));
}

void TweenManager::Append(TweenHandle seq, TweenHandle child) {
  if (Data* s = EditableSequence(seq)) Place(seq, s->seqLength, child);
}
void TweenManager::Join(TweenHandle seq, TweenHandle child) {
  if (Data* s = EditableSequence(seq)) Place(seq, s->lastAddedAt, child);
}
void TweenManager::Insert(TweenHandle seq, float at, TweenHandle child) {
  Place(seq, CleanAt(at), child);
}

void TweenManager::AppendInterval(TweenHandle seq, float seconds) {
  // lastAddedAt is left alone, so a Join after an interval still lines up with the item before the
  // gap.
  if (Data* s = EditableSequence(seq)) s->seqLength += std::max(seconds, 0.f);
}

void TweenManager::AppendCallback(TweenHandle seq, std::function<void()> fn) {
  if (Data* s = EditableSequence(seq)) InsertCallback(seq, s->seqLength, std::move(fn));
}

void TweenManager::InsertCallback(TweenHandle seq, float at, std::function<void()> fn) {
  Data* s = EditableSequence(seq);
  if (!s) return;
  Entry e;
  e.at = CleanAt(at);
  e.callback = std::move(fn);
  auto pos = std::upper_bound(s->entries.begin(), s->entries.end(), e.at, StartsBefore);
  s->lastAddedAt = e.at;
  s->seqLength = std::max(s->seqLength, e.at);
  s->entries.insert(pos, std::move(e));
}

// ---------------------------------------------------------------- playing

bool TweenManager::SeekChild(TweenHandle c, float t, bool forward, bool reachedEnd) {
  // t counts from the child's place on the timeline, its delay included. True is also the answer
  // when there is nothing to write yet.
  Data* d = Get(c);
  if (!d) return false;
  if (!d->started) {
    // Going backwards never starts a tween: it has no start value to go back to.
    if (!forward || (t < d->delay && !reachedEnd)) return true;
    if (!Start(c)) return false;
    d = Get(c);
  }
  // The caller says when the end is reached: delay + duration * loops recomputed here could
  // round to just short of it and leave the child unfinished.
  const float local = t - d->delay;
  const float duration = d->duration;
  bool alive;
  if (reachedEnd || (local >= 0 && (duration <= 0 || local >= duration * d->loops))) {
    bool backAtStart = d->loopType == LoopType::Yoyo && d->loops % 2 == 0;
    alive = WriteEnd(c, !backAtStart);
  } else if (local < 0 || (!forward && local <= 0)) {
    alive = WriteEnd(c, false);
  } else {
    // Here duration is above 0 and local is not negative, as the branches above took the other
    // cases. With duration 2 and local 2.5, cycles is 1.25 and p is 0.25; for a Yoyo, loop 1 runs
    // backward and p becomes 0.75.
    float cycles = local / duration;
    float whole = std::floor(cycles);
    float p = cycles - whole;
    if (d->loopType == LoopType::Yoyo && std::fmod(whole, 2.f) == 1.f) p = 1 - p;
    alive = Write(c, Evaluate(d->ease, p));
  }
  if (!alive || !FireUpdate(c)) return false;
  // The child is not erased at its end, since the sequence may loop or run back over it.
  // CallStored puts OnComplete back, so it can fire again on the next forward pass.
  if (forward && reachedEnd) {
    auto pick = [](Data& x) -> std::function<void()>& { return x.onComplete; };
    if (pick(*Get(c))) CallStored(c, pick);
  }
  return Get(c) != nullptr;
}

bool TweenManager::Sweep(TweenHandle seq, float target, bool forward) {
  // Forward, stop at every callback and child end on the way, so one long step fires them in
  // the same order as many short steps would.
  while (forward) {
    const Data* s = Get(seq);
    float next = target;
    for (const Entry& e : s->entries) {
      if (e.passDone) continue;
      // From seqPos 0 to target 3, with a callback at 1 and a child ending at 2, the stops are 1,
      // 2 and 3. Times equal to seqPos are left out, so each round moves on.
      float t = e.child ? e.at + e.span : e.at;
      if (t > s->seqPos && t < next) next = t;
    }
    if (next >= target) break;
    if (!SweepTo(seq, next, true)) return false;
  }
  return SweepTo(seq, target, forward);
}

bool TweenManager::SweepTo(TweenHandle seq, float target, bool forward) {
  Data* s = Get(seq);
  // The entries cannot grow or shrink during the walk, because EditableSequence refuses a started
  // sequence, so n and the indices stay valid.
  const std::size_t n = s->entries.size();
  // Forward in start order so later items overwrite earlier ones, as they did when placed;
  // backward in reverse so the earliest item has the last word on a shared value.
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = forward ? k : n - 1 - k;
    s = Get(seq);
    if (!s) return false;
    Entry& e = s->entries[i];
    if (e.passDone) continue;
    if (forward) {
      if (target < e.at) break;
      if (!e.child) {
        // Marked before the call, so a callback that completes this sequence from inside does not
        // fire a second time.
        e.passDone = true;
        auto pick = [i](Data& x) -> std::function<void()>& { return x.entries[i].callback; };
        if (e.callback) CallStored(seq, pick);
        continue;
      }
      // Same sum as in Sweep, so a stop placed at a child's end always finishes that child.
      e.passDone = target >= e.at + e.span;
      SeekChild(e.child, target - e.at, true, e.passDone);  // `e` may dangle from here on
    } else {
      // Entries are sorted by start and not by end, so one that lies wholly before the target is
      // skipped without ending the loop.
      if (target > e.at + e.span) continue;
      e.passDone = target <= e.at;
      if (!e.child) continue;
      SeekChild(e.child, std::max(target - e.at, 0.f), false, false);
    }
  }
  s = Get(seq);
  if (!s) return false;
  s->seqPos = target;
  return true;
}

bool TweenManager::Rewind(TweenHandle seq) {
  Data* s = Get(seq);
  // Goes last to first, so where children share a value the earliest one writes last.
  for (std::size_t k = s->entries.size(); k-- > 0;) {
    TweenHandle c = s->entries[k].child;
    if (const Data* d = Get(c); d && d->started) SeekChild(c, 0, false, false);
    s = Get(seq);
    if (!s) return false;
  }
  return true;
}

void TweenManager::StepSequence(TweenHandle h, float dt, bool complete) {
  Data* s = Get(h);
  s->elapsed += dt;
  if (!s->started) {
    if (!complete && s->elapsed < s->delay) return;
    s->started = true;
  }
  const double length = s->seqLength;
  const double local = std::max(0.0, s->elapsed - s->delay);
  const bool finite = s->loops >= 1;
  const LoopType type = s->loopType;
  // An empty timeline ends at once, whatever its loop count, which also keeps the division by
  // length below from meeting 0.
  const bool ending =
      complete || length <= 0 || (finite && local >= length * static_cast<double>(s->loops));
  auto backward = [type](int64_t loop) { return type == LoopType::Yoyo && loop % 2 == 1; };

  int64_t loop;
  double pos;
  if (ending) {
    loop = (finite && length > 0) ? s->loops - 1 : s->seqLoop;
    pos = length;
  } else {
    double cycles = local / length;
    loop = static_cast<int64_t>(std::floor(cycles));
    pos = (cycles - std::floor(cycles)) * length;
  }

  // Plays the current loop to its end before entering the next, so its last callbacks and child
  // ends are not lost when a step crosses the border.
  while (s->seqLoop < loop) {
    if (!Sweep(h, backward(s->seqLoop) ? 0.f : static_cast<float>(length),
               !backward(s->seqLoop)))
      return;
    s = Get(h);
    // A huge step skips whole loops rather than replaying each one; a Yoyo keeps its parity so
    // the next pass starts from the end the last one finished on.
    int64_t next = s->seqLoop + 1;
    // A Yoyo at loop 0 aiming for 6 has next at 1, a gap of 5, so it jumps to 5, plays that
    // backward and enters 6 from the front. Aiming for 5, the gap is 4 and it jumps straight
    // there.
    if (loop - next >= 2)
      next = (type == LoopType::Restart || (loop - next) % 2 == 0) ? loop : loop - 1;
    s->seqLoop = next;
    // Without this reset the new pass would skip the items the last one finished.
    for (Entry& e : s->entries) e.passDone = false;
    if (backward(next)) {
      s->seqPos = static_cast<float>(length);
    } else {
      if (type == LoopType::Restart && !Rewind(h)) return;
      s = Get(h);
      s->seqPos = 0;
    }
  }

  const bool fwd = !backward(loop);
  // pos is progress within the loop, so a backward loop counts it from the end: a Yoyo of length 4
  // with local 5 is in loop 1 with pos 1, and the target is 3.
  const float target = static_cast<float>(fwd ? pos : length - pos);
  if (!Sweep(h, target, fwd) || !FireUpdate(h)) return;
  if (ending) Finish(h);
}

}  // namespace engine::tween
