#pragma once
// Internal to the renderer: one glyph atlas of DejaVu Sans (Latin-1) rendered with SDL2_ttf at
// start-up, with a white block in a corner so plain rectangles and text share one texture
// (and so one draw call). Text is laid out in atlas pixels and scaled to the size asked for.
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
  float advance = 0;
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
  static constexpr float kBasePx = 48.f;
  ~FontAtlas();
  bool Load(const std::string& ttfPath, std::string* error);
  bool loaded() const { return texture_ != 0; }
  GLuint texture() const { return texture_; }
  glm::vec2 whiteUV() const { return white_; }
  float lineHeight() const { return lineSkip_; }
  // Lines split at '\n', each aligned (-1 left, 0 centre, 1 right) within the widest line.
  // Runs follow one another on a line, so only their characters take room, never the tags
  // they were parsed from. Returns the block size; UTF-8 outside Latin-1 draws as '?'.
  glm::vec2 Layout(const std::vector<ui::TextRun>& runs, int align, std::vector<GlyphQuad>& out) const;

 private:
  GLuint texture_ = 0;
  glm::vec2 white_{0.f};
  float lineSkip_ = 0;
  std::array<Glyph, 256> glyphs_{};
};

}  // namespace engine::render::gl
