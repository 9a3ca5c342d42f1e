#pragma once
// The HUD font's metrics and the one text layout both the renderer and the layout checks use:
// line breaks ('\n', and word wrap for texts that may wrap), line widths and alignment, in
// pixels of the font at kBasePx. The renderer's glyph atlas draws exactly these positions and
// DrawnTextRect gives the screen rectangle a HUD text covers, so a test that measures a text
// and the picture agree. Pure CPU work on SDL2_ttf's glyph metrics (no GL, no display).
#include "engine/ui/RichText.h"
#include "engine/ui/Ui.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

inline constexpr const char* kHudFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A character placed by FontMetrics::Layout: pen position of its box's top-left, in font
// pixels from the block's top-left; `run` indexes the runs it was laid out from.
struct PlacedChar {
  uint32_t cp;
  size_t run;
  glm::vec2 pen;
};

struct TextLayout {
  std::vector<PlacedChar> chars;  // spaces and line breaks left out
  glm::vec2 size{0.f};            // widest line by the number of lines times the line height
};

class FontMetrics {
 public:
  static constexpr float kBasePx = 48.f;
  // Latin-1 only: other code points draw as '?'.
  bool Load(const std::string& ttfPath, std::string* error);
  bool loaded() const { return lineSkip_ > 0; }
  float lineHeight() const { return lineSkip_; }
  bool Has(uint32_t cp) const { return cp < 256 && present_[cp]; }
  float Advance(uint32_t cp) const { return Has(cp) ? advance_[cp] : 0.f; }
  // Lines split at '\n' and, with maxWidth > 0, before a word that would pass it (a word wider
  // than it stands alone); each line aligned (-1 left, 0 centre, 1 right) within the widest.
  // Runs follow one another on a line, so only their characters take room.
  TextLayout Layout(const std::vector<ui::TextRun>& runs, int align, float maxWidth = 0.f) const;

 private:
  float lineSkip_ = 0;
  std::array<float, 256> advance_{};
  std::array<bool, 256> present_{};
};

// The process's HUD font, loaded on first use from kHudFontPath; a missing font is one error
// line and an unloaded FontMetrics (texts then measure as empty).
const FontMetrics& HudFontMetrics();

// Where a HUD text draws, in screen pixels: the laid-out block (wrapped to `rect`'s width if
// the text wraps) at the text's font size times its canvas scale, aligned in `rect` and
// centred on it vertically. `scale` is the font's pixels per font-metric pixel.
struct DrawnText {
  TextLayout layout;
  ui::Rect rect;
  float scale = 1.f;
};
// `runs` are the text's colour runs (ui::ParseRichText of text.text).
DrawnText LayoutHudText(const FontMetrics& font, const ui::Text& text, const std::vector<ui::TextRun>& runs,
                        const ui::Rect& rect);
inline ui::Rect DrawnTextRect(const ui::Text& text, const ui::Rect& rect) {
  return LayoutHudText(HudFontMetrics(), text, ui::ParseRichText(text.text, text.color), rect).rect;
}

// UTF-8 to code points; a malformed or non-Latin-1 sequence gives '?'.
std::vector<uint32_t> DecodeUtf8(const std::string& s);

}  // namespace engine::render
