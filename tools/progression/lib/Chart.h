#pragma once
// The progression chart: three panels over the same days, one above the other: money (with what
// was earned and spent that day), the deepest depth reached, and every upgrade track's level
// (one line each, with a legend). Lines join consecutive days only, so a day missing from the
// log is a break in the line; each reported day has a dot, so a single day still shows.
// Level lines that share a value are drawn a few pixels apart, so none hides another.
#include "tools/progression/lib/AxisScale.h"
#include "tools/progression/lib/DayLog.h"
#include "tools/progression/lib/Raster.h"

#include <string>
#include <vector>

namespace tools::progression {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct PanelLayout {
  std::string title;
  Rect frame;  // the plot's border
  Rect data;   // where the axes' ends fall: days.lo..hi across, values.lo..hi up
  AxisScale days;
  AxisScale values;
  int PixelX(double day) const;
  int PixelY(double value) const;
};

enum ChartPanel { kMoneyPanel = 0, kDepthPanel = 1, kLevelsPanel = 2 };

inline constexpr Rgb kMoneyColour{20, 130, 60};
inline constexpr Rgb kEarnedColour{70, 120, 220};
inline constexpr Rgb kSpentColour{215, 80, 60};
inline constexpr Rgb kDepthColour{135, 80, 30};
// Track i of Progression::tracks, cycling through a palette of ten.
Rgb TrackColour(size_t i);

struct Chart {
  Raster picture{1, 1, {}};
  std::vector<PanelLayout> panels;  // indexed by ChartPanel
};

// `caption` goes above the panels (what run this is).
Chart DrawChart(const Progression& p, const std::string& caption);

}  // namespace tools::progression
