#pragma once
// Colour tags inside texts: "Pick up the junk<color=yellow> (1/3)</color>". A text splits into
// runs, each drawn in one colour. `<color=NAME>` takes white, black, red, green, blue, yellow,
// cyan, magenta, orange, grey or gray; `<color=#RRGGBB>` and `<color=#RRGGBBAA>` take hex.
// Tags nest and `</color>` returns to the colour outside. Anything else that looks like a tag
// (an unknown name, a missing '>', a `</color>` with nothing open) stays in the text as typed,
// so a writer's mistake shows on screen instead of swallowing words.
//
// A tag sets red, green and blue; the base colour's alpha still multiplies every run, so a text
// that fades out fades its coloured parts with it.
#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

struct TextRun {
  std::string text;
  glm::vec4 colour{1.f};
  bool operator==(const TextRun&) const = default;
};

// Runs in reading order; neighbouring runs of one colour are merged and empty runs dropped, so
// an empty text gives no runs. When `problem` is given it receives a short description of the
// first malformed colour tag (or stays empty), for callers that want to log bad texts once.
std::vector<TextRun> ParseRichText(std::string_view text, glm::vec4 baseColour, std::string* problem = nullptr);

// The text as shown: the recognised tags removed, everything else kept.
std::string PlainText(std::string_view text);

}  // namespace engine::ui
