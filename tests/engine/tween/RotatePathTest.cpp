/*
 * Drives rotation and path tweens through a local TweenManager with hand-fed time steps and checks
 * the route taken as well as the final value. The tweens read and write local variables through
 * getter and setter lambdas, so those variables must outlive the updates. Most cases last one
 * second with a linear ease, which makes elapsed time equal to progress. The rotation tests
 * measure angles travelled, while the path tests look at the positions written by the setter.
 */
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace engine::tween;

// Built from the half angle, so turns a full circle apart face the same way with opposite signs:
// 190 gives w of about -0.087, and -170 gives about +0.087.
glm::quat Yaw(float degrees) { return glm::quat(glm::radians(glm::vec3(0, degrees, 0))); }

// Heading about +Y of the engine's forward (+Z), in degrees.
float Heading(const glm::quat& q) {
  // A yaw turns +Z into (sin, 0, cos), so atan2(x, z) gives the yaw back, folded to within 180
  // degrees either way: 270 reads as -90.
  glm::vec3 f = q * glm::vec3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}

// Brings a heading difference into the range above -180 up to 180. Going from 175 to -175 gives
// -350, which becomes the 10 degrees really turned. This holds only while one step turns less than
// half a circle.
float Unwrap(float delta) {
  while (delta > 180) delta -= 360;
  while (delta <= -180) delta += 360;
  return delta;
}

// The final facing cannot tell a turn of 270 from one of -90, so the turn is summed step by step.
TEST(Rotate, EachModeTurnsTheWayItPromises) {
  struct Case {
    const char* name;
    RotateMode mode;
    float fromYaw, toYaw;
    float turn;  // signed degrees actually travelled about Y
  };
  const Case cases[] = {
      {"Shortest wraps through 0", RotateMode::Shortest, 350, 10, 20},
      {"Shortest from a turned-around start", RotateMode::Shortest, 170, 190, 20},
      {"Shortest picks the short side", RotateMode::Shortest, 0, 270, -90},
      {"Fast takes the short arc", RotateMode::Fast, 0, 270, -90},
      {"Fast wraps through 0", RotateMode::Fast, 350, 10, 20},
      {"FastBeyond360 goes the long way", RotateMode::FastBeyond360, 0, 270, 270},
      {"FastBeyond360 spins twice", RotateMode::FastBeyond360, 0, 720, 720},
      {"FastBeyond360 backwards", RotateMode::FastBeyond360, 0, -400, -400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenManager tm;
    glm::quat rot = Yaw(c.fromYaw);
    // The starting heading has to be read before the first update, or the first step's turn would
    // be lost from the sum.
    float travelled = 0, last = Heading(rot), maxTilt = 0;
    tm.Rotate([&] { return rot; }, [&](glm::quat q) { rot = q; }, glm::vec3(0, c.toYaw, 0),
              1.f, c.mode)
        .SetEase(Ease::Linear)
        .OnUpdate([&] {
          float now = Heading(rot);
          travelled += Unwrap(now - last);
          last = now;
          // A turn about Y leaves the up vector in place, so its distance from +Y shows any detour
          // through another axis.
          glm::vec3 up = rot * glm::vec3(0, 1, 0);
          maxTilt = std::max(maxTilt, glm::length(up - glm::vec3(0, 1, 0)));
        });
    // 1/128 is exact in binary, so the steps add up to exactly one second. The fastest case, 720
    // degrees, turns 5.625 degrees per step, well inside what Unwrap can resolve.
    for (int i = 0; i < 128; ++i) tm.Update(1.f / 128, 1.f / 128);

    EXPECT_NEAR(travelled, c.turn, 0.05f);
    EXPECT_LT(maxTilt, 1e-3f) << "a pure yaw should stay a pure yaw";
    // For a target of 270, w is about -0.707, while the same facing reached as -90 would have
    // +0.707.
    const glm::quat end = Yaw(c.toYaw);
    EXPECT_EQ(rot.x, end.x);  // the end is written exactly, sign included
    EXPECT_EQ(rot.y, end.y);
    EXPECT_EQ(rot.z, end.z);
    EXPECT_EQ(rot.w, end.w);
  }
}

TEST(Rotate, FastBeyond360IsAtThreeSixtyHalfWayThroughTwoTurns) {
  TweenManager tm;
  glm::quat rot{1, 0, 0, 0};
  tm.Rotate([&] { return rot; }, [&](glm::quat q) { rot = q; }, glm::vec3(0, 720, 0), 1.f,
            RotateMode::FastBeyond360)
      .SetEase(Ease::Linear);
  tm.Update(0.25f, 0.25f);
  glm::vec3 facing = rot * glm::vec3(0, 0, 1);
  // A quarter of 720 degrees is 180, so +Z now points to -Z.
  EXPECT_NEAR(glm::distance(facing, glm::vec3(0, 0, -1)), 0.f, 1e-5f);
  tm.Update(0.25f, 0.25f);
  // 360 and 0 face the same way; only the quaternion's sign tells a full turn from none.
  EXPECT_NEAR(Heading(rot), 0.f, 1e-3f);
  // At 360 degrees the half angle is 180, and its cosine is -1.
  EXPECT_NEAR(rot.w, -1.f, 1e-5f);
}

TEST(Rotate, QuaternionTargetSlerpsAlongTheShortArc) {
  TweenManager tm;
  glm::quat rot = Yaw(-60);
  const glm::quat target = glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0));
  tm.Rotate([&] { return rot; }, [&](glm::quat q) { rot = q; }, target, 1.f)
      .SetEase(Ease::Linear);
  tm.Update(0.5f, 0.5f);
  // The whole arc is about 104.5 degrees, so half way is about 52.2 from either end. Checking both
  // distances matters, because a rotation off the arc could match one of them alone.
  const float total = glm::degrees(glm::angle(glm::inverse(Yaw(-60)) * target));
  const float done = glm::degrees(glm::angle(glm::inverse(Yaw(-60)) * rot));
  const float left = glm::degrees(glm::angle(glm::inverse(rot) * target));
  EXPECT_NEAR(done, total / 2, 0.05f);
  EXPECT_NEAR(left, total / 2, 0.05f);
  tm.Update(0.5f, 0.5f);
  EXPECT_EQ(rot, target);
}

// The setter's writes in order, plus the value left at the end. The start appears among the
// samples only if the tween writes it.
struct PathRun {
  std::vector<glm::vec3> samples;
  glm::vec3 last{0};
};

// Runs a one-second path in equal time steps, so the gap between neighbouring samples is
// proportional to speed. The path leads from `start` through the waypoints, which do not include
// it.
PathRun RunPath(PathType type, bool constantSpeed, std::vector<glm::vec3> waypoints,
                int steps = 400, glm::vec3 start = glm::vec3(0)) {
  TweenManager tm;
  PathRun run;
  glm::vec3 pos = start;
  tm.Path([&] { return pos; },
          [&](glm::vec3 p) {
            pos = p;
            run.samples.push_back(p);
          },
          std::move(waypoints), 1.f, type, constantSpeed)
      .SetEase(Ease::Linear);
  for (int i = 0; i < steps; ++i) tm.Update(1.f / steps, 1.f / steps);
  run.last = pos;
  return run;
}

// Measures to the samples, not to the lines between them, so the run must be fine enough for the
// caller's tolerance. With no samples the result is the largest float, which fails an upper limit.
float ClosestApproach(const std::vector<glm::vec3>& samples, glm::vec3 point) {
  float best = std::numeric_limits<float>::max();
  for (const glm::vec3& s : samples) best = std::min(best, glm::distance(s, point));
  return best;
}

TEST(Path, LinearTimingFollowsTheChosenParametrisation) {
  // Two legs of length 1 and 3: equal time per leg versus equal speed along the whole path.
  const std::vector<glm::vec3> legs = {{1, 0, 0}, {1, 3, 0}};
  struct Case {
    bool constantSpeed;
    float at;
    glm::vec3 expected;
  };
  // With equal time per leg, 0.75 is half way up the second leg, at y = 1.5. At constant speed the
  // total length is 4, so 0.5 covers 2 units: the first leg and 1 unit of the second.
  const Case cases[] = {
      {false, 0.5f, {1, 0, 0}},  {false, 0.75f, {1, 1.5f, 0}},
      {true, 0.25f, {1, 0, 0}},  {true, 0.5f, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "constantSpeed=" << c.constantSpeed << " at " << c.at);
    TweenManager tm;
    glm::vec3 pos{0};
    tm.Path([&] { return pos; }, [&](glm::vec3 p) { pos = p; }, legs, 1.f, PathType::Linear,
            c.constantSpeed)
        .SetEase(Ease::Linear);
    tm.Update(c.at, c.at);
    EXPECT_NEAR(glm::distance(pos, c.expected), 0.f, 1e-5f);
  }
}

TEST(Path, CatmullRomPassesThroughEveryWaypointAndEndsOnTheLast) {
  const std::vector<glm::vec3> points = {{2, 0, 1}, {3, 2, -1}, {0, 4, 0}, {-2, 1, 2}};
  for (bool constantSpeed : {false, true}) {
    SCOPED_TRACE(constantSpeed ? "constant speed" : "equal time per segment");
    // The straight legs add up to about 13.1, so 2000 steps put samples roughly 0.007 apart. The
    // default 400 would leave about 0.033, too coarse for the 0.01 limit.
    PathRun run = RunPath(PathType::CatmullRom, constantSpeed, points, 2000);
    for (const glm::vec3& p : points) EXPECT_LT(ClosestApproach(run.samples, p), 0.01f);
    EXPECT_EQ(run.last, points.back());
  }
}

TEST(Path, StartsFromWhereTheValueIsWhenTheDelayEnds) {
  TweenManager tm;
  glm::vec3 pos{0};
  std::vector<glm::vec3> written;
  tm.Path([&] { return pos; },
          [&](glm::vec3 p) {
            pos = p;
            written.push_back(p);
          },
          {{10, 0, 0}}, 1.f, PathType::CatmullRom)
      .SetDelay(0.5f);
  tm.Update(0.25f, 0.25f);
  // Moved from outside during the delay. A start taken when the tween was created would make the
  // first write (0, 0, 0).
  pos = {0, 5, 0};
  tm.Update(0.25f, 0.25f);
  // One write after two updates means that the delay itself wrote nothing.
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], glm::vec3(0, 5, 0));
}

TEST(Path, ConstantSpeedEvensOutTheSpeedAlongACurve) {
  // Uneven spacing: a short hop then two long sweeps, where equal time per segment is far
  // from equal speed.
  const std::vector<glm::vec3> points = {{1, 0, 0}, {5, 2, 0}, {9, 2, 0}};
  // Ratio of the longest to the shortest step, where 1 is perfectly even speed. It needs at least
  // two samples and no standstill, since a zero step would be the divisor.
  auto speedSpread = [](const std::vector<glm::vec3>& s) {
    float lo = std::numeric_limits<float>::max(), hi = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
      float d = glm::distance(s[i], s[i - 1]);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    return hi / lo;
  };
  const float even = speedSpread(RunPath(PathType::CatmullRom, true, points, 200).samples);
  // The legs are about 1, 4.5 and 4 long, so equal time for each makes the speed differ by a
  // factor of about four.
  const float perSegment = speedSpread(RunPath(PathType::CatmullRom, false, points, 200).samples);
  EXPECT_LT(even, 1.02f);
  EXPECT_GT(perSegment, 2.f);  // shows the case is hard enough to tell the two apart
}

}  // namespace
