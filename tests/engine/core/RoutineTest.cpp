/*
 * Runs coroutines on a host component and steps the runtime frame by frame to see when they resume
 * and when they die. StartRoutine runs a routine up to its first wait; later frames resume it once
 * its wait is met. The host's list records how far a routine got, and a counter in a guard object
 * shows when a coroutine's locals are destroyed. The fixture builds a fresh runtime and host for
 * each test.
 */
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

namespace {

using engine::Component;
using engine::Routine;
using engine::Runtime;
using engine::Scene;

struct Host : Component {
  std::vector<std::string> seen;
  int destroyedLocals = 0;

  // Lives as a local inside a coroutine, so its destructor runs when the coroutine frame is
  // destroyed.
  struct Guard {
    int* counter;
    ~Guard() { ++*counter; }
  };

  Routine Waits() {
    seen.push_back("begin");
    co_await engine::NextFrame{};
    seen.push_back("next");
    co_await engine::Seconds{0.5f};
    seen.push_back("half");
    co_await engine::RealSeconds{0.5f};
    seen.push_back("real");
  }
  Routine Forever() {
    Guard g{&destroyedLocals};
    for (;;) co_await engine::NextFrame{};
  }
  Routine Child() {
    seen.push_back("child");
    co_await engine::NextFrame{};
    seen.push_back("child done");
  }
  Routine Parent() {
    co_await Child();
    seen.push_back("parent after child");
  }
  bool flag = false;
  Routine WaitsFor() {
    co_await engine::Until{[this] { return flag; }};
    seen.push_back("flag");
  }
  Routine StopsItself(engine::RoutineHandle* self) {
    // The handle is written when StartRoutine returns, after the routine has reached its first
    // wait. Reading it before this wait would find an empty handle.
    co_await engine::NextFrame{};
    StopRoutine(*self);
    seen.push_back("after stop");  // still runs to the next wait
    co_await engine::NextFrame{};
    seen.push_back("never");
  }
};

struct RoutineTest : ::testing::Test {
  Runtime rt;
  Host* host = nullptr;
  void SetUp() override {
    rt.RegisterScene("s", [this](Scene& s) { host = s.CreateObject("host")->AddComponent<Host>(); });
    rt.LoadScene("s");
  }
  void Frames(int n, float dt = 1 / 60.f) {
    for (int i = 0; i < n; ++i) rt.Frame(dt);
  }
};

TEST_F(RoutineTest, WaitsOnFramesScaledAndRealTime) {
  host->StartRoutine(host->Waits());
  EXPECT_EQ(host->seen, std::vector<std::string>{"begin"}) << "runs at once up to its first wait";
  Frames(1);
  EXPECT_EQ(host->seen.back(), "next");
  rt.time.timeScale = 0;
  Frames(60);
  EXPECT_EQ(host->seen.back(), "next") << "scaled time stands still";
  rt.time.timeScale = 1;
  // 29 frames make 0.483 s, just short of the half second; two more make 0.517 s, leaving a frame
  // of slack for rounding.
  Frames(29);
  EXPECT_EQ(host->seen.back(), "next");
  Frames(2);
  EXPECT_EQ(host->seen.back(), "half");
  rt.time.timeScale = 0;  // real seconds still pass
  Frames(31);
  EXPECT_EQ(host->seen.back(), "real");
  EXPECT_EQ(rt.routineCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutineAndPredicate) {
  host->StartRoutine(host->Parent());
  host->StartRoutine(host->WaitsFor());
  Frames(1);
  // The parent resumes in the same frame in which its child finishes, not one frame later.
  EXPECT_EQ(host->seen, (std::vector<std::string>{"child", "child done", "parent after child"}));
  Frames(5);
  host->flag = true;
  Frames(1);
  EXPECT_EQ(host->seen.back(), "flag");
}

TEST_F(RoutineTest, EndsWithItsOwnerOrWhenStopped) {
  auto h = host->StartRoutine(host->Forever());
  Frames(3);
  host->StopRoutine(h);
  EXPECT_EQ(host->destroyedLocals, 1) << "stopping destroys the coroutine frame";
  host->StopRoutine(h);  // stale: harmless

  host->StartRoutine(host->Forever());
  host->gameObject()->SetActive(false);
  EXPECT_EQ(host->destroyedLocals, 2) << "deactivation ends the object's routines";
  host->gameObject()->SetActive(true);

  // The routine keeps a pointer to this handle, so it must outlive the wait.
  engine::RoutineHandle self;
  self = host->StartRoutine(host->StopsItself(&self));
  Frames(3);
  EXPECT_EQ(host->seen.back(), "after stop");

  host->StartRoutine(host->Forever());
  rt.Destroy(host->gameObject());
  EXPECT_EQ(rt.routineCount(), 0u);
}

TEST_F(RoutineTest, DelayedCallsFireOnceAndDieWithTheOwner) {
  int calls = 0;
  host->Invoke([&] { ++calls; }, 0.5f);
  // Adding 100 makes a cancelled call that fires anyway easy to tell from a repeated one.
  auto cancelled = host->Invoke([&] { calls += 100; }, 0.2f);
  host->CancelInvoke(cancelled);
  Frames(29);
  EXPECT_EQ(calls, 0);
  Frames(2);
  EXPECT_EQ(calls, 1);
  Frames(60);
  EXPECT_EQ(calls, 1);
  host->Invoke([&] { ++calls; }, 0.1f);
  rt.Destroy(host->gameObject());
  Frames(30);
  EXPECT_EQ(calls, 1);
}

}  // namespace
