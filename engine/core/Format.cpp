/*
 * Builds text from numbers: zero-padded integers, pairs joined by a colon, and floats in the
 * shortest form that reads back as the same value. General splits the scientific output of
 * to_chars into sign, digits and exponent, then places the point itself. PadInt's width counts
 * digits only, so -5 at width 2 gives "-05".
 */
#include "engine/core/Format.h"

#include <cfenv>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace engine::fmt2 {

std::string PadInt(long long v, int digits) {
  // Negated as unsigned, because the lowest long long has no positive counterpart.
  std::string s = std::to_string(v < 0 ? -static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
  if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
  if (v < 0) s.insert(s.begin(), '-');
  return s;
}

std::string TwoFields(long long a, long long b) { return PadInt(a, 2) + ":" + PadInt(b, 2); }

std::string General(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // Shortest round-trip digits, then laid out in fixed notation up to 1e15 like the
  // general format does; beyond that the exponent form "1E+16".
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  if (ec != std::errc{}) return "0";
  std::string sci(buf, end);  // d.ddde±XX
  auto ePos = sci.find('e');
  int exp = std::atoi(sci.c_str() + ePos + 1);
  std::string mant = sci.substr(0, ePos);
  bool neg = mant[0] == '-';
  if (neg) mant.erase(0, 1);
  std::string digits;
  for (char c : mant)
    if (c != '.') digits += c;
  // Checked after the sign is read, so negative zero keeps its minus.
  if (v == 0) return neg ? "-0" : "0";
  std::string out;
  if (exp >= 15 || exp < -4) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    out += e;
  } else if (exp >= 0) {
    // 1500 has digits "15" and exp 3, so two zeros are appended; 123.5 has "1235" and exp 2, so
    // the point follows the third digit.
    if (static_cast<int>(digits.size()) <= exp + 1) {
      out = digits + std::string(exp + 1 - digits.size(), '0');
    } else {
      out = digits.substr(0, exp + 1) + "." + digits.substr(exp + 1);
    }
  } else {
    out = "0.";
    // 0.00025 has digits "25" and exp -4, which puts three zeros after the point.
    out.append(-exp - 1, '0');
    out += digits;
  }
  if (neg) out.insert(out.begin(), '-');
  return out;
}

}  // namespace engine::fmt2
