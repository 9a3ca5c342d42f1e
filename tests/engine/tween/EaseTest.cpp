/*
 * Checks the easing curves against numbers that do not come from the engine. A table gives a
 * curve, its name and one known point, and the first test walks it for the ends, the clamping,
 * that point and the name in both directions. The second test needs no expected numbers, since it
 * compares the curves of a family with one another, and the last one covers name parsing alone.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using engine::tween::AllEases;
using engine::tween::Ease;
using engine::tween::EaseName;
using engine::tween::Evaluate;
using engine::tween::ParseEase;

struct EaseCase {
  Ease ease;
  const char* name;
  float t;         // 0.5 for In/Out curves; 0.25 for InOut ones, whose midpoint is always 0.5
  float expected;  // worked out from the textbook formula, not from our code
};

// Outside Back and Elastic, an InOut value is half the In value of its family, because the first
// half of the curve is the In curve at double speed and half height: InQuad(0.5) = 0.25 gives
// InOutQuad(0.25) = 0.125.
constexpr EaseCase kCases[] = {
    {Ease::Linear, "Linear", 0.5f, 0.5f},
    {Ease::InQuad, "InQuad", 0.5f, 0.25f},
    {Ease::OutQuad, "OutQuad", 0.5f, 0.75f},
    {Ease::InOutQuad, "InOutQuad", 0.25f, 0.125f},
    {Ease::InCubic, "InCubic", 0.5f, 0.125f},
    {Ease::OutCubic, "OutCubic", 0.5f, 0.875f},
    {Ease::InOutCubic, "InOutCubic", 0.25f, 0.0625f},
    {Ease::InQuart, "InQuart", 0.5f, 0.0625f},
    {Ease::OutQuart, "OutQuart", 0.5f, 0.9375f},
    {Ease::InOutQuart, "InOutQuart", 0.25f, 0.03125f},
    {Ease::InQuint, "InQuint", 0.5f, 0.03125f},
    {Ease::OutQuint, "OutQuint", 0.5f, 0.96875f},
    {Ease::InOutQuint, "InOutQuint", 0.25f, 0.015625f},
    {Ease::InSine, "InSine", 0.5f, 0.2928932f},
    {Ease::OutSine, "OutSine", 0.5f, 0.7071068f},
    {Ease::InOutSine, "InOutSine", 0.25f, 0.1464466f},
    {Ease::InExpo, "InExpo", 0.5f, 0.03125f},
    {Ease::OutExpo, "OutExpo", 0.5f, 0.96875f},
    {Ease::InOutExpo, "InOutExpo", 0.25f, 0.015625f},
    {Ease::InCirc, "InCirc", 0.5f, 0.1339746f},
    {Ease::OutCirc, "OutCirc", 0.5f, 0.8660254f},
    {Ease::InOutCirc, "InOutCirc", 0.25f, 0.0669873f},
    {Ease::InBack, "InBack", 0.5f, -0.0876975f},
    {Ease::OutBack, "OutBack", 0.5f, 1.0876975f},
    {Ease::InOutBack, "InOutBack", 0.25f, -0.0996818f},
    {Ease::InElastic, "InElastic", 0.5f, -0.015625f},
    {Ease::OutElastic, "OutElastic", 0.5f, 1.015625f},
    {Ease::InOutElastic, "InOutElastic", 0.25f, 0.0119694f},
    {Ease::InBounce, "InBounce", 0.5f, 0.234375f},
    {Ease::OutBounce, "OutBounce", 0.5f, 0.765625f},
    {Ease::InOutBounce, "InOutBounce", 0.25f, 0.1171875f},
};

TEST(Ease, EveryCurvePinsItsEndsHitsAKnownPointAndRoundTripsItsName) {
  std::set<Ease> covered;
  for (const EaseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    covered.insert(c.ease);
    // The ends are compared exactly, which the bare formula does not give for every curve:
    // 2^(10(t-1)) for InExpo is about 0.001 at t = 0.
    EXPECT_EQ(Evaluate(c.ease, 0.f), 0.f);
    EXPECT_EQ(Evaluate(c.ease, 1.f), 1.f);
    // Times outside 0..1 clamp to the nearer end instead of extrapolating.
    EXPECT_EQ(Evaluate(c.ease, -3.f), 0.f);
    EXPECT_EQ(Evaluate(c.ease, 7.f), 1.f);
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    EXPECT_EQ(EaseName(c.ease), c.name);
    EXPECT_EQ(ParseEase(c.name), c.ease);
  }
  // The set ignores repeated rows, so a duplicate cannot make up for a missing ease.
  EXPECT_EQ(covered.size(), AllEases().size()) << "an ease is missing from the table";
}

// Catches a swapped or mistyped formula that still happens to hit its table point.
TEST(Ease, OutMirrorsInAndInOutIsPointSymmetric) {
  struct Family {
    Ease in, out, inOut;
  };
  constexpr Family kFamilies[] = {
      {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
      {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
      {Ease::InSine, Ease::OutSine, Ease::InOutSine},
      {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
      {Ease::InBack, Ease::OutBack, Ease::InOutBack},
      {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
      {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
  };
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(std::string(EaseName(f.in)));
    for (float t = 0.05f; t < 1.f; t += 0.05f) {
      // For Quad at t = 0.25, Out gives 0.4375 and In(0.75) gives 0.5625, which add up to 1.
      EXPECT_NEAR(Evaluate(f.out, t), 1 - Evaluate(f.in, 1 - t), 1e-5f) << "t=" << t;
      EXPECT_NEAR(Evaluate(f.inOut, t), 1 - Evaluate(f.inOut, 1 - t), 1e-5f) << "t=" << t;
    }
    // Both halves of the curve must meet here, and the summed t above may not land on 0.5 exactly.
    EXPECT_NEAR(Evaluate(f.inOut, 0.5f), 0.5f, 1e-6f);
  }
}

TEST(Ease, ParseIgnoresCaseAndRejectsUnknownNames) {
  EXPECT_EQ(ParseEase("outquad"), Ease::OutQuad);
  EXPECT_EQ(ParseEase("INOUTBOUNCE"), Ease::InOutBounce);
  // A known name followed by more letters is no match, and spaces are not skipped.
  EXPECT_FALSE(ParseEase("OutQuadratic"));
  EXPECT_FALSE(ParseEase(""));
  EXPECT_FALSE(ParseEase("Out Quad"));
}

}  // namespace
