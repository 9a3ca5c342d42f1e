// The bot's day reports read from a captured standard output, and the CSV made of them: the
// game's other lines pass quietly, a bad report is skipped with the reason and its line, and a
// day nobody reported keeps an empty row instead of zeros.
#include "tools/progression/lib/Csv.h"
#include "tools/progression/lib/DayLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tools::progression {
namespace {

TEST(ProgressionLog, FixtureLogMakesTheTable) {
  // Day 3 is missing and its one line is broken; day 4 lists its fields in another order and
  // ends in CR; the drill track appears only on day 5, and day 4 does not list the bag.
  std::istringstream log(
      "lesson 26 done at 07:31\n"
      "freeplay day=1 depth=3.5 collected=12 sold=10 earned=150 spent=120 money=30 levels=shovel:1,bag:0\n"
      "08:00  DAY 2  event none\n"
      "freeplay day=2 depth=8.25 collected=30 sold=28 earned=380 spent=300 money=110 levels=shovel:2,bag:1\n"
      "freeplay day=3 depth=9 collected=31 sold=30\n"
      "freeplay money=130 levels=shovel:3 day=4 depth=14.25 sold=38 collected=41 earned=520 spent=450 mood=7\r\n"
      "freeplay day=5 depth=18 collected=60 sold=55 earned=800 spent=510 money=420 levels=shovel:3,bag:2,drill:1\n"
      "{\"seconds\": 7200}\n");
  Progression p = ReadLog(log, "run.log");
  EXPECT_EQ(FormatCsv(p),
            "day,depth,collected,sold,earned,spent,money,shovel,bag,drill\n"
            "1,3.5,12,10,150,120,30,1,0,\n"
            "2,8.25,30,28,380,300,110,2,1,\n"
            "3,,,,,,,,,\n"
            "4,14.25,41,38,520,450,130,3,,\n"
            "5,18,60,55,800,510,420,3,2,1\n");
  ASSERT_EQ(p.warnings.size(), 2u);
  EXPECT_EQ(p.warnings[0], "run.log:5: skipped a freeplay line: missing earned spent money levels");
  EXPECT_EQ(p.warnings[1], "run.log: no report for day 3");

  // A limit stops after that many reports; a day reported twice keeps the later report.
  std::istringstream again(
      "freeplay day=1 depth=1 collected=0 sold=0 earned=0 spent=0 money=5 levels=\n"
      "freeplay day=1 depth=2 collected=0 sold=0 earned=0 spent=0 money=6 levels=\n"
      "freeplay day=2 depth=3 collected=0 sold=0 earned=0 spent=0 money=7 levels=\n");
  Progression twice = ReadLog(again, "again.log", 2);
  EXPECT_EQ(FormatCsv(twice), "day,depth,collected,sold,earned,spent,money\n1,2,0,0,0,0,6\n");
  ASSERT_EQ(twice.warnings.size(), 1u);
  EXPECT_EQ(twice.warnings[0], "again.log:2: day 1 reported again; the later report is kept");
}

TEST(ProgressionLog, EachBadReportSaysWhy) {
  const std::string rest = " collected=1 sold=1 earned=1 spent=1 money=1";
  struct Case {
    std::string line;
    LineKind kind;
    std::string why;
  } cases[] = {
      {"lesson 3 done", LineKind::Other, ""},
      {"freeplayday=1", LineKind::Other, ""},
      {"  freeplay day=2 depth=0" + rest + " levels=a:1", LineKind::Report, ""},
      {"freeplay day=0 depth=1" + rest + " levels=", LineKind::Bad, "day '0' is not a day number"},
      {"freeplay day=2.5 depth=1" + rest + " levels=", LineKind::Bad, "day '2.5' is not a day number"},
      {"freeplay day=9999999 depth=1" + rest + " levels=", LineKind::Bad, "day '9999999' is not a day number"},
      {"freeplay day=1 depth=nan" + rest + " levels=", LineKind::Bad, "depth 'nan' is not a number"},
      {"freeplay day=1 depth=4m" + rest + " levels=", LineKind::Bad, "depth '4m' is not a number"},
      {"freeplay day=1 depth=1 depth=2" + rest + " levels=", LineKind::Bad, "depth given twice"},
      {"freeplay day=1 depth=1" + rest + " levels=shovel", LineKind::Bad, "levels entry 'shovel' is not NAME:LEVEL"},
      {"freeplay day=1 depth=1" + rest + " levels=a:1,,b:2", LineKind::Bad, "levels entry '' is not NAME:LEVEL"},
      {"freeplay day=1 depth=1" + rest + " levels=a\"b:1", LineKind::Bad, "levels entry 'a\"b:1' is not NAME:LEVEL"},
      {"freeplay day=1 depth=1" + rest + " levels=a:1,a:2", LineKind::Bad, "track 'a' is listed twice"},
      {"freeplay day=1 depth=1" + rest + " levels= x", LineKind::Bad, "'x' is not KEY=VALUE"},
      {"freeplay", LineKind::Bad, "missing day depth collected sold earned spent money levels"},
  };
  for (const Case& c : cases) {
    DayRecord r;
    std::string why;
    EXPECT_EQ(ParseDayLine(c.line, r, why), c.kind) << c.line;
    EXPECT_EQ(why, c.why) << c.line;
  }
}

}  // namespace
}  // namespace tools::progression
