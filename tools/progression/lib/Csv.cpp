/*
 * Turns a finished Progression into CSV text by counting through the calendar days while a second
 * index walks the reported ones, which lets unreported days have a row too.
 */
#include "tools/progression/lib/Csv.h"

#include <charconv>

namespace tools::progression {

std::string FormatNumber(double v) {
  if (v == 0) v = 0;  // no "-0"
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("nan");
}

std::string FormatCsv(const Progression& p) {
  std::string out = "day,depth,collected,sold,earned,spent,money";
  for (const std::string& t : p.tracks) out += "," + t;
  out += "\n";
  if (p.days.empty()) return out;
  // Moves on only when its day is reached, so the days must be ascending and without repeats, as
  // Finish leaves them.
  size_t next = 0;
  for (int day = p.days.front().day; day <= p.days.back().day; ++day) {
    out += std::to_string(day);
    if (next < p.days.size() && p.days[next].day == day) {
      const DayRecord& d = p.days[next++];
      for (double v : {d.depth, d.collected, d.sold, d.earned, d.spent, d.money}) out += "," + FormatNumber(v);
      for (const std::string& t : p.tracks) {
        out += ",";
        if (auto level = d.Level(t)) out += std::to_string(*level);
      }
    } else {
      // With two tracks that is eight commas after the day: nine cells, as in the header.
      out += std::string(6 + p.tracks.size(), ',');
    }
    out += "\n";
  }
  return out;
}

}  // namespace tools::progression
