/*
 * Turns a HUD text's colour runs into placed characters and a screen rectangle. LayoutHudText
 * derives the scale and wrap width, Layout breaks the decoded characters into lines in font
 * pixels, and the finished block is then scaled to screen pixels. Layout reads the advances and
 * line height that Load stores, so Load has to succeed first; HudFontMetrics runs it once for the
 * process.
 */
#include "engine/render/FontMetrics.h"

#include "engine/core/Log.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <limits>

namespace engine::render {

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = '?';
    int len = 1;
    // Bytes C3 A9 give (3 << 6) | 0x29 = 0xE9. Three- and four-byte sequences keep '?' and set
    // only the length, so a whole sequence becomes one '?' and not several.
    if (c < 0x80) cp = c;
    else if ((c >> 5) == 6 && i + 1 < s.size()) cp = ((c & 0x1f) << 6) | (s[i + 1] & 0x3f), len = 2;
    else if ((c >> 4) == 14) len = 3;
    else if ((c >> 3) == 30) len = 4;
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

bool FontMetrics::Load(const std::string& path, std::string* error) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (error) *error = std::string("TTF_Init: ") + TTF_GetError();
    return false;
  }
  TTF_Font* font = TTF_OpenFont(path.c_str(), static_cast<int>(kBasePx));
  if (!font) {
    if (error) *error = "font " + path + ": " + TTF_GetError();
    return false;
  }
  for (uint32_t cp = 32; cp < 256; ++cp) {
    // Leaves DEL and the control codes up to 159 absent, so Has() rejects them and Layout shows
    // '?' instead.
    if (cp >= 127 && cp < 160) continue;
    int minx, maxx, miny, maxy, adv;
    if (TTF_GlyphMetrics(font, static_cast<Uint16>(cp), &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
    present_[cp] = true;
    advance_[cp] = static_cast<float>(adv);
  }
  // Set only after the font has opened, because loaded() tests this value: a first Load that fails
  // leaves the object unloaded.
  lineSkip_ = static_cast<float>(TTF_FontLineSkip(font));
  TTF_CloseFont(font);
  return true;
}

TextLayout FontMetrics::Layout(const std::vector<ui::TextRun>& runs, int align, float maxWidth) const {
  struct C {
    uint32_t cp;
    size_t run;
  };
  std::vector<C> cs;
  for (size_t r = 0; r < runs.size(); ++r)
    for (uint32_t cp : DecodeUtf8(runs[r].text)) {
      if (cp != '\n' && !Has(cp)) cp = '?';
      // cp is already '?' here if it was missing, so this drops a character only when the font has
      // no '?' either.
      if (cp != '\n' && !Has(cp)) continue;
      cs.push_back({cp, r});
    }
  // Lines as [first, last) ranges of cs.
  std::vector<std::pair<size_t, size_t>> lines;
  const bool wrap = maxWidth > 0.f;
  constexpr size_t kNone = std::numeric_limits<size_t>::max();
  size_t first = 0, lastSpace = kNone;
  float width = 0;
  for (size_t i = 0; i < cs.size(); ++i) {
    if (cs[i].cp == '\n') {
      lines.push_back({first, i});
      first = i + 1, width = 0, lastSpace = kNone;
      continue;
    }
    // With maxWidth 100 and advances of 20, "ab cde" reaches 120 at 'e': the line ends before the
    // space and "cd" restarts the width at 40. The small tolerance keeps rounding from wrapping a
    // line that fits exactly.
    if (wrap && cs[i].cp != ' ' && lastSpace != kNone && width + Advance(cs[i].cp) > maxWidth + 1e-3f) {
      lines.push_back({first, lastSpace});
      first = lastSpace + 1, lastSpace = kNone, width = 0;
      for (size_t j = first; j < i; ++j) width += Advance(cs[j].cp);
    }
    if (cs[i].cp == ' ') lastSpace = i;
    width += Advance(cs[i].cp);
  }
  lines.push_back({first, cs.size()});

  auto lineWidth = [&](std::pair<size_t, size_t> l) {
    size_t end = l.second;
    while (end > l.first && cs[end - 1].cp == ' ') --end;  // trailing spaces take no room
    float w = 0;
    for (size_t j = l.first; j < end; ++j) w += Advance(cs[j].cp);
    return w;
  };
  TextLayout out;
  float widest = 0;
  for (auto l : lines) widest = std::max(widest, lineWidth(l));
  float penY = 0;
  for (auto l : lines) {
    float w = lineWidth(l);
    // With a widest line of 200 and this one 120, penX starts at 0, 40 or 80.
    float penX = align < 0 ? 0.f : (align == 0 ? (widest - w) * 0.5f : widest - w);
    for (size_t j = l.first; j < l.second; ++j) {
      if (cs[j].cp != ' ') out.chars.push_back({cs[j].cp, cs[j].run, {penX, penY}});
      penX += Advance(cs[j].cp);
    }
    penY += lineSkip_;
  }
  out.size = {widest, penY};
  return out;
}

const FontMetrics& HudFontMetrics() {
  static const FontMetrics font = [] {
    FontMetrics f;
    std::string error;
    if (!f.Load(kHudFontPath, &error)) log::Error("render: no HUD font metrics ({}); texts measure as empty", error);
    return f;
  }();
  return font;
}

DrawnText LayoutHudText(const FontMetrics& font, const ui::Text& t, const std::vector<ui::TextRun>& runs,
                        const ui::Rect& r) {
  DrawnText d;
  if (!font.loaded() || t.text.empty()) {
    d.rect = {r.center(), r.center()};
    return d;
  }
  int align = t.align == ui::Align::Left ? -1 : (t.align == ui::Align::Center ? 0 : 1);
  d.scale = t.fontSize * ui::UiScale(*t.gameObject()) / FontMetrics::kBasePx;
  // Layout works in font pixels, so the width is divided by the scale: 300 screen pixels at scale
  // 0.5 allow 600.
  float maxWidth = t.wrap && d.scale > 0 ? r.size().x / d.scale : 0.f;
  d.layout = font.Layout(runs, align, maxWidth);
  glm::vec2 size = d.layout.size * d.scale;
  float x = align < 0 ? r.min.x : (align == 0 ? r.center().x - size.x * 0.5f : r.max.x - size.x);
  d.rect.min = {x, r.center().y - size.y * 0.5f};
  d.rect.max = d.rect.min + size;
  return d;
}

}  // namespace engine::render
