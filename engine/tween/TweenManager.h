#pragma once
// Tweens: values that move from where they are to where they should be over time, through a
// getter/setter pair, so the same code drives positions, colours, fills and rotations without
// knowing what they belong to. The TweenManager owns every tween; callers hold TweenHandles,
// which go stale the moment the tween ends or is killed, after which every call taking that
// handle does nothing. The engine calls Update once per frame, in the frame's tween step.
//
// Timing: a tween waits its delay, then reads its start value from the getter (so a tween
// queued behind another starts from wherever the first one left the value), then writes eased
// values through the setter each Update. At the end the setter receives the exact end value
// (the start, for a Yoyo with an even loop count), the tween is removed, so its handle is
// already stale inside OnComplete, then OnComplete fires once. OnUpdate fires after every
// write, the last one included, and not during the delay.
//
// Callbacks (OnUpdate, OnComplete, sequence callbacks) may create, kill or complete any tween,
// the running one included, while Update is going on: a tween created during Update first moves
// on the next Update, and a killed tween gets no further calls of any kind. Getters and setters
// should only read and write their value. Update may not be called from inside a callback, and
// the manager is main-thread only. Bound objects must outlive their tweens, or kill them first:
// give tweens an owner id and call KillOwner when the owner is destroyed.
//
// A tween created without an ease uses kDefaultEase (OutQuad).
#include "engine/core/Handle.h"
#include "engine/tween/Ease.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine::tween {

using TweenHandle = Handle<struct TweenTag>;

enum class LoopType : uint8_t {
  Restart,  // every loop runs start -> end
  Yoyo,     // odd loops run back end -> start; an even loop count therefore ends at the start
};

// How Rotate gets from the current orientation to a target given as euler angles (degrees,
// the engine's order: the same as Transform::SetLocalEulerAngles).
enum class RotateMode : uint8_t {
  // Slerp between the start and end quaternions: the shortest arc in 3D, never more than
  // 180 degrees, free to leave the plane of any single axis.
  Fast,
  // Euler angles interpolated numerically from the current ones, so 0 -> 720 about Y spins
  // twice and 0 -> 270 turns +270 rather than -90.
  FastBeyond360,
  // Euler angles interpolated per axis the short way round (each axis turns at most 180
  // degrees), so 350 -> 10 about Y turns +20 and a pure yaw stays a pure yaw.
  Shortest,
};

// The curve a Path tween follows through its points (the start value, then the waypoints).
enum class PathType : uint8_t {
  Linear,      // straight segments
  CatmullRom,  // uniform Catmull-Rom spline through every point
};

class TweenManager;

// Chains settings onto a freshly created tween; converts to its handle. Holds no state of its
// own: every call forwards to the manager, so a builder for a stale or empty handle is harmless.
class Tween {
 public:
  Tween() = default;
  Tween(TweenManager* manager, TweenHandle handle) : manager_(manager), handle_(handle) {}

  TweenHandle handle() const { return handle_; }
  operator TweenHandle() const { return handle_; }
  explicit operator bool() const { return static_cast<bool>(handle_); }

  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  Tween& SetUnscaled(bool unscaled = true);
  Tween& SetOwner(uint64_t ownerId);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);

 private:
  TweenManager* manager_ = nullptr;
  TweenHandle handle_;
};

// A timeline of child tweens and callbacks placed at time offsets; it is itself a tween (delay,
// loops, unscaled time, owner, callbacks; not ease). Children are driven by the sequence only:
// they ignore their own unscaled flag and are killed with it. Build it completely before its
// first Update; additions after that are refused. Configure a child's delay and loops before
// adding it, since its place on the timeline is fixed when it is added. Children may not loop
// forever and may not be sequences. A child's start value is read when the timeline reaches it.
// Callbacks fire when forward playback reaches their time (a Yoyo loop's way back skips them);
// a child's OnComplete fires each time forward playback reaches its end.
class Sequence {
 public:
  Sequence() = default;
  Sequence(TweenManager* manager, TweenHandle handle) : manager_(manager), handle_(handle) {}

  TweenHandle handle() const { return handle_; }
  operator TweenHandle() const { return handle_; }
  explicit operator bool() const { return static_cast<bool>(handle_); }

  Sequence& Append(TweenHandle child);                  // at the current end
  Sequence& Join(TweenHandle child);                    // with the previously added item
  Sequence& Insert(float atSeconds, TweenHandle child);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

  Sequence& SetDelay(float seconds);
  Sequence& SetLoops(int count, LoopType type = LoopType::Restart);
  Sequence& SetUnscaled(bool unscaled = true);
  Sequence& SetOwner(uint64_t ownerId);
  Sequence& OnUpdate(std::function<void()> fn);
  Sequence& OnComplete(std::function<void()> fn);

 private:
  TweenManager* manager_ = nullptr;
  TweenHandle handle_;
};

class TweenManager {
 public:
  template <typename T> using Getter = std::function<T()>;
  template <typename T> using Setter = std::function<void(T)>;

  TweenManager() = default;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;
  ~TweenManager() = default;  // drops every tween without calling anything

  // --- creation. A missing setter (or getter) or a negative duration is logged; the former
  // gives an empty builder, the latter is treated as zero. A zero-duration tween completes on
  // its first Update after its delay.
  Tween Value(float from, float to, float duration, Setter<float> setter);
  Tween To(Getter<float> getter, Setter<float> setter, float end, float duration);
  Tween To(Getter<glm::vec3> getter, Setter<glm::vec3> setter, glm::vec3 end, float duration);
  Tween To(Getter<glm::vec4> getter, Setter<glm::vec4> setter, glm::vec4 end, float duration);
  // Target as euler degrees; see RotateMode.
  Tween Rotate(Getter<glm::quat> getter, Setter<glm::quat> setter, glm::vec3 endEulerDegrees,
               float duration, RotateMode mode = RotateMode::Fast);
  // Target as a unit quaternion, always RotateMode::Fast; the setter ends on `end` as given.
  Tween Rotate(Getter<glm::quat> getter, Setter<glm::quat> setter, glm::quat end,
               float duration);
  // Moves through the getter's value at start and then every waypoint (at least one), ending
  // exactly on the last. With constantSpeed the point moves at an even speed along the curve
  // (arc length is sampled); without it each segment takes the same time. The ease shapes
  // progress along the whole path; eases that overshoot stop at the path's ends.
  Tween Path(Getter<glm::vec3> getter, Setter<glm::vec3> setter,
             std::vector<glm::vec3> waypoints, float duration,
             PathType type = PathType::Linear, bool constantSpeed = true);
  Sequence CreateSequence();

  // --- settings; all are no-ops on a stale handle.
  void SetEase(TweenHandle h, Ease ease);
  // Seconds before the tween starts; ignored once it has started.
  void SetDelay(TweenHandle h, float seconds);
  // count >= 1 runs that many times, -1 loops until killed; 0 and other negatives mean 1.
  void SetLoops(TweenHandle h, int count, LoopType type = LoopType::Restart);
  // Advance on unscaled time, for tweens that must run while the game's time scale is 0.
  void SetUnscaled(TweenHandle h, bool unscaled = true);
  // Tags the tween for KillOwner; 0 means no owner.
  void SetOwner(TweenHandle h, uint64_t ownerId);
  void OnUpdate(TweenHandle h, std::function<void()> fn);
  void OnComplete(TweenHandle h, std::function<void()> fn);

  // --- sequence building; `seq` must come from CreateSequence. See Sequence.
  void Append(TweenHandle seq, TweenHandle child);
  void Join(TweenHandle seq, TweenHandle child);
  void Insert(TweenHandle seq, float atSeconds, TweenHandle child);
  void AppendInterval(TweenHandle seq, float seconds);
  void AppendCallback(TweenHandle seq, std::function<void()> fn);
  void InsertCallback(TweenHandle seq, float atSeconds, std::function<void()> fn);

  // --- control
  // complete=false stops the tween where it is, calling nothing. complete=true writes the end
  // value (a tween still in its delay reads its start first) and fires OnComplete; a tween that
  // loops forever ends at the end of its current loop. Killing a sequence kills its children;
  // completing it plays the rest of its timeline at once, in order.
  void Kill(TweenHandle h, bool complete = false);
  void Complete(TweenHandle h) { Kill(h, true); }
  // Kills (without completing) every tween tagged with ownerId; 0 kills nothing.
  void KillOwner(uint64_t ownerId);
  void KillAll();  // without completing
  bool IsActive(TweenHandle h) const { return tweens_.Get(h) != nullptr; }
  std::size_t ActiveCount() const { return tweens_.size(); }

  // Negative or NaN deltas count as 0.
  void Update(float scaledDt, float unscaledDt);

 private:
  enum class Kind : uint8_t { Float, Vec3, Vec4, Quat, Euler, Path, Sequence };

  struct Entry {  // one item on a sequence's timeline
    float at = 0;
    float span = 0;            // child's delay + duration * loops; 0 for callbacks
    TweenHandle child;         // empty for a callback
    std::function<void()> callback;
    bool passDone = false;     // already fully played in the current pass
  };

  using AnyGetter = std::variant<std::monostate, Getter<float>, Getter<glm::vec3>,
                                 Getter<glm::vec4>, Getter<glm::quat>>;
  using AnySetter = std::variant<std::monostate, Setter<float>, Setter<glm::vec3>,
                                 Setter<glm::vec4>, Setter<glm::quat>>;

  struct Data {
    Kind kind = Kind::Float;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    PathType pathType = PathType::Linear;
    RotateMode rotateMode = RotateMode::Fast;
    bool started = false;
    bool unscaled = false;
    bool hasFrom = false;        // Value tweens know their start up front
    bool constantSpeed = true;
    int loops = 1;
    float delay = 0;
    float duration = 0;
    double elapsed = 0;          // on the tween's own clock, delay included
    uint64_t owner = 0;
    uint64_t bornUpdate = 0;
    TweenHandle parent;          // the sequence driving this tween, if any
    // Float/Vec3/Vec4 in the leading components; Quat as (x, y, z, w); Euler in degrees.
    glm::vec4 from{0.f};
    glm::vec4 to{0.f};
    AnyGetter get;
    AnySetter set;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    // Path: the start slot, then the waypoints; arc holds cumulative sampled lengths.
    std::vector<glm::vec3> points;
    std::vector<float> arc;
    // Sequence
    std::vector<Entry> entries;
    float seqLength = 0;
    float lastAddedAt = 0;
    int64_t seqLoop = 0;
    float seqPos = 0;            // timeline position last played to
  };

  TweenHandle Create(Data d);
  Data* Get(TweenHandle h) { return tweens_.Get(h); }
  void Erase(TweenHandle h);

  void Step(TweenHandle h, float dt, bool complete);
  void StepSequence(TweenHandle h, float dt, bool complete);
  bool Start(TweenHandle h);
  bool Write(TweenHandle h, float eased);
  bool WriteEnd(TweenHandle h, bool atEnd);
  bool FireUpdate(TweenHandle h);
  template <typename T> bool Set(TweenHandle h, const T& value);
  template <typename T> bool Read(TweenHandle h, T& out);
  void Finish(TweenHandle h);
  void Place(TweenHandle seq, float at, TweenHandle child);
  Data* EditableSequence(TweenHandle seq);
  bool SeekChild(TweenHandle child, float t, bool forward, bool reachedEnd);
  bool Sweep(TweenHandle seq, float target, bool forward);
  bool SweepTo(TweenHandle seq, float target, bool forward);
  bool Rewind(TweenHandle seq);
  void BuildArcTable(Data& d);
  glm::vec3 PathPoint(const Data& d, float progress) const;

  // Calls a std::function stored in tween h from a local, because the call may create tweens
  // (which can move every tween's storage) or kill h (which destroys the stored function).
  // The function goes back afterwards unless h died or the call installed a replacement.
  template <typename Pick, typename... A>
  decltype(auto) CallStored(TweenHandle h, Pick pick, A&&... args) {
    auto& stored = pick(*Get(h));
    using Fn = std::remove_reference_t<decltype(stored)>;
    Fn fn = std::move(stored);
    stored = nullptr;
    struct PutBack {
      TweenManager& m;
      TweenHandle h;
      Pick& pick;
      Fn& fn;
      ~PutBack() {
        if (Data* d = m.Get(h)) {
          auto& slot = pick(*d);
          if (!slot) slot = std::move(fn);
        }
      }
    } putBack{*this, h, pick, fn};
    return fn(std::forward<A>(args)...);
  }

  SlotMap<Data, TweenTag> tweens_;
  std::vector<TweenHandle> order_;  // creation order; stale entries are swept after Update
  uint64_t updateCount_ = 0;
  bool updating_ = false;
  bool needsSweep_ = false;
};

}  // namespace engine::tween
