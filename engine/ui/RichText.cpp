/*
 * Splits a text into coloured runs in one pass from '<' to '<'. A recognised tag first closes the
 * run before it, then changes the current colour; a stack of outer colours lets a closing tag
 * restore the one before. Rejected tags are stepped over by one character and so stay in the
 * pending text. Plain text is got by the same parse, so it agrees with what the runs hold.
 */
#include "engine/ui/RichText.h"

#include <array>
#include <optional>
#include <utility>

namespace engine::ui {
namespace {

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";
// Longer than any name or hex value, quotes included; a '>' further away is not this tag's end.
constexpr size_t kMaxValue = 12;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Needs `at` no greater than the size of `s`, since the subtraction is unsigned and would wrap.
bool StartsAt(std::string_view s, size_t at, std::string_view word) {
  return s.size() - at >= word.size() && EqualsNoCase(s.substr(at, word.size()), word);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<glm::vec4> ParseHex(std::string_view digits) {
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  glm::vec4 c{1.f};
  // Each pair of digits fills one channel: "80" is 8 * 16 + 0 = 128, giving about 0.502. Six
  // digits leave alpha at the 1 it started with.
  for (size_t i = 0; i < digits.size(); i += 2) {
    int hi = HexDigit(digits[i]), lo = HexDigit(digits[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    c[static_cast<int>(i / 2)] = static_cast<float>(hi * 16 + lo) / 255.f;
  }
  return c;
}

std::optional<glm::vec4> ParseColourValue(std::string_view v) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (!v.empty() && v.front() == '#') return ParseHex(v.substr(1));
  static const std::array<std::pair<std::string_view, glm::vec4>, 11> kNames{{
      {"white", {1.f, 1.f, 1.f, 1.f}},
      {"black", {0.f, 0.f, 0.f, 1.f}},
      {"red", {1.f, 0.f, 0.f, 1.f}},
      {"green", {0.f, 1.f, 0.f, 1.f}},
      {"blue", {0.f, 0.f, 1.f, 1.f}},
      {"yellow", {1.f, 1.f, 0.f, 1.f}},
      {"cyan", {0.f, 1.f, 1.f, 1.f}},
      {"magenta", {1.f, 0.f, 1.f, 1.f}},
      {"orange", {1.f, 0.647f, 0.f, 1.f}},
      {"grey", {0.5f, 0.5f, 0.5f, 1.f}},
      {"gray", {0.5f, 0.5f, 0.5f, 1.f}},
  }};
  for (const auto& [name, colour] : kNames)
    if (EqualsNoCase(v, name)) return colour;
  return std::nullopt;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, glm::vec4 base, std::string* problem) {
  std::vector<TextRun> runs;
  if (text.empty()) return runs;
  // Most texts carry no tags at all; they are drawn every frame, so skip the scan.
  if (text.find('<') == std::string_view::npos) {
    runs.push_back({std::string(text), base});
    return runs;
  }
  auto report = [&](std::string what) {
    // Only the first problem is kept, and a string the caller passes in non-empty is left as it
    // is.
    if (problem && problem->empty()) *problem = std::move(what);
  };
  std::vector<glm::vec4> outer;
  glm::vec4 current = base;
  size_t literalFrom = 0;  // start of the text not yet put in a run
  auto flush = [&](size_t upTo) {
    if (upTo > literalFrom) {
      std::string_view part = text.substr(literalFrom, upTo - literalFrom);
      if (!runs.empty() && runs.back().colour == current) runs.back().text += part;
      else runs.push_back({std::string(part), current});
    }
  };
  size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    if (StartsAt(text, i, kClose)) {
      if (outer.empty()) {
        report("'</color>' with no open colour");
        // `literalFrom` stays put, so the stray tag's characters go out with the text around them.
        ++i;
        continue;
      }
      flush(i);
      current = outer.back();
      outer.pop_back();
      i += kClose.size();
      literalFrom = i;
      continue;
    }
    if (StartsAt(text, i, kOpen)) {
      size_t valueAt = i + kOpen.size();
      // Stopping at '<' too keeps a broken tag from swallowing the next one: in
      // "<color=re<color=red>x" the first tag stays as text and the second still colours the x.
      size_t end = text.find_first_of("<>", valueAt);
      if (end == std::string_view::npos || text[end] != '>' || end - valueAt > kMaxValue) {
        report("'<color=' without its closing '>'");
        ++i;
        continue;
      }
      std::string_view value = text.substr(valueAt, end - valueAt);
      std::optional<glm::vec4> colour = ParseColourValue(value);
      if (!colour) {
        report("unknown colour '" + std::string(value) + "'");
        ++i;
        continue;
      }
      // Must come before `current` changes, because flush paints the pending text in `current`.
      flush(i);
      outer.push_back(current);
      // Alpha is multiplied by the base's, not the enclosing tag's, so nesting does not fade a
      // text twice: with a base alpha of 0.5, a tag ending in 80 gives about 0.25 at any depth.
      current = {colour->r, colour->g, colour->b, colour->a * base.a};
      i = end + 1;
      literalFrom = i;
      continue;
    }
    ++i;  // a '<' that starts no colour tag is just a character
  }
  flush(text.size());
  // An unclosed colour still holds to the end of the text; it is reported, not undone.
  if (!outer.empty()) report("'<color>' never closed");
  return runs;
}

std::string PlainText(std::string_view text) {
  std::string out;
  for (const TextRun& r : ParseRichText(text, glm::vec4(1.f))) out += r.text;
  return out;
}

}  // namespace engine::ui
