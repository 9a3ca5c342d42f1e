// Colour tags split a text into coloured runs; whatever is not a well-formed colour tag stays in
// the text as typed, and the text as shown reads the same with or without the tags.
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace engine::ui {
// Failures print the runs, not bytes.
void PrintTo(const TextRun& r, std::ostream* os) {
  *os << '"' << r.text << "\" (" << r.colour.r << ',' << r.colour.g << ',' << r.colour.b << ',' << r.colour.a << ')';
}
}  // namespace engine::ui

namespace {

using engine::ui::ParseRichText;
using engine::ui::PlainText;
using engine::ui::TextRun;

// Differs from all the tag colours below, so text that wrongly kept or lost its colour shows up in
// the comparison.
const glm::vec4 kBase{0.8f, 0.8f, 0.8f, 1.f};
const glm::vec4 kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1}, kGrey{0.5f, 0.5f, 0.5f, 1};

// One input with the runs it should split into. The runs also serve as the expected plain text, so
// their joined text must be exactly what is shown.
struct Case {
  const char* name;
  const char* text;
  std::vector<TextRun> runs;
  bool malformed;  // a problem is reported
};

// Neighbouring text of the same colour forms one run, which is why an empty coloured part leaves a
// single "ab". When an opening tag is refused, its closing tag has nothing to close and stays in
// the text too. Other tags such as <b> are ordinary text and no problem is reported for them. In
// the eight-digit form the last pair is alpha: 80 is 128, giving 128 / 255.
const Case kCases[] = {
    {"plain", "Pick up the junk", {{"Pick up the junk", kBase}}, false},
    {"empty", "", {}, false},
    {"one tag", "Pick up the junk<color=yellow> (1/3)</color>", {{"Pick up the junk", kBase}, {" (1/3)", kYellow}}, false},
    {"text after the tag", "a<color=red>b</color>c", {{"a", kBase}, {"b", kRed}, {"c", kBase}}, false},
    {"nested",
     "a<color=red>b<color=blue>c</color>d</color>e",
     {{"a", kBase}, {"b", kRed}, {"c", kBlue}, {"d", kRed}, {"e", kBase}},
     false},
    {"names ignore case", "<COLOR=Grey>x</Color>", {{"x", kGrey}}, false},
    {"gray spelling", "<color=gray>x</color>", {{"x", kGrey}}, false},
    {"quoted name", "<color=\"red\">x</color>", {{"x", kRed}}, false},
    {"hex", "<color=#FF0000>x</color>", {{"x", kRed}}, false},
    {"hex lower case", "<color=#ffff00>x</color>", {{"x", kYellow}}, false},
    {"hex with alpha", "<color=#0000FF80>x</color>", {{"x", {0, 0, 1, 128.f / 255.f}}}, false},
    {"empty coloured part", "a<color=red></color>b", {{"ab", kBase}}, false},
    {"a lone '<' is a character", "3 < 4 <> 5", {{"3 < 4 <> 5", kBase}}, false},
    {"other tags stay", "a<b>c</b>", {{"a<b>c</b>", kBase}}, false},
    {"unknown name kept literally",
     "a<color=pink>b</color>c",
     {{"a<color=pink>b</color>c", kBase}},
     true},
    {"bad hex kept literally", "<color=#12345G>x</color>", {{"<color=#12345G>x</color>", kBase}}, true},
    {"short hex kept literally", "<color=#FFF>x</color>", {{"<color=#FFF>x</color>", kBase}}, true},
    {"no closing '>'", "a<color=red", {{"a<color=red", kBase}}, true},
    {"'<' inside the value", "<color=<color=red>x</color>", {{"<color=", kBase}, {"x", kRed}}, true},
    {"unclosed tag colours to the end", "a<color=red>b", {{"a", kBase}, {"b", kRed}}, true},
    {"stray </color>", "a</color>b", {{"a</color>b", kBase}}, true},
    {"one close too many",
     "<color=red>a</color></color>b",
     {{"a", kRed}, {"</color>b", kBase}},
     true},
    {"utf-8 survives", "\xc3\xa9<color=red>\xc3\xa9</color>", {{"\xc3\xa9", kBase}, {"\xc3\xa9", kRed}}, false},
};

TEST(RichText, SplitsTextsIntoColouredRuns) {
  for (const Case& c : kCases) {
    std::string problem;
    EXPECT_EQ(ParseRichText(c.text, kBase, &problem), c.runs) << c.name;
    // Malformed input still yields its runs. The problem text is an extra report and stays empty
    // for well-formed input.
    EXPECT_EQ(!problem.empty(), c.malformed) << c.name << ": " << problem;
  }
}

TEST(RichText, PlainTextIsWhatTheRunsShow) {
  for (const Case& c : kCases) {
    std::string joined;
    // Joined from the table and not from the parser's result, so PlainText is checked
    // independently of ParseRichText.
    for (const TextRun& r : c.runs) joined += r.text;
    EXPECT_EQ(PlainText(c.text), joined) << c.name;
  }
  EXPECT_EQ(PlainText("Pick up the junk<color=yellow> (1/3)</color>"), "Pick up the junk (1/3)");
}

TEST(RichText, BaseAlphaFadesColouredRuns) {
  const glm::vec4 faded{1, 1, 1, 0.5f};
  // A tag's own alpha is multiplied by the base alpha: yellow has 1 and becomes 0.5, while the hex
  // colour has 128 / 255 and becomes about 0.25. Red, green and blue come from the tag unchanged.
  auto runs = ParseRichText("a<color=yellow>b<color=#FF000080>c</color></color>", faded);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].colour, faded);
  EXPECT_EQ(runs[1].colour, glm::vec4(1, 1, 0, 0.5f));
  EXPECT_FLOAT_EQ(runs[2].colour.a, 0.5f * 128.f / 255.f);
  EXPECT_EQ(glm::vec3(runs[2].colour), glm::vec3(1, 0, 0));
}

TEST(RichText, LongAndHostileTextsNeverLoseCharacters) {
  // Deep nesting, a thousand opens with no close, tags cut at every length: the shown text is
  // always the input minus exactly the tags that were recognised.
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "<color=red>x";
  auto runs = ParseRichText(deep, kBase);
  // All the nested tags name the same colour, so the thousand letters merge into one run.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, std::string(1000, 'x'));
  // A tag counts only once it is whole; until then its characters show.
  const std::string open = "<color=#00FF00>", close = "</color>", tagged = "a" + open + "b" + close;
  // Covers each length from the empty text to the whole one. Cut after 15 characters the opening
  // tag lacks its '>' and shows in full, while at 16 it is complete and just "a" is left.
  for (size_t n = 0; n <= tagged.size(); ++n) {
    std::string cut = tagged.substr(0, n), expected = cut;
    // The expected text loses a tag only if the cut still holds all of it. The closing tag comes
    // last, so whenever it is whole its opening tag is too, and it never counts as a stray one.
    if (size_t at = expected.find(open); at != std::string::npos) expected.erase(at, open.size());
    if (size_t at = expected.find(close); at != std::string::npos) expected.erase(at, close.size());
    EXPECT_EQ(PlainText(cut), expected) << "cut at " << n;
  }
}

}  // namespace
