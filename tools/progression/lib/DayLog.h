#pragma once
// The free-play bot's day reports and the reader that turns a captured standard output into a
// table. A report is one line per game day:
//   freeplay day=3 depth=14.25 collected=41 sold=38 earned=520 spent=450 money=130 levels=shovel:3,bag:2
// Its fields may come in any order, and fields the reader does not know are passed over, so the
// bot can grow new ones without breaking older charts. The game's other output (lessons, hours,
// summaries) is skipped quietly; a "freeplay" line that does not parse is skipped with a warning
// naming the line. Plain data and functions: no file or process is touched here.
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools::progression {

struct DayRecord {
  int day = 0;
  double depth = 0;
  double collected = 0;
  double sold = 0;
  double earned = 0;
  double spent = 0;
  double money = 0;
  std::vector<std::pair<std::string, int>> levels;  // in the order the line lists them

  // The level of `track` that day, or nothing when the line did not list it.
  std::optional<int> Level(std::string_view track) const;
};

enum class LineKind { Other, Report, Bad };

// Reads one line. A report fills `out`; a bad report says why in `why`.
LineKind ParseDayLine(std::string_view line, DayRecord& out, std::string& why);

// The days of a run in order, one record per day that was reported.
struct Progression {
  std::vector<std::string> tracks;  // every upgrade track, in the order the earliest days list them
  std::vector<DayRecord> days;      // ascending; a day nobody reported is absent
  std::vector<std::string> warnings;
};

class DayLogReader {
 public:
  // `source` names the log in warnings ("run.log", "game stdout").
  explicit DayLogReader(std::string source) : source_(std::move(source)) {}
  // Feeds the next line; true when it was a good report.
  bool Feed(std::string_view line);
  int reports() const { return reports_; }
  // The report Feed last took; only after it returned true.
  const DayRecord& last() const { return days_[lastIndex_]; }
  // The table so far, sorted, with a warning for each stretch of days missing from it.
  Progression Finish() const;

 private:
  std::string source_;
  int lineNo_ = 0;
  int reports_ = 0;
  size_t lastIndex_ = 0;
  std::vector<DayRecord> days_;
  std::vector<std::string> warnings_;
};

// Reads a whole log; with `maxDays` > 0 it stops after that many reports.
Progression ReadLog(std::istream& in, const std::string& source, int maxDays = 0);

}  // namespace tools::progression
