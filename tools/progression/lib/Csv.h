#pragma once
// The progression table as CSV: `day,depth,collected,sold,earned,spent,money,<track>...`, one row
// for every day from the first report to the last. A day with no report keeps its row with the
// other cells empty, and so does a track a day's report did not list, so a gap reads as a gap
// and never as a zero.
#include "tools/progression/lib/DayLog.h"

#include <string>

namespace tools::progression {

std::string FormatCsv(const Progression& p);
// The shortest text that reads back as `v` ("14.25", "130").
std::string FormatNumber(double v);

}  // namespace tools::progression
