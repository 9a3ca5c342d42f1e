#pragma once
// Number formatting and rounding with the exact behaviour the game's texts and arithmetic were
// designed around: zero-padded integer fields ("{0:D2}"), the shortest round-trip "general"
// format of a 32-bit float, and rounding of halves to the even neighbour.
#include <cmath>
#include <string>

namespace engine::fmt2 {

// An integer with at least `digits` digits, zero-padded; a minus sign goes before the zeros.
std::string PadInt(long long v, int digits);

// "HH:MM"-style pair: two integers, each at least two digits.
std::string TwoFields(long long a, long long b);

// The general format of a float: the shortest text that reads back as the same 32-bit value,
// without exponent for ordinary magnitudes ("0.1", "5", "-2.5"; "1E-05", "1E+15" beyond).
std::string General(float v);

// Rounds to the nearest integer, a half to the even one (2.5 -> 2, 3.5 -> 4, -0.5 -> -0).
inline double RoundHalfEven(double v) { return std::nearbyint(v); }  // default FE_TONEAREST

}  // namespace engine::fmt2
