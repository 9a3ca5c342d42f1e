/*
 * Runs coroutines by polling. Awaiting something only records the wait in the promise; Advance
 * calls Step, which tests that record and resumes the body once it is met. An awaited Routine
 * becomes the child of the waiting one, and Step descends through such children first. The frame
 * number given to Begin or Advance reaches new waits through tResumeFrame.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"

#include <exception>

namespace engine {
namespace {
// The frame number at which a routine resumes, so a wait started then records it.
thread_local uint64_t tResumeFrame = 0;
}  // namespace

// After this the coroutine stops at its final suspend point and counts as done, so a parent
// awaiting it carries on and does not see the exception.
void Routine::promise_type::unhandled_exception() {
  failed = true;
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    log::Error("routine ended by exception: {}", e.what());
  } catch (...) {
    log::Error("routine ended by unknown exception");
  }
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = Wait::Frame;
  sinceFrame = tResumeFrame;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(Seconds s) {
  wait = Wait::Scaled;
  remaining = s.seconds;
  sinceFrame = tResumeFrame;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(RealSeconds s) {
  wait = Wait::Real;
  remaining = s.seconds;
  sinceFrame = tResumeFrame;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(Until u) {
  wait = Wait::Until;
  until = std::move(u.done);
  sinceFrame = tResumeFrame;
  return {};
}
Routine::promise_type::ChildAwait Routine::promise_type::await_transform(Routine c) {
  if (!c.coro_) return {true};
  // Takes the handle out of `c`, whose destructor would otherwise destroy the child's frame while
  // it is still waiting.
  Coro h = std::exchange(c.coro_, {});
  Resume(h, tResumeFrame);
  if (h.done()) {
    DestroyChain(h);
    return {true};
  }
  wait = Wait::Child;
  child = h;
  sinceFrame = tResumeFrame;
  return {false};
}

void Routine::Resume(Coro c, uint64_t frame) {
  uint64_t saved = tResumeFrame;
  tResumeFrame = frame;
  c.promise().wait = Wait::None;
  c.resume();
  tResumeFrame = saved;
}

void Routine::Begin(uint64_t frame) {
  if (coro_ && !coro_.done()) Resume(coro_, frame);
}

bool Routine::Step(Coro c, float dt, float udt, uint64_t frame) {
  auto& p = c.promise();
  if (c.done()) return true;
  bool ready = false;
  // Seconds{0.5f} begun in frame 10 with steps of 0.2 is left alone in frame 10, drops to about
  // 0.3, 0.1 and -0.1 in frames 11 to 13, and resumes in 13.
  bool fresh = frame <= p.sinceFrame;  // a wait never ends in the frame it began
  switch (p.wait) {
    case Wait::None:
    case Wait::Frame:
      ready = !fresh;
      break;
    case Wait::Scaled:
      if (!fresh) p.remaining -= dt;
      ready = !fresh && p.remaining <= 0;
      break;
    case Wait::Real:
      if (!fresh) p.remaining -= udt;
      ready = !fresh && p.remaining <= 0;
      break;
    case Wait::Until:
      // An empty predicate counts as true, so it waits just until the next frame.
      ready = !fresh && (!p.until || p.until());
      break;
    case Wait::Child:
      if (Step(p.child, dt, udt, frame)) {
        DestroyChain(p.child);
        p.child = {};
        // The parent continues in the same frame the child finished, as if the child's body
        // had been written inline.
        ready = true;
      }
      break;
  }
  if (!ready) return false;
  Resume(c, frame);
  return c.done();
}

bool Routine::Advance(float dt, float udt, uint64_t frame) {
  if (!coro_) return true;
  return Step(coro_, dt, udt, frame);
}

void Routine::DestroyChain(Coro c) {
  if (!c) return;
  // The promise holds the child as a plain handle, so destroying the parent alone would leak it.
  // Going child first also lets the child's locals be destroyed while the parent's still exist.
  if (c.promise().child) DestroyChain(c.promise().child);
  c.destroy();
}

}  // namespace engine
