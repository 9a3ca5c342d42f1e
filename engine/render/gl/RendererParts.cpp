#include "engine/render/gl/RendererParts.h"

#include "engine/core/Log.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Ui.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine::render::gl {

Frustum::Frustum(const glm::mat4& m) {
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  planes_[0] = row(3) + row(0);
  planes_[1] = row(3) - row(0);
  planes_[2] = row(3) + row(1);
  planes_[3] = row(3) - row(1);
  planes_[4] = row(3) + row(2);
  planes_[5] = row(3) - row(2);
  for (auto& p : planes_) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
}

bool Frustum::SphereVisible(glm::vec3 c, float r) const {
  for (const auto& p : planes_)
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  return true;
}

std::vector<ui::TextRun> TextRuns(const std::string& text, glm::vec4 colour) {
  std::string problem;
  std::vector<ui::TextRun> runs = ui::ParseRichText(text, colour, &problem);
  if (!problem.empty()) {
    // Bounded, so a text that changes every frame (a timer) cannot grow it without end.
    static std::unordered_set<std::string> told;
    constexpr size_t kMaxTold = 256;
    if (told.size() < kMaxTold && told.insert(text).second)
      log::Warn("render: colour tags of text \"{}\": {}", text, problem);
  }
  return runs;
}

namespace {

void AddImage(HudBuilder& b, const ui::Image& img, const ui::Rect& r) {
  glm::vec4 col = img.color;
  if (auto* sel = img.gameObject()->GetComponent<ui::Selectable>(); sel && sel->targetGraphic == &img) col *= sel->TintColor();
  if (col.a <= 0.f) return;
  GLuint tex = img.texture.empty() ? (b.font.loaded() ? b.font.texture() : b.whiteTex) : b.texture(img.texture);
  const bool plain = img.texture.empty();
  const glm::vec2 wuv = b.font.loaded() ? b.font.whiteUV() : glm::vec2(0.5f);
  auto uvAt = [&](glm::vec2 p) {
    if (plain) return wuv;
    glm::vec2 s = r.size();
    return glm::vec2(s.x > 0 ? (p.x - r.min.x) / s.x : 0.f, s.y > 0 ? (p.y - r.min.y) / s.y : 0.f);
  };
  auto V = [&](glm::vec2 p) { return BatchVertex{glm::vec3(p, 0.f), uvAt(p), col}; };
  float fill = std::clamp(img.fillAmount, 0.f, 1.f);
  if (img.fillMethod == ui::FillMethod::None) fill = 1.f;
  if (fill <= 0.f) return;
  if (img.fillMethod == ui::FillMethod::Radial360 && fill < 1.f) {
    // Clockwise from the top: a fan from the centre to points on the rectangle's edge.
    glm::vec2 c = r.center(), half = r.size() * 0.5f;
    auto edge = [&](float a) {
      glm::vec2 d(std::sin(a), -std::cos(a));
      float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f;
      float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f;
      return c + d * std::min(tx, ty);
    };
    const float end = fill * glm::two_pi<float>();
    std::vector<float> angles{0.f};
    const float cornerA[4] = {std::atan2(half.x, half.y), glm::pi<float>() - std::atan2(half.x, half.y),
                              glm::pi<float>() + std::atan2(half.x, half.y), glm::two_pi<float>() - std::atan2(half.x, half.y)};
    for (float a : cornerA)
      if (a < end) angles.push_back(a);
    angles.push_back(end);
    for (size_t i = 0; i + 1 < angles.size(); ++i) b.batch.Triangle(tex, V(c), V(edge(angles[i])), V(edge(angles[i + 1])));
    return;
  }
  glm::vec2 lo = r.min, hi = r.max;
  if (img.fillMethod == ui::FillMethod::Horizontal) hi.x = lo.x + (hi.x - lo.x) * fill;
  b.batch.Quad(tex, V(lo), V({hi.x, lo.y}), V(hi), V({lo.x, hi.y}));
}

void AddText(HudBuilder& b, const ui::Text& t, const ui::Rect& r) {
  if (!b.font.loaded() || t.text.empty() || t.color.a <= 0.f) return;
  std::vector<GlyphQuad> quads;
  int align = t.align == ui::Align::Left ? -1 : (t.align == ui::Align::Center ? 0 : 1);
  glm::vec2 block = b.font.Layout(TextRuns(t.text, t.color), align, quads);
  float k = t.fontSize / FontAtlas::kBasePx;
  glm::vec2 size = block * k;
  float x = align < 0 ? r.min.x : (align == 0 ? r.center().x - size.x * 0.5f : r.max.x - size.x);
  glm::vec2 o(x, r.center().y - size.y * 0.5f);
  GLuint tex = b.font.texture();
  for (const auto& q : quads) {
    glm::vec2 lo = o + q.min * k, hi = o + q.max * k;
    if (q.colour.a <= 0.f) continue;
    b.batch.Quad(tex, {glm::vec3(lo, 0), q.uvMin, q.colour}, {glm::vec3(hi.x, lo.y, 0), {q.uvMax.x, q.uvMin.y}, q.colour},
                 {glm::vec3(hi, 0), q.uvMax, q.colour}, {glm::vec3(lo.x, hi.y, 0), {q.uvMin.x, q.uvMax.y}, q.colour});
  }
}

}  // namespace

void HudBuilder::AddTree(GameObject& o) {
  if (!o.activeInHierarchy()) return;
  ui::Rect rect;
  bool haveRect = false;
  auto rectOf = [&]() -> const ui::Rect& {
    if (!haveRect) {
      if (auto* rw = o.GetComponent<ui::RectWidget>()) rect = rw->ScreenRect();
      else if (auto* c = ui::CanvasOf(o)) rect.max = c->screenSize;
      haveRect = true;
    }
    return rect;
  };
  for (auto& c : o.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* img = dynamic_cast<ui::Image*>(c.get())) AddImage(*this, *img, rectOf());
    else if (auto* txt = dynamic_cast<ui::Text*>(c.get())) AddText(*this, *txt, rectOf());
  }
  for (Transform* ch : o.transform().children()) AddTree(*ch->gameObject());
}

}  // namespace engine::render::gl
