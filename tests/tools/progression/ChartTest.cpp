// The progression chart as a picture: a PNG any reader accepts (signature, IHDR, every chunk's
// CRC, a zlib stream that inflates to the filtered rows and unfilters to the exact pixels), with
// the lines where the axes say they are, and axes that survive flat series and a lone day.
#include "tools/progression/lib/AxisScale.h"
#include "tools/progression/lib/Chart.h"
#include "tools/progression/lib/Png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace tools::progression {
namespace {

uint32_t Be(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Reads an 8-bit RGB PNG back by the book; fails the test on anything out of place.
std::vector<uint8_t> DecodeRgbPng(const std::vector<uint8_t>& f, int& w, int& h) {
  std::vector<uint8_t> pixels;
  EXPECT_GE(f.size(), 8u);
  EXPECT_EQ(0, std::memcmp(f.data(), "\x89PNG\r\n\x1a\n", 8));
  std::vector<uint8_t> z;
  std::vector<std::string> order;
  for (size_t pos = 8; pos + 12 <= f.size();) {
    uint32_t len = Be(&f[pos]);
    std::string type(reinterpret_cast<const char*>(&f[pos + 4]), 4);
    order.push_back(type);
    if (pos + 12 + len > f.size()) {
      ADD_FAILURE() << type << " runs past the end";
      return pixels;
    }
    EXPECT_EQ(Be(&f[pos + 8 + len]), crc32(0, &f[pos + 4], len + 4)) << "CRC of " << type;
    if (type == "IHDR") {
      EXPECT_EQ(len, 13u);
      w = static_cast<int>(Be(&f[pos + 8]));
      h = static_cast<int>(Be(&f[pos + 12]));
      EXPECT_EQ(f[pos + 16], 8) << "bit depth";
      EXPECT_EQ(f[pos + 17], 2) << "colour type RGB";
      EXPECT_EQ(f[pos + 20], 0) << "no interlace";
    }
    if (type == "IDAT") z.insert(z.end(), &f[pos + 8], &f[pos + 8 + len]);
    pos += 12 + len;
  }
  EXPECT_EQ(order.front(), "IHDR");
  EXPECT_EQ(order.back(), "IEND");
  const size_t stride = static_cast<size_t>(w) * 3;
  std::vector<uint8_t> raw(h * (stride + 1) + 1);  // one byte more: a longer stream shows
  uLongf size = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &size, z.data(), z.size()), Z_OK);
  EXPECT_EQ(size, h * (stride + 1));
  pixels.assign(static_cast<size_t>(h) * stride, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* row = &pixels[y * stride];
    const uint8_t* up = y > 0 ? row - stride : nullptr;
    EXPECT_LE(filter, 4) << "row " << y;
    for (size_t i = 0; i < stride; ++i) {
      int a = i >= 3 ? row[i - 3] : 0, b = up ? up[i] : 0, c = i >= 3 && up ? up[i - 3] : 0;
      int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      int pred[] = {0, a, b, (a + b) / 2, paeth};
      row[i] = static_cast<uint8_t>(in[i] + pred[filter % 5]);
    }
  }
  return pixels;
}

DayRecord Day(int day, double money, double depth = 0) {
  DayRecord d;
  d.day = day;
  d.money = money;
  d.depth = depth;
  d.levels = {{"shovel", day}, {"bag", 1}};
  return d;
}

// Whether `c` is within a pixel of (x, y): the expected spot of a line rounds either way.
bool Near(const Raster& r, int x, int y, Rgb c) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (r.At(x + dx, y + dy) == c) return true;
  return false;
}

// Where the panel's axes put (day, value), worked out from its rectangle and its two scales.
std::pair<int, int> Spot(const PanelLayout& p, double day, double value) {
  double tx = (day - p.days.lo) / (p.days.hi - p.days.lo), ty = (value - p.values.lo) / (p.values.hi - p.values.lo);
  return {p.data.x + static_cast<int>(std::lround(tx * (p.data.w - 1))),
          p.data.y + p.data.h - 1 - static_cast<int>(std::lround(ty * (p.data.h - 1)))};
}

TEST(ProgressionChart, PngDecodesToThePicture) {
  Progression p;
  p.tracks = {"shovel", "bag"};
  p.days = {Day(1, 30, 2), Day(2, 110, 5.5), Day(3, 90, 7), Day(5, 400, 12)};
  Chart chart = DrawChart(p, "fixture, 5 days");
  int w = 0, h = 0;
  std::vector<uint8_t> png = EncodePng(chart.picture);
  std::vector<uint8_t> pixels = DecodeRgbPng(png, w, h);
  EXPECT_EQ(w, chart.picture.width());
  EXPECT_EQ(h, chart.picture.height());
  EXPECT_TRUE(pixels == chart.picture.pixels());
  // Mostly flat colour: the filters and deflate make it far smaller than the raw rows.
  EXPECT_LT(png.size(), chart.picture.pixels().size() / 20);
}

TEST(ProgressionChart, LinesPassWhereTheAxesSay) {
  Progression p;
  p.tracks = {"shovel", "bag"};
  p.days = {Day(1, 0), Day(2, 500), Day(4, 1000)};
  Chart chart = DrawChart(p, "");
  const Raster& r = chart.picture;
  const PanelLayout& money = chart.panels[kMoneyPanel];
  EXPECT_EQ(money.values.lo, 0);
  EXPECT_GE(money.values.hi, 1000);
  for (auto [day, value] : {std::pair{1.0, 0.0}, {2.0, 500.0}, {4.0, 1000.0}, {1.5, 250.0}}) {
    auto [x, y] = Spot(money, day, value);
    EXPECT_TRUE(Near(r, x, y, kMoneyColour)) << "day " << day << " money " << value;
  }
  // Day 3 is missing: the line breaks there instead of joining days 2 and 4.
  auto [x, y] = Spot(money, 3, 750);
  EXPECT_FALSE(Near(r, x, y, kMoneyColour));
  // Nor does the line stray to where no value is.
  auto [x2, y2] = Spot(money, 2, 1000);
  EXPECT_FALSE(Near(r, x2, y2, kMoneyColour));
}

TEST(ProgressionChart, FlatSeriesAndALoneDayKeepUsableAxes) {
  struct Case {
    double min, max, minStep;
  } cases[] = {{0, 0, 1}, {0, 0, 0}, {7, 7, 1}, {-3, 12, 0}, {0, 2, 1}, {0, 0.3, 0}, {0, 123456, 1}};
  for (const Case& c : cases) {
    AxisScale s = ValueScale(c.min, c.max, 5, c.minStep);
    std::vector<double> ticks = s.Ticks();
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    EXPECT_LE(s.lo, std::min(c.min, 0.0));
    EXPECT_GE(s.hi, std::max(c.max, 0.0));
    EXPECT_LT(s.lo, s.hi);
    EXPECT_GE(s.step, c.minStep);
    EXPECT_GE(ticks.size(), 2u);
    EXPECT_LE(ticks.size(), 7u);
    EXPECT_DOUBLE_EQ(ticks.front(), s.lo);
    EXPECT_DOUBLE_EQ(ticks.back(), s.hi);
  }
  EXPECT_EQ(TickLabel(0.2, 0.1), "0.2");
  EXPECT_EQ(TickLabel(1500, 500), "1500");
  EXPECT_EQ(TickLabel(250000, 50000), "250k");
  EXPECT_EQ(TickLabel(15000000, 5000000), "15M");

  // One day with nothing earned: its dot sits mid-panel on the zero line.
  Progression p;
  p.tracks = {"shovel", "bag"};
  p.days = {Day(3, 0)};
  Chart chart = DrawChart(p, "");
  const PanelLayout& money = chart.panels[kMoneyPanel];
  EXPECT_LT(money.days.lo, 3);
  EXPECT_GT(money.days.hi, 3);
  EXPECT_EQ(money.days.Ticks(), std::vector<double>{3});
  auto [x, y] = Spot(money, 3, 0);
  EXPECT_NEAR(x, money.data.x + money.data.w / 2, 1);
  EXPECT_TRUE(Near(chart.picture, x, y, kMoneyColour));
  // No days at all still draws three framed panels.
  EXPECT_EQ(DrawChart(Progression{}, "").panels.size(), 3u);
}

}  // namespace
}  // namespace tools::progression
