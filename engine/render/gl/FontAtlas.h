#pragma once
// Internal to the renderer: one glyph atlas of DejaVu Sans (Latin-1) rendered with SDL2_ttf at
// start-up, with a white block in a corner so plain rectangles and text share one texture
// (and so one draw call). Text is laid out by FontMetrics (the layout the HUD checks measure)
// in font pixels and scaled to the size asked for.
#include "engine/render/FontMetrics.h"
#include "engine/ui/RichText.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <array>
#include <string>
#include <vector>

namespace engine::render::gl {

struct Glyph {
  glm::vec2 uvMin{0.f}, uvMax{0.f};
  glm::vec2 size{0.f};  // atlas pixels
  bool present = false;
};

// A laid-out glyph quad in atlas pixels, origin at the top-left of the text block, in the colour
// of the run it came from.
struct GlyphQuad {
  glm::vec2 min, max, uvMin, uvMax;
  glm::vec4 colour;
};

class FontAtlas {
 public:
  static constexpr float kBasePx = FontMetrics::kBasePx;
  ~FontAtlas();
  bool Load(const std::string& ttfPath, std::string* error);
  bool loaded() const { return texture_ != 0; }
  GLuint texture() const { return texture_; }
  glm::vec2 whiteUV() const { return white_; }
  float lineHeight() const { return metrics_.lineHeight(); }
  const FontMetrics& metrics() const { return metrics_; }
  // FontMetrics::Layout (no wrap) turned into quads. Returns the block size; UTF-8 outside
  // Latin-1 draws as '?'.
  glm::vec2 Layout(const std::vector<ui::TextRun>& runs, int align, std::vector<GlyphQuad>& out) const;
  // The quads of a layout made from `runs`.
  void Quads(const TextLayout& layout, const std::vector<ui::TextRun>& runs, std::vector<GlyphQuad>& out) const;

 private:
  GLuint texture_ = 0;
  glm::vec2 white_{0.f};
  FontMetrics metrics_;
  std::array<Glyph, 256> glyphs_{};
};

}  // namespace engine::render::gl
