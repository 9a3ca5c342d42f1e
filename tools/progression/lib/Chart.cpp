/*
 * Draws a progression as one picture with three panels, money, depth and upgrade levels, above
 * each other on a shared day axis. DrawChart describes every line as a Series, whose function
 * reads one value from a day record. For each panel it finds the range, fixes the scales, and only
 * then draws axes, lines and legend, since they turn days and values into pixels through the
 * PanelLayout. The layouts are returned with the picture, so a caller can find where a value was
 * drawn.
 */
#include "tools/progression/lib/Chart.h"

#include "tools/progression/lib/PixelFont.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace tools::progression {
namespace {

constexpr int kWidth = 1000;
constexpr int kText = 2;  // font scale of every label
constexpr int kCaptionHeight = 40;
constexpr int kTitleHeight = 28;
// With kPad taken off at both ends, 204 rows are left for the values.
constexpr int kPlotHeight = 220;
constexpr int kBelowPlot = 44;  // tick labels under the day axis, and room before the next title
constexpr int kLeft = 100;
constexpr int kLegendWidth = 190;
constexpr int kPad = 8;  // between the frame and the axes' ends, so a line on an end stays visible
constexpr int kLevelSpread = 3;  // at most, pixels between level lines that share a value

constexpr Rgb kBackground{255, 255, 255};
constexpr Rgb kInk{30, 30, 30};
constexpr Rgb kGrid{228, 228, 228};

// One line of a panel. An empty value means that the day has nothing to show, which is different
// from zero and leaves a gap.
struct Series {
  std::string name;
  Rgb colour;
  int thickness;
  std::function<std::optional<double>(const DayRecord&)> value;
  int offset = 0;  // pixels up
};

// Grid lines go first and the frame last, so the frame stays unbroken where they meet. The lines
// of the panel are drawn later, over both.
void DrawAxes(Raster& r, const PanelLayout& p) {
  const Rect& f = p.frame;
  for (double v : p.values.Ticks()) {
    int y = p.PixelY(v);
    r.FillRect(f.x + 1, y, f.w - 2, 1, kGrid);
    r.FillRect(f.x - 5, y, 5, 1, kInk);
    std::string label = TickLabel(v, p.values.step);
    // Right-aligned: the label's own width is taken off, so it ends 9 pixels left of the frame.
    DrawText(r, f.x - 9 - TextWidth(label, kText), y - LineHeight(kText) / 2, label, kInk, kText);
  }
  int labelY = f.y + f.h + 9;
  for (double d : p.days.Ticks()) {
    int x = p.PixelX(d);
    r.FillRect(x, f.y + 1, 1, f.h - 2, kGrid);
    r.FillRect(x, f.y + f.h, 1, 5, kInk);
    std::string label = TickLabel(d, 1);
    DrawText(r, x - TextWidth(label, kText) / 2, labelY, label, kInk, kText);
  }
  DrawText(r, f.x - 9 - TextWidth("day", kText), labelY, "day", kInk, kText);
  r.FillRect(f.x, f.y, f.w, 1, kInk);
  r.FillRect(f.x, f.y + f.h - 1, f.w, 1, kInk);
  r.FillRect(f.x, f.y, 1, f.h, kInk);
  r.FillRect(f.x + f.w - 1, f.y, 1, f.h, kInk);
  DrawText(r, f.x, f.y - kTitleHeight + 4, p.title, kInk, kText);
}

void DrawSeries(Raster& r, const PanelLayout& p, const Progression& prog, const Series& s) {
  bool hasLast = false;  // the previous day had a value
  int lastX = 0, lastY = 0, lastDay = 0;
  for (const DayRecord& d : prog.days) {
    std::optional<double> v = s.value(d);
    if (!v) {
      hasLast = false;
      continue;
    }
    const int x = p.PixelX(d.day), y = p.PixelY(*v) - s.offset;
    // Joins only days that follow each other: after day 4, day 6 starts a new piece, just as a day
    // without a value does.
    if (hasLast && lastDay + 1 == d.day) r.Line(lastX, lastY, x, y, s.colour, s.thickness);
    // A square on every point, 5 by 5 pixels for thickness 2, so a day with no neighbours can
    // still be seen.
    r.FillRect(x - s.thickness, y - s.thickness, 2 * s.thickness + 1, 2 * s.thickness + 1, s.colour);
    hasLast = true;
    lastX = x, lastY = y, lastDay = d.day;
  }
}

void DrawLegend(Raster& r, const PanelLayout& p, const std::vector<Series>& series) {
  const int x = p.frame.x + p.frame.w + 16, rowHeight = LineHeight(kText) + 9;
  // The legend column less the gap beside the frame and the 30 pixels for the colour sample;
  // longer names are cut to fit.
  const int maxChars = (kLegendWidth - 16 - 30) / Advance(kText);
  const int rows = p.frame.h / rowHeight;
  for (size_t i = 0; i < series.size(); ++i) {
    int y = p.frame.y + 4 + static_cast<int>(i) * rowHeight;
    // The last row that fits is given up when more series follow, and the count includes the one
    // it replaces: with 8 rows and 10 series, seven names are followed by "+3 more".
    if (static_cast<int>(i) == rows - 1 && series.size() > i + 1) {
      DrawText(r, x, y, "+" + std::to_string(series.size() - i) + " more", kInk, kText);
      return;
    }
    r.FillRect(x, y + LineHeight(kText) / 2 - 2, 22, 4, series[i].colour);
    std::string name = series[i].name.substr(0, static_cast<size_t>(maxChars));
    DrawText(r, x + 30, y, name, kInk, kText);
  }
}

// Lines that share a level are set a little apart, centred on it; the band they make stays
// within a quarter of a level, so no line reads as the level next to it.
void SpreadLevels(std::vector<Series>& levels, const PanelLayout& p) {
  if (levels.size() < 2) return;
  const double perLevel = (p.data.h - 1) / (p.values.hi - p.values.lo);
  // Three tracks on an axis from 0 to 5: a level is 203 / 5 = 40.6 pixels high, a quarter of that
  // shared by two gaps is about 5, and the limit makes it 3. The offsets become -3, 0 and 3. Two
  // or more lines are given at least one pixel of spread.
  const double spread = std::clamp(perLevel / 4 / static_cast<double>(levels.size() - 1), 1.0, double(kLevelSpread));
  for (size_t i = 0; i < levels.size(); ++i)
    levels[i].offset = static_cast<int>(std::lround((static_cast<double>(i) - (levels.size() - 1) / 2.0) * spread));
}

// Smallest and largest value over the given series, starting from zero on both sides. Without any
// values it returns 0 and 0, which ValueScale widens to a usable axis.
std::pair<double, double> Range(const Progression& p, const std::vector<Series>& series) {
  double lo = 0, hi = 0;
  for (const DayRecord& d : p.days)
    for (const Series& s : series)
      if (auto v = s.value(d)) lo = std::min(lo, *v), hi = std::max(hi, *v);
  return {lo, hi};
}

}  // namespace

// Maps the ends of the day axis to the first and last pixel column, clamping days outside. With
// days 1 to 10 the axis runs from 0.5 to 10.5, so day 1 is at 0.05 of 709 columns, 35 pixels from
// the left.
int PanelLayout::PixelX(double day) const {
  double t = (day - days.lo) / (days.hi - days.lo);
  return data.x + static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * (data.w - 1)));
}

// Rows count downwards, so the lowest value gets the bottom row and larger ones are subtracted
// from it. On an axis from 0 to 150, 75 comes out 102 rows above the bottom.
int PanelLayout::PixelY(double value) const {
  double t = (value - values.lo) / (values.hi - values.lo);
  return data.y + data.h - 1 - static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * (data.h - 1)));
}

Rgb TrackColour(size_t i) {
  static constexpr Rgb palette[] = {{31, 119, 180}, {255, 127, 14}, {44, 160, 44},  {214, 39, 40},
                                    {148, 103, 189}, {140, 86, 75},  {227, 119, 194}, {127, 127, 127},
                                    {188, 189, 34},  {23, 190, 207}};
  // Colours repeat after ten tracks: the eleventh looks like the first.
  return palette[i % std::size(palette)];
}

Chart DrawChart(const Progression& p, const std::string& caption) {
  // Makes a reader for a plain member of DayRecord; these lines have a value on every recorded
  // day.
  auto field = [](double DayRecord::*m) {
    return [m](const DayRecord& d) -> std::optional<double> { return d.*m; };
  };
  std::vector<Series> money = {{"money", kMoneyColour, 2, field(&DayRecord::money)},
                               {"earned", kEarnedColour, 1, field(&DayRecord::earned)},
                               {"spent", kSpentColour, 1, field(&DayRecord::spent)}};
  std::vector<Series> depth = {{"deepest", kDepthColour, 2, field(&DayRecord::depth)}};
  std::vector<Series> levels;
  for (size_t i = 0; i < p.tracks.size(); ++i) {
    // The reader keeps its own copy of the track name. A day without a level for that track gives
    // no value, so the line breaks there instead of falling to zero.
    levels.push_back({p.tracks[i], TrackColour(i), 2,
                      [t = p.tracks[i]](const DayRecord& d) -> std::optional<double> {
                        if (auto l = d.Level(t)) return *l;
                        return std::nullopt;
                      }});
  }
  struct Spec {
    const char* title;
    std::vector<Series>* series;
    // Steps of at least 1 keep money and levels on whole numbers; 0 lets the depth axis use
    // fractions.
    double minStep;
  } specs[] = {{"money", &money, 1}, {"deepest depth", &depth, 0}, {"upgrade levels", &levels, 1}};

  const int panelHeight = kTitleHeight + kPlotHeight + kBelowPlot;
  Chart chart;
  // Each panel takes 28 + 220 + 44 = 292 rows, so the picture is 40 + 3 * 292 = 916 high.
  chart.picture = Raster(kWidth, kCaptionHeight + 3 * panelHeight, kBackground);
  Raster& r = chart.picture;
  DrawText(r, kLeft, 12, caption, kInk, kText);
  // Made once for the three panels, so a day is at the same x in each. Without days, first is
  // greater than last, and DayScale falls back to an axis around day 1.
  const AxisScale days = p.days.empty() ? DayScale(1, 0, 12) : DayScale(p.days.front().day, p.days.back().day, 12);
  for (int i = 0; i < 3; ++i) {
    PanelLayout panel;
    panel.title = specs[i].title;
    panel.frame = {kLeft, kCaptionHeight + i * panelHeight + kTitleHeight, kWidth - kLeft - kLegendWidth, kPlotHeight};
    panel.data = {panel.frame.x, panel.frame.y + kPad, panel.frame.w, panel.frame.h - 2 * kPad};
    panel.days = days;
    auto [lo, hi] = Range(p, *specs[i].series);
    panel.values = ValueScale(lo, hi, 5, specs[i].minStep);
    // Has to wait for the panel's data area and value scale, as the offsets depend on the height
    // of a level, and has to come before the lines are drawn. specs points at the same vector, so
    // DrawSeries sees the offsets.
    if (i == kLevelsPanel) SpreadLevels(levels, panel);
    DrawAxes(r, panel);
    // The first series is the panel's own: drawn last, over the others.
    for (auto s = specs[i].series->rbegin(); s != specs[i].series->rend(); ++s) DrawSeries(r, panel, p, *s);
    DrawLegend(r, panel, *specs[i].series);
    // Axes and legend are drawn even with no days; the message is centred in the empty frame.
    if (p.days.empty()) {
      const char* none = "no day reports";
      DrawText(r, panel.frame.x + (panel.frame.w - TextWidth(none, kText)) / 2,
               panel.frame.y + (panel.frame.h - LineHeight(kText)) / 2, none, kInk, kText);
    }
    // Moved only now, because the drawing above still reads the panel.
    chart.panels.push_back(std::move(panel));
  }
  return chart;
}

}  // namespace tools::progression
