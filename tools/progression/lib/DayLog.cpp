/*
 * Picks the day reports out of a stream of other output and gathers them into one sorted table.
 * ReadLog, or a caller holding its own DayLogReader, hands over the lines one at a time; Feed has
 * ParseDayLine split and check each, and stores the good ones with a single record per day. Finish
 * then sorts a copy of what has gathered and works out the gaps and the track list. A bad report
 * does not stop the reading: it becomes a warning with its line number.
 */
#include "tools/progression/lib/DayLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tools::progression {
namespace {

constexpr std::string_view kTag = "freeplay";
// The game runs at most 1000000 simulated seconds, under 700 days; a bigger number is noise
// (and would make the table's gap rows without end).
constexpr int kMaxDay = 100000;

// The number must use up the whole text, so "12x" fails, and isfinite turns away "inf" and "nan",
// which from_chars accepts. `out` may have changed even when this returns false.
bool ParseNumber(std::string_view s, double& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

bool ParseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Names go into the CSV header and the legend: no separators, nothing unprintable.
bool GoodTrackName(std::string_view s) {
  return !s.empty() && s.size() <= 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
         });
}

// Takes items off the front until nothing is left, so an empty value is a good list with no
// tracks. On failure `out` still holds the entries read before the bad one.
bool ParseLevels(std::string_view s, std::vector<std::pair<std::string, int>>& out, std::string& why) {
  while (!s.empty()) {
    size_t comma = s.find(',');
    std::string_view item = s.substr(0, comma);
    s = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);
    size_t colon = item.find(':');
    std::string_view name = item.substr(0, colon);
    int level = 0;
    // The split is at the first colon: "shovel:3:4" fails because "3:4" is not a whole number.
    if (colon == std::string_view::npos || !GoodTrackName(name) || !ParseInt(item.substr(colon + 1), level)) {
      why = "levels entry '" + std::string(item) + "' is not NAME:LEVEL";
      return false;
    }
    if (std::any_of(out.begin(), out.end(), [&](const auto& l) { return l.first == name; })) {
      why = "track '" + std::string(name) + "' is listed twice";
      return false;
    }
    out.emplace_back(name, level);
  }
  return true;
}

// The views point into the text behind `line` and are good only as long as it is. A run of blanks
// gives no empty words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

std::optional<int> DayRecord::Level(std::string_view track) const {
  for (const auto& [name, level] : levels)
    if (name == track) return level;
  return std::nullopt;
}

// Everything is read into a local record that is moved to `out` at the very end, so a line that
// turns out Other or Bad leaves the caller's record as it was.
LineKind ParseDayLine(std::string_view line, DayRecord& out, std::string& why) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> words = Words(line);
  if (words.empty() || words[0] != kTag) return LineKind::Other;
  DayRecord r;
  struct Field {
    std::string_view key;
    double* value;
    bool seen = false;
  };
  // Each key points at its own member of `r`, so `r` has to stay in place until the loop is done.
  Field numbers[] = {{"depth", &r.depth}, {"collected", &r.collected}, {"sold", &r.sold},
                     {"earned", &r.earned}, {"spent", &r.spent}, {"money", &r.money}};
  bool sawDay = false, sawLevels = false;
  auto bad = [&](std::string reason) {
    why = std::move(reason);
    return LineKind::Bad;
  };
  for (size_t i = 1; i < words.size(); ++i) {
    size_t eq = words[i].find('=');
    if (eq == std::string_view::npos || eq == 0) return bad("'" + std::string(words[i]) + "' is not KEY=VALUE");
    std::string_view key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
    // Marks a field as seen; false the second time, which is how a repeated key is caught.
    auto once = [&](bool& seen) {
      if (seen) return false;
      seen = true;
      return true;
    };
    if (key == "day") {
      if (!once(sawDay)) return bad("day given twice");
      if (!ParseInt(value, r.day) || r.day < 1 || r.day > kMaxDay)
        return bad("day '" + std::string(value) + "' is not a day number");
      continue;
    }
    if (key == "levels") {
      if (!once(sawLevels)) return bad("levels given twice");
      // ParseLevels has already put its reason in `why`, so bad() is not needed here.
      if (!ParseLevels(value, r.levels, why)) return LineKind::Bad;
      continue;
    }
    auto f = std::find_if(std::begin(numbers), std::end(numbers), [&](const Field& n) { return n.key == key; });
    if (f == std::end(numbers)) continue;  // a field a newer bot added
    if (!once(f->seen)) return bad(std::string(key) + " given twice");
    if (!ParseNumber(value, *f->value)) return bad(std::string(key) + " '" + std::string(value) + "' is not a number");
  }
  // Gathers every absent field into one message: a lone "day=3" gives "missing depth collected
  // sold earned spent money levels".
  std::string missing;
  if (!sawDay) missing += " day";
  for (const Field& f : numbers)
    if (!f.seen) missing += " " + std::string(f.key);
  if (!sawLevels) missing += " levels";
  if (!missing.empty()) return bad("missing" + missing);
  out = std::move(r);
  return LineKind::Report;
}

bool DayLogReader::Feed(std::string_view line) {
  // Counts every line, not just reports, so the number in a warning matches the log, starting from
  // 1.
  ++lineNo_;
  DayRecord r;
  std::string why;
  switch (ParseDayLine(line, r, why)) {
    case LineKind::Other:
      return false;
    case LineKind::Bad:
      warnings_.push_back(source_ + ":" + std::to_string(lineNo_) + ": skipped a freeplay line: " + why);
      return false;
    case LineKind::Report:
      break;
  }
  ++reports_;
  // A repeated day overwrites its record in place, which keeps days unique for the gap search and
  // for FormatCsv's walk.
  auto same = std::find_if(days_.begin(), days_.end(), [&](const DayRecord& d) { return d.day == r.day; });
  if (same != days_.end()) {
    warnings_.push_back(source_ + ":" + std::to_string(lineNo_) + ": day " + std::to_string(r.day) +
                        " reported again; the later report is kept");
    *same = std::move(r);
    lastIndex_ = static_cast<size_t>(same - days_.begin());
  } else {
    days_.push_back(std::move(r));
    // An index, not a pointer: a later push_back may move the records.
    lastIndex_ = days_.size() - 1;
  }
  return true;
}

// Works on copies, so it can be called at any point and feeding can go on afterwards.
Progression DayLogReader::Finish() const {
  Progression p;
  p.days = days_;
  p.warnings = warnings_;
  std::stable_sort(p.days.begin(), p.days.end(), [](const DayRecord& a, const DayRecord& b) { return a.day < b.day; });
  for (size_t i = 1; i < p.days.size(); ++i) {
    // Needs the sorted order. Days 3 and 7 give 4 to 6, a stretch; 3 and 5 give 4 to 4, a single
    // day; 3 and 4 give 4 to 3, no gap.
    int from = p.days[i - 1].day + 1, to = p.days[i].day - 1;
    if (from == to) p.warnings.push_back(source_ + ": no report for day " + std::to_string(from));
    if (from < to)
      p.warnings.push_back(source_ + ": no reports for days " + std::to_string(from) + "-" + std::to_string(to));
  }
  for (const DayRecord& d : p.days)
    for (const auto& [name, level] : d.levels)
      if (std::find(p.tracks.begin(), p.tracks.end(), name) == p.tracks.end()) p.tracks.push_back(name);
  return p;
}

Progression ReadLog(std::istream& in, const std::string& source, int maxDays) {
  DayLogReader reader(source);
  std::string line;
  while ((maxDays <= 0 || reader.reports() < maxDays) && std::getline(in, line)) reader.Feed(line);
  return reader.Finish();
}

}  // namespace tools::progression
