/*
 * Creates, configures, steps and removes tweens, each a record reached through a handle. The
 * creation functions fill a record and pass it to Create, which also appends the handle to order_.
 * Update walks that list, and Step takes one tween through its delay, the reading of its start
 * value, the eased writes and the finish. Getters, setters and callbacks may move or destroy
 * records, so the stepping methods look them up again after such calls and return false once the
 * tween is gone. Erased tweens leave stale handles in order_, which Update clears out after its
 * walk.
 */
#include "engine/tween/TweenManager.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {
namespace {

// Catmull-Rom arc length is sampled this finely per segment. Speed error shrinks with the square
// of the count: 16 left a visible 10% shimmer on a camera path, 64 leaves about half a percent
// and costs 64 curve evaluations per segment, once, when the tween starts.
constexpr int kCurveSamples = 64;

float CleanSeconds(float s, const char* what) {
  if (s >= 0) return s;
  log::Warn("tween: {} {} is negative or NaN, using 0", what, s);
  return 0;
}

glm::vec4 FromQuat(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }

// Brings an angle into the range from -180 to 180, where 180 itself becomes -180. 190 goes through
// 370 and 10 to -170. fmod keeps the sign of its input, so -190 gives -10 and needs the extra 360
// to end at 170.
float Wrap180(float degrees) {
  float a = std::fmod(degrees + 180.f, 360.f);
  if (a < 0) a += 360.f;
  return a - 180.f;
}
glm::vec3 Wrap180(glm::vec3 v) { return {Wrap180(v.x), Wrap180(v.y), Wrap180(v.z)}; }

// A quaternion has two euler spellings, (x, y, z) and (x+180, 180-y, z+180); extraction picks
// one with |y| <= 90, which for a turned-around object is the one with 180 on x and z. Starting
// from whichever spelling lies nearer the target keeps "yaw 170 -> yaw 190" a 20 degree turn
// instead of a tumble over x and z.
glm::vec3 EulerStart(const glm::quat& q, glm::vec3 end, RotateMode mode) {
  glm::vec3 a = Wrap180(glm::degrees(glm::eulerAngles(q)));
  glm::vec3 b = Wrap180(glm::vec3(a.x + 180.f, 180.f - a.y, a.z + 180.f));
  auto cost = [&](glm::vec3 s) {
    glm::vec3 d = glm::abs(Wrap180(end - s));
    return d.x + d.y + d.z;
  };
  // For yaw 170 and a target of yaw 190, a has 180 on x and z and 10 on y, at a cost of 540, while
  // b is 0, 170, 0 at a cost of 20 and wins.
  glm::vec3 start = cost(b) < cost(a) ? b : a;
  // The target is kept as given and the start is shifted by whole turns instead: start -170 and
  // end 170 differ by 340, which wraps to -20, so the tween runs from 190 to 170.
  if (mode == RotateMode::Shortest) return end - Wrap180(end - start);
  return start;
}

bool IsOdd(double wholeLoops) { return std::fmod(wholeLoops, 2.0) == 1.0; }

}  // namespace

// ---------------------------------------------------------------- builders

Tween& Tween::SetEase(Ease e) {
  if (manager_) manager_->SetEase(handle_, e);
  return *this;
}
Tween& Tween::SetDelay(float s) {
  if (manager_) manager_->SetDelay(handle_, s);
  return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
  if (manager_) manager_->SetLoops(handle_, count, type);
  return *this;
}
Tween& Tween::SetUnscaled(bool unscaled) {
  if (manager_) manager_->SetUnscaled(handle_, unscaled);
  return *this;
}
Tween& Tween::SetOwner(uint64_t id) {
  if (manager_) manager_->SetOwner(handle_, id);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (manager_) manager_->OnUpdate(handle_, std::move(fn));
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (manager_) manager_->OnComplete(handle_, std::move(fn));
  return *this;
}

// ---------------------------------------------------------------- creation

TweenHandle TweenManager::Create(Data d) {
  // Update raises updateCount_ before its walk, so a tween created by a callback during it carries
  // the current number and is passed over until the next Update. One created between two Updates
  // also moves on the next.
  d.bornUpdate = updateCount_;
  TweenHandle h = tweens_.Insert(std::move(d));
  order_.push_back(h);
  return h;
}

Tween TweenManager::Value(float from, float to, float duration, Setter<float> setter) {
  UC_CHECK_OR_RETURN(setter, Tween{}, "Value tween needs a setter");
  Data d;
  d.kind = Kind::Float;
  // No getter is stored for this tween; hasFrom keeps Start from reading one, where std::get would
  // throw.
  d.hasFrom = true;
  d.from.x = from;
  d.to.x = to;
  d.duration = CleanSeconds(duration, "duration");
  d.set = std::move(setter);
  return {this, Create(std::move(d))};
}

Tween TweenManager::To(Getter<float> getter, Setter<float> setter, float end, float duration) {
  UC_CHECK_OR_RETURN(getter && setter, Tween{}, "To tween needs a getter and a setter");
  Data d;
  // kind must agree with the value type of the stored functions, because Set and Read pick the
  // variant member by type and std::get throws on a mismatch.
  d.kind = Kind::Float;
  d.to.x = end;
  d.duration = CleanSeconds(duration, "duration");
  d.get = std::move(getter);
  d.set = std::move(setter);
  return {this, Create(std::move(d))};
}

Tween TweenManager::To(Getter<glm::vec3> getter, Setter<glm::vec3> setter, glm::vec3 end,
                       float duration) {
  UC_CHECK_OR_RETURN(getter && setter, Tween{}, "To tween needs a getter and a setter");
  Data d;
  d.kind = Kind::Vec3;
  d.to = glm::vec4(end, 0.f);
  d.duration = CleanSeconds(duration, "duration");
  d.get = std::move(getter);
  d.set = std::move(setter);
  return {this, Create(std::move(d))};
}

Tween TweenManager::To(Getter<glm::vec4> getter, Setter<glm::vec4> setter, glm::vec4 end,
                       float duration) {
  UC_CHECK_OR_RETURN(getter && setter, Tween{}, "To tween needs a getter and a setter");
  Data d;
  d.kind = Kind::Vec4;
  d.to = end;
  d.duration = CleanSeconds(duration, "duration");
  d.get = std::move(getter);
  d.set = std::move(setter);
  return {this, Create(std::move(d))};
}

Tween TweenManager::Rotate(Getter<glm::quat> getter, Setter<glm::quat> setter,
                           glm::vec3 endEulerDegrees, float duration, RotateMode mode) {
  UC_CHECK_OR_RETURN(getter && setter, Tween{}, "Rotate tween needs a getter and a setter");
  Data d;
  d.rotateMode = mode;
  if (mode == RotateMode::Fast) {
    d.kind = Kind::Quat;
    d.to = FromQuat(glm::quat(glm::radians(endEulerDegrees)));
  } else {
    // Kept as angles, because a quaternion cannot tell 720 degrees from 0 and the extra turns
    // would be lost.
    d.kind = Kind::Euler;
    d.to = glm::vec4(endEulerDegrees, 0.f);
  }
  d.duration = CleanSeconds(duration, "duration");
  d.get = std::move(getter);
  d.set = std::move(setter);
  return {this, Create(std::move(d))};
}

Tween TweenManager::Rotate(Getter<glm::quat> getter, Setter<glm::quat> setter, glm::quat end,
                           float duration) {
  UC_CHECK_OR_RETURN(getter && setter, Tween{}, "Rotate tween needs a getter and a setter");
  Data d;
  d.kind = Kind::Quat;
  d.to = FromQuat(end);
  d.duration = CleanSeconds(duration, "duration");
  d.get = std::move(getter);
  d.set = std::move(setter);
  return {this, Create(std::move(d))};
}

Tween TweenManager::Path(Getter<glm::vec3> getter, Setter<glm::vec3> setter,
                         std::vector<glm::vec3> waypoints, float duration, PathType type,
                         bool constantSpeed) {
  UC_CHECK_OR_RETURN(getter && setter, Tween{}, "Path tween needs a getter and a setter");
  // One waypoint plus the start slot makes the one segment PathPoint needs; with none, its
  // unsigned segments - 1 would wrap around.
  UC_CHECK_OR_RETURN(!waypoints.empty(), Tween{}, "Path tween needs at least one waypoint");
  Data d;
  d.kind = Kind::Path;
  d.pathType = type;
  d.constantSpeed = constantSpeed;
  d.duration = CleanSeconds(duration, "duration");
  d.get = std::move(getter);
  d.set = std::move(setter);
  // Slot 0 is filled from the getter at start; reserving now keeps the start allocation-free.
  d.points.reserve(waypoints.size() + 1);
  d.points.emplace_back(0.f);
  d.points.insert(d.points.end(), waypoints.begin(), waypoints.end());
  if (constantSpeed) {
    std::size_t per = type == PathType::Linear ? 1 : kCurveSamples;
    d.arc.reserve(waypoints.size() * per + 1);
  }
  return {this, Create(std::move(d))};
}

// ---------------------------------------------------------------- settings

void TweenManager::SetEase(TweenHandle h, Ease ease) {
  Data* d = Get(h);
  if (!d) return;
  if (d->kind == Kind::Sequence) {
    log::Warn("tween: a sequence has no ease; ease its children instead");
    return;
  }
  d->ease = ease;
}

void TweenManager::SetDelay(TweenHandle h, float seconds) {
  Data* d = Get(h);
  if (!d) return;
  // The sequence fixed this child's span when it was added, so a new delay would put the child's
  // end somewhere other than where the timeline expects it.
  if (d->parent || d->started) {
    log::Warn("tween: SetDelay ignored on a tween that has started or sits in a sequence");
    return;
  }
  d->delay = CleanSeconds(seconds, "delay");
}

void TweenManager::SetLoops(TweenHandle h, int count, LoopType type) {
  Data* d = Get(h);
  if (!d) return;
  if (d->parent) {
    log::Warn("tween: SetLoops ignored on a tween that sits in a sequence");
    return;
  }
  d->loops = count == -1 ? -1 : std::max(count, 1);
  d->loopType = type;
}

void TweenManager::SetUnscaled(TweenHandle h, bool unscaled) {
  if (Data* d = Get(h)) d->unscaled = unscaled;
}
void TweenManager::SetOwner(TweenHandle h, uint64_t ownerId) {
  if (Data* d = Get(h)) d->owner = ownerId;
}
void TweenManager::OnUpdate(TweenHandle h, std::function<void()> fn) {
  if (Data* d = Get(h)) d->onUpdate = std::move(fn);
}
void TweenManager::OnComplete(TweenHandle h, std::function<void()> fn) {
  if (Data* d = Get(h)) d->onComplete = std::move(fn);
}

// ---------------------------------------------------------------- control

void TweenManager::Erase(TweenHandle h) {
  Data* d = Get(h);
  if (!d) return;
  for (const Entry& e : d->entries)
    if (e.child) tweens_.Erase(e.child);
  tweens_.Erase(h);
  // order_ is left untouched, so the index loops in Update and KillOwner stay valid while tweens
  // disappear during the walk.
  needsSweep_ = true;
}

void TweenManager::Kill(TweenHandle h, bool complete) {
  // Completion is a step of 0 seconds with the complete flag set, so it shares the normal path of
  // start value, last write, OnUpdate and OnComplete.
  if (!Get(h)) return;
  if (complete)
    Step(h, 0, true);
  else
    Erase(h);
}

void TweenManager::KillOwner(uint64_t ownerId) {
  // Untagged tweens have owner 0, so without this test 0 would kill them all.
  if (ownerId == 0) return;
  for (std::size_t i = 0; i < order_.size(); ++i)
    if (Data* d = Get(order_[i]); d && d->owner == ownerId) Erase(order_[i]);
}

void TweenManager::KillAll() {
  for (TweenHandle h : order_) tweens_.Erase(h);
  if (updating_)
    needsSweep_ = true;
  else
    order_.clear();
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
  if (updating_) {
    log::Warn("tween: Update called from inside a tween callback; ignored");
    return;
  }
  // NaN fails both comparisons, so it lands on 0 too.
  const float scaled = scaledDt > 0 ? scaledDt : 0.f;
  const float unscaled = unscaledDt > 0 ? unscaledDt : 0.f;
  // Clears the flag even when a callback throws; otherwise later Updates would be refused as
  // nested ones.
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{updating_};
  updating_ = true;
  ++updateCount_;
  // By index: callbacks may append to order_ while we walk it.
  for (std::size_t i = 0; i < order_.size(); ++i) {
    TweenHandle h = order_[i];
    const Data* d = Get(h);
    if (!d || d->parent || d->bornUpdate == updateCount_) continue;
    Step(h, d->unscaled ? unscaled : scaled, false);
  }
  if (needsSweep_) {
    std::erase_if(order_, [this](TweenHandle h) { return !tweens_.Get(h); });
    needsSweep_ = false;
  }
}

// ---------------------------------------------------------------- stepping

template <typename T>
bool TweenManager::Set(TweenHandle h, const T& value) {
  auto pick = [](Data& d) -> Setter<T>& { return std::get<Setter<T>>(d.set); };
  // The slot is empty while the setter is already running, as CallStored moves it out. A nested
  // write to the same tween then skips the call, where invoking an empty std::function would
  // throw.
  if (pick(*Get(h))) CallStored(h, pick, value);
  return Get(h) != nullptr;
}

template <typename T>
bool TweenManager::Read(TweenHandle h, T& out) {
  auto pick = [](Data& d) -> Getter<T>& { return std::get<Getter<T>>(d.get); };
  if (pick(*Get(h))) out = CallStored(h, pick);
  return Get(h) != nullptr;
}

bool TweenManager::Start(TweenHandle h) {
  Data* d = Get(h);
  // Set before the getter runs, so that a step of this tween from inside the getter does not start
  // it again.
  d->started = true;
  switch (d->kind) {
    case Kind::Float: {
      if (d->hasFrom) return true;
      float v = 0;
      if (!Read(h, v)) return false;
      Get(h)->from.x = v;
      return true;
    }
    case Kind::Vec3: {
      glm::vec3 v{0.f};
      if (!Read(h, v)) return false;
      Get(h)->from = glm::vec4(v, 0.f);
      return true;
    }
    case Kind::Vec4: {
      glm::vec4 v{0.f};
      if (!Read(h, v)) return false;
      Get(h)->from = v;
      return true;
    }
    case Kind::Quat:
    case Kind::Euler: {
      glm::quat q{1.f, 0.f, 0.f, 0.f};
      if (!Read(h, q)) return false;
      d = Get(h);
      if (d->kind == Kind::Quat)
        d->from = FromQuat(q);
      else
        d->from = glm::vec4(EulerStart(q, glm::vec3(d->to), d->rotateMode), 0.f);
      return true;
    }
    case Kind::Path: {
      glm::vec3 v{0.f};
      if (!Read(h, v)) return false;
      d = Get(h);
      d->points.front() = v;
      // The table depends on the start point in slot 0, so it cannot be built any earlier than
      // this.
      if (d->constantSpeed) BuildArcTable(*d);
      return true;
    }
    case Kind::Sequence: return true;
  }
  return true;
}

bool TweenManager::Write(TweenHandle h, float e) {
  const Data& d = *Get(h);
  switch (d.kind) {
    // An ease that overshoots extrapolates here: from 10 to 20 with e at 1.1 gives 21. A path has
    // no points beyond its ends, which is why its e is clamped.
    case Kind::Float: return Set(h, d.from.x * (1 - e) + d.to.x * e);
    case Kind::Vec3: return Set(h, glm::mix(glm::vec3(d.from), glm::vec3(d.to), e));
    case Kind::Vec4: return Set(h, glm::mix(d.from, d.to, e));
    case Kind::Quat: return Set(h, glm::slerp(ToQuat(d.from), ToQuat(d.to), e));
    case Kind::Euler:
      return Set(h, glm::quat(glm::radians(glm::mix(glm::vec3(d.from), glm::vec3(d.to), e))));
    case Kind::Path: return Set(h, PathPoint(d, std::clamp(e, 0.f, 1.f)));
    case Kind::Sequence: return true;
  }
  return true;
}

bool TweenManager::WriteEnd(TweenHandle h, bool atEnd) {
  const Data& d = *Get(h);
  // v refers into the tween's own record. The setter takes its argument by value, so the copy is
  // made before its body can create or kill tweens.
  const glm::vec4& v = atEnd ? d.to : d.from;
  switch (d.kind) {
    case Kind::Float: return Set(h, v.x);
    case Kind::Vec3: return Set(h, glm::vec3(v));
    case Kind::Vec4: return Set(h, v);
    case Kind::Quat: return Set(h, ToQuat(v));
    case Kind::Euler: return Set(h, glm::quat(glm::radians(glm::vec3(v))));
    case Kind::Path: return Set(h, atEnd ? d.points.back() : d.points.front());
    case Kind::Sequence: return true;
  }
  return true;
}

bool TweenManager::FireUpdate(TweenHandle h) {
  auto pick = [](Data& d) -> std::function<void()>& { return d.onUpdate; };
  // An OnUpdate that completes its own tween comes back here through Step, finds its slot empty
  // and is not called again, so it cannot recurse without end.
  if (pick(*Get(h))) CallStored(h, pick);
  return Get(h) != nullptr;
}

void TweenManager::Finish(TweenHandle h) {
  // Removed before the callback runs, so the callback sees a stale handle and may reuse the
  // slot or start a replacement without meeting the old tween.
  std::function<void()> done = std::move(Get(h)->onComplete);
  Erase(h);
  if (done) done();
}

void TweenManager::Step(TweenHandle h, float dt, bool complete) {
  Data* d = Get(h);
  if (d->kind == Kind::Sequence) return StepSequence(h, dt, complete);
  d->elapsed += dt;
  if (!d->started) {
    if (!complete && d->elapsed < d->delay) return;
    if (!Start(h)) return;
    d = Get(h);
  }
  // Time past the delay is kept: with delay 1 and elapsed 1.25 the tween begins 0.25 in. The lower
  // bound matters when a tween is completed during its delay.
  const double local = std::max(0.0, d->elapsed - d->delay);
  const double duration = d->duration;
  const bool finite = d->loops >= 1;
  if (complete || duration <= 0 || (finite && local >= duration * d->loops)) {
    // Loops count from 0, so 4 Yoyo loops end in loop 3, an odd one, back at the start. An endless
    // tween ends the loop it is in: local 2.5 with duration 1 is loop 2, which finishes at the end
    // value.
    double lastLoop = finite ? d->loops - 1 : (duration > 0 ? std::floor(local / duration) : 0);
    bool backAtStart = d->loopType == LoopType::Yoyo && IsOdd(lastLoop);
    if (!WriteEnd(h, !backAtStart) || !FireUpdate(h)) return;
    Finish(h);
    return;
  }
  const double cycles = local / duration;
  const double whole = std::floor(cycles);
  float p = static_cast<float>(cycles - whole);
  // Mirrored before the ease is applied, so the way back retraces the same curve.
  if (d->loopType == LoopType::Yoyo && IsOdd(whole)) p = 1 - p;
  if (!Write(h, Evaluate(d->ease, p))) return;
  FireUpdate(h);
}

// ---------------------------------------------------------------- paths

namespace {

glm::vec3 SegmentPoint(const std::vector<glm::vec3>& p, PathType type, std::size_t seg,
                       float u) {
  const glm::vec3& p1 = p[seg];
  const glm::vec3& p2 = p[seg + 1];
  if (type == PathType::Linear) return glm::mix(p1, p2, u);
  // Missing neighbours at the ends are mirrored, so the curve leaves the first point heading
  // for the second and arrives at the last coming from the one before.
  glm::vec3 p0 = seg > 0 ? p[seg - 1] : 2.f * p1 - p2;
  glm::vec3 p3 = seg + 2 < p.size() ? p[seg + 2] : 2.f * p2 - p1;
  float u2 = u * u, u3 = u2 * u;
  // At u 0 this comes to p1 and at u 1 to p2, so neighbouring segments meet at the point they
  // share.
  return 0.5f * (2.f * p1 + (p2 - p0) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                 (3.f * p1 - p0 - 3.f * p2 + p3) * u3);
}

}  // namespace

// arc[k] sums the straight distances between samples up to k, so it does not decrease, which the
// binary search in PathPoint relies on.
void TweenManager::BuildArcTable(Data& d) {
  const std::size_t per = d.pathType == PathType::Linear ? 1 : kCurveSamples;
  const std::size_t segments = d.points.size() - 1;
  d.arc.resize(segments * per + 1);
  d.arc[0] = 0;
  glm::vec3 prev = d.points.front();
  for (std::size_t k = 1; k < d.arc.size(); ++k) {
    std::size_t seg = (k - 1) / per;
    // On a curve, sample 64 is segment 0 at u 1 and sample 65 is segment 1 at u 1/64, so a joint
    // is sampled once, as the end of the segment before it.
    float u = static_cast<float>((k - 1) % per + 1) / static_cast<float>(per);
    glm::vec3 p = SegmentPoint(d.points, d.pathType, seg, u);
    d.arc[k] = d.arc[k - 1] + glm::distance(prev, p);
    prev = p;
  }
}

glm::vec3 TweenManager::PathPoint(const Data& d, float progress) const {
  const std::size_t segments = d.points.size() - 1;
  float x = progress * static_cast<float>(segments);  // segment index + position in it
  if (d.constantSpeed && d.arc.size() > 1 && d.arc.back() > 0) {
    const std::size_t per = d.pathType == PathType::Linear ? 1 : kCurveSamples;
    float target = progress * d.arc.back();
    auto it = std::upper_bound(d.arc.begin(), d.arc.end(), target);
    // At progress 1 no entry lies beyond target and upper_bound returns the end, so k is held to
    // the last interval.
    std::size_t k = std::clamp<std::size_t>(it - d.arc.begin(), 1, d.arc.size() - 1);
    float len = d.arc[k] - d.arc[k - 1];
    // Repeated waypoints can give an interval of length 0, which must not be divided by.
    float f = len > 0 ? std::clamp((target - d.arc[k - 1]) / len, 0.f, 1.f) : 0.f;
    // Linear points at 0, 1 and 4 on a line give arc 0, 1, 4. Progress 0.5 aims for distance 2, so
    // k is 2, f is 1/3 and x is 1.333, a third into segment 1.
    x = (static_cast<float>(k - 1) + f) / static_cast<float>(per);
  }
  // At the very end x equals segments; holding seg to the last one makes u 1 instead of reading
  // past the points.
  std::size_t seg = std::min(static_cast<std::size_t>(std::max(x, 0.f)), segments - 1);
  return SegmentPoint(d.points, d.pathType, seg, x - static_cast<float>(seg));
}

}  // namespace engine::tween
