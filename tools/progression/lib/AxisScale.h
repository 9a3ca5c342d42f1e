#pragma once
// Axis ranges that read well: ticks at whole multiples of 1, 2 or 5 times a power of ten. The
// value axis always holds zero (money, depth and levels grow from it) and never collapses: an
// all-zero or constant series still gets a range with ticks. The day axis keeps half a day of
// room at each end, so a single day is a point in the middle rather than on the frame.
#include <string>
#include <vector>

namespace tools::progression {

struct AxisScale {
  double lo = 0, hi = 1;  // the ends of the axis
  double step = 1;        // between ticks; the first tick is the first multiple of step >= lo
  std::vector<double> Ticks() const;
};

// Covers [min, max] and zero with at most about `maxTicks` intervals; the step is at least
// `minStep` (1 for whole counts, so no tick sits at 0.5 of an upgrade level).
AxisScale ValueScale(double min, double max, int maxTicks, double minStep);
// Days first..last (first > last: no days yet), ticks on whole days.
AxisScale DayScale(int first, int last, int maxTicks);

// A tick's label: as many decimals as the step needs; thousands as "k" and millions as "M" once
// labels get long.
std::string TickLabel(double value, double step);

}  // namespace tools::progression
