/*
 * Rasterises the glyphs once into a CPU image, uploads it as a single texture, and later turns
 * laid-out text into quads that point into it. Load fills metrics_ and the glyph table and must
 * succeed, with a GL context current, before Layout or Quads give anything to draw. Positions come
 * from FontMetrics and pictures from glyphs_, both read from the same font file at the same base
 * size.
 */
#include "engine/render/gl/FontAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace engine::render::gl {

FontAtlas::~FontAtlas() {
  // An atlas that never loaded makes no GL call here; a loaded one needs its context current.
  if (texture_) glDeleteTextures(1, &texture_);
}

bool FontAtlas::Load(const std::string& path, std::string* error) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (error) *error = std::string("TTF_Init: ") + TTF_GetError();
    return false;
  }
  if (!metrics_.Load(path, error)) return false;
  TTF_Font* font = TTF_OpenFont(path.c_str(), static_cast<int>(kBasePx));
  if (!font) {
    if (error) *error = "font " + path + ": " + TTF_GetError();
    return false;
  }
  const int W = 1024, H = 1024, pad = 2;
  std::vector<uint8_t> px(static_cast<size_t>(W) * H * 4, 0);
  // White block (8x8) at the origin; its centre is the "plain colour" uv.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) std::fill_n(&px[(static_cast<size_t>(y) * W + x) * 4], 4, uint8_t(255));
  white_ = {4.f / W, 4.f / H};
  // The pen starts to the right of the white block. Glyphs fill rows from left to right, and the
  // padding keeps filtering from picking up a neighbour.
  int penX = 8 + pad, penY = 0, rowH = 0;
  SDL_Color white{255, 255, 255, 255};
  for (uint32_t cp = 32; cp < 256; ++cp) {
    // 127 to 159 are control codes with nothing to draw; their entries stay not present.
    if (cp >= 127 && cp < 160) continue;
    int minx, maxx, miny, maxy, adv;
    if (TTF_GlyphMetrics(font, static_cast<Uint16>(cp), &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
    SDL_Surface* s = TTF_RenderGlyph_Blended(font, static_cast<Uint16>(cp), white);
    if (!s) continue;
    // RGBA32 names a byte order, not a packed integer, so alpha is byte 3 on any machine.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) continue;
    // With the pen at 1000, a glyph 30 wide would need 1032 of the 1024 columns, so it starts a
    // new row below the tallest glyph of this one.
    if (penX + rgba->w + pad > W) {
      penX = pad;
      penY += rowH + pad;
      rowH = 0;
    }
    // When the atlas is full the remaining glyphs stay not present and Load still succeeds.
    if (penY + rgba->h > H) {
      SDL_FreeSurface(rgba);
      break;
    }
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
      // Rows are stepped by pitch because a surface may pad them beyond w * 4 bytes.
      const auto* src = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
      for (int x = 0; x < rgba->w; ++x) {
        uint8_t* d = &px[(static_cast<size_t>(penY + y) * W + penX + x) * 4];
        // Only the alpha carries the shape; the colour is white so that the vertex colour alone
        // decides the tint.
        d[0] = d[1] = d[2] = 255;
        d[3] = src[x * 4 + 3];
      }
    }
    SDL_UnlockSurface(rgba);
    Glyph& g = glyphs_[cp];
    g.present = true;
    g.size = {static_cast<float>(rgba->w), static_cast<float>(rgba->h)};
    g.uvMin = {static_cast<float>(penX) / W, static_cast<float>(penY) / H};
    g.uvMax = {static_cast<float>(penX + rgba->w) / W, static_cast<float>(penY + rgba->h) / H};
    penX += rgba->w + pad;
    rowH = std::max(rowH, rgba->h);
    SDL_FreeSurface(rgba);
  }
  TTF_CloseFont(font);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // At level 2 the 8x8 block is still 2x2 texels, so a sample at its centre blends white with
  // white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);  // the white block stays white
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

glm::vec2 FontAtlas::Layout(const std::vector<ui::TextRun>& runs, int align, std::vector<GlyphQuad>& out) const {
  TextLayout layout = metrics_.Layout(runs, align);
  Quads(layout, runs, out);
  return layout.size;
}

void FontAtlas::Quads(const TextLayout& layout, const std::vector<ui::TextRun>& runs, std::vector<GlyphQuad>& out) const {
  for (const PlacedChar& c : layout.chars) {
    const Glyph& g = glyphs_[c.cp < 256 ? c.cp : '?'];
    // A missing glyph is skipped, but the positions of the others were already fixed by the
    // layout. Quads are appended; out is not cleared.
    if (!g.present || c.run >= runs.size()) continue;
    out.push_back({c.pen, c.pen + g.size, g.uvMin, g.uvMax, runs[c.run].colour});
  }
}

}  // namespace engine::render::gl
