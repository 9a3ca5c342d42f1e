#pragma once
// Routines: work that spans frames, written as C++20 coroutines.
//
//   Routine Blink(Light* l) { for (;;) { l->on = !l->on; co_await Seconds{0.5f}; } }
//   StartRoutine(Blink(light));            // from a Component
//
// A routine is owned by the component that started it and is resumed once per frame, in the
// frame's routine step (after every Update). StartRoutine runs it at once up to its first wait.
// Waits: NextFrame, Seconds (scaled time), RealSeconds (unscaled), Until (a predicate checked
// each frame), or another Routine (runs inside this one until it finishes). A wait never ends
// in the frame it began. Stopping the routine, stopping all of the owner's routines, or the
// owner's object being deactivated or destroyed ends it: the coroutine frame is destroyed,
// its locals' destructors run, and nothing after the current wait executes.
// Exceptions thrown inside a routine are logged and end that routine only.
#include "engine/core/Handle.h"

#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

struct NextFrame {};
struct Seconds { float seconds; };
struct RealSeconds { float seconds; };
struct Until { std::function<bool()> done; };

class Routine {
 public:
  struct promise_type;
  using Coro = std::coroutine_handle<promise_type>;

  enum class Wait { None, Frame, Scaled, Real, Until, Child };

  struct promise_type {
    Wait wait = Wait::None;
    double remaining = 0;
    uint64_t sinceFrame = 0;  // the frame in which the wait began
    std::function<bool()> until;
    Coro child;
    bool failed = false;

    Routine get_return_object() { return Routine(Coro::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(Seconds s);
    std::suspend_always await_transform(RealSeconds s);
    std::suspend_always await_transform(Until u);
    // Runs the child at once up to its first wait; suspends only when it did not finish.
    struct ChildAwait {
      bool ready;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    ChildAwait await_transform(Routine child);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : coro_(std::exchange(o.coro_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      coro_ = std::exchange(o.coro_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(coro_); }
  bool done() const { return !coro_ || coro_.done(); }

  // Runs the body up to its first wait (or its end). Used once, when the routine starts.
  void Begin(uint64_t frame);
  // Resumes the routine if its wait is over; returns true when the routine has finished.
  bool Advance(float dt, float unscaledDt, uint64_t frame);

  void Reset() {
    if (coro_) {
      DestroyChain(coro_);
      coro_ = {};
    }
  }

 private:
  explicit Routine(Coro c) : coro_(c) {}
  static void DestroyChain(Coro c);
  static bool Step(Coro c, float dt, float udt, uint64_t frame);
  static void Resume(Coro c, uint64_t frame);
  Coro coro_;
};

using RoutineHandle = Handle<struct RoutineTag>;

}  // namespace engine
