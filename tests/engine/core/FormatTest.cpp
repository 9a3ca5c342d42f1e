/*
 * Pins the exact text and rounding of the formatting helpers, edge cases included.
 */
#include "engine/core/Format.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::fmt2;

TEST(Format, TwoDigitFields) {
  EXPECT_EQ(TwoFields(7, 0), "07:00");
  EXPECT_EQ(TwoFields(12, 5), "12:05");
  EXPECT_EQ(TwoFields(0, 0), "00:00");
  EXPECT_EQ(TwoFields(123, 7), "123:07");
  // Width counts digits, not the sign, and is a minimum: 123 stays whole above.
  EXPECT_EQ(PadInt(-3, 2), "-03");
}

TEST(Format, GeneralFloat) {
  struct {
    float v;
    const char* text;
  } cases[] = {{0.f, "0"},      {5.f, "5"},        {-2.5f, "-2.5"},   {0.1f, "0.1"},     {200.f, "200"},
               {1234567.f, "1234567"}, {0.0001f, "0.0001"}, {1e-5f, "1E-05"}, {1e16f, "1E+16"}, {123456792.f, "123456790"}, {3.25f, "3.25"}};
  // Digits stop once they identify the float: 123456792 prints as 123456790, which reads back as
  // the same value.
  for (auto& c : cases) EXPECT_EQ(General(c.v), c.text) << c.v;
}

TEST(Format, HalvesRoundToEven) {
  EXPECT_EQ(RoundHalfEven(600.5), 600);
  EXPECT_EQ(RoundHalfEven(601.5), 602);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(-1.5), -2);
  EXPECT_EQ(RoundHalfEven(2.4), 2);
}

}  // namespace
