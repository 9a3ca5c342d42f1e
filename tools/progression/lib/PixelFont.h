#pragma once
// A 5x7 bitmap font for printable ASCII (g, j, p, q, y and the commas reach two rows below the
// baseline), drawn at a whole-number scale: the chart's labels, with no font file to find at
// run time. A character outside ASCII 32..126 is drawn as '?'.
#include "tools/progression/lib/Raster.h"

#include <string_view>

namespace tools::progression {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;  // capitals and digits, top to baseline
inline constexpr int kGlyphRows = 9;    // with the descenders

// Pixels from one character's left edge to the next one's, and from the top of a line of text
// to its baseline (what centring on a tick uses).
inline constexpr int Advance(int scale) { return (kGlyphWidth + 1) * scale; }
inline constexpr int LineHeight(int scale) { return kGlyphHeight * scale; }
int TextWidth(std::string_view text, int scale);

// Draws `text` with its top-left corner at (x, y).
void DrawText(Raster& r, int x, int y, std::string_view text, Rgb c, int scale);

}  // namespace tools::progression
