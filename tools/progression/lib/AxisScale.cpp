/*
 * Turns a range of values or days into axis ends, a tick step and tick labels. ValueScale and
 * DayScale both take their step from NiceStep; Ticks then lists the multiples of it between the
 * ends, and TickLabel writes them with decimals to suit that step. Small tolerances absorb
 * floating-point error.
 */
#include "tools/progression/lib/AxisScale.h"

#include "tools/progression/lib/Csv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tools::progression {
namespace {

// The smallest 1, 2 or 5 times a power of ten that is at least `raw`.
double NiceStep(double raw) {
  // For 26, p is 10: 10 and 20 are too small, so 50 is returned.
  double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= raw * (1 - 1e-9)) return m * p;
  return 10 * p;
}

}  // namespace

std::vector<double> AxisScale::Ticks() const {
  std::vector<double> ticks;
  if (!(step > 0) || !(hi >= lo)) return ticks;
  // Multiplies instead of adding up steps, so rounding errors do not build up.
  for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9 && ticks.size() < 1000; ++k)
    ticks.push_back(k * step == 0 ? 0 : k * step);
  return ticks;
}

AxisScale ValueScale(double min, double max, int maxTicks, double minStep) {
  if (!std::isfinite(min) || !std::isfinite(max) || min > max) min = max = 0;
  min = std::min(min, 0.0);
  max = std::max(max, 0.0);
  maxTicks = std::max(maxTicks, 1);
  double span = max - min;
  if (span <= 0) span = std::max(minStep, 1.0), max = min + span;
  double step = std::max(NiceStep(span / maxTicks), minStep);
  AxisScale s;
  s.step = step;
  // Ends move outwards to whole steps: 0 to 130 with 5 ticks gives step 50 and a top of 150.
  s.lo = std::floor(min / step + 1e-9) * step;
  s.hi = std::ceil(max / step - 1e-9) * step;
  if (s.hi <= s.lo) s.hi = s.lo + step;
  return s;
}

AxisScale DayScale(int first, int last, int maxTicks) {
  if (first > last) first = last = 1;
  AxisScale s;
  s.lo = first - 0.5;
  s.hi = last + 0.5;
  // Thirty days with 12 ticks: 2.5 becomes 5.
  s.step = std::max(1.0, NiceStep(static_cast<double>(last - first + 1) / std::max(maxTicks, 1)));
  return s;
}

std::string TickLabel(double value, double step) {
  if (!(step > 0)) step = 1;
  if (std::abs(value) >= 1e7 && step >= 1e6) return FormatNumber(std::round(value / 1e5) / 10) + "M";
  // With step 50000, 150000 reads 150k.
  if (std::abs(value) >= 1e5 && step >= 1e3) return FormatNumber(std::round(value / 100) / 10) + "k";
  // Steps are 1, 2 or 5 times a power of ten: that power's decimals are enough.
  int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 6), value == 0 ? 0.0 : value);
  return buf;
}

}  // namespace tools::progression
