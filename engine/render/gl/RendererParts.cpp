/*
 * Holds the CPU side of drawing: a frustum test for culling, rich text split into coloured runs,
 * and the walk that turns a UI tree into triangles. HudBuilder::AddTree visits an object before
 * its children and hands images and texts to AddImage and AddText, which append to the shared
 * batch. Append order is paint order, so later elements cover earlier ones. Rectangles stay
 * unturned in y-down screen space until At applies the accumulated turn to each vertex.
 */
#include "engine/render/gl/RendererParts.h"

#include "engine/core/Log.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Ui.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine::render::gl {

// Each plane is a sum or difference of matrix rows: a point is inside the left side when x >= -w,
// which is row 3 + row 0 >= 0. All planes face inwards, and dividing by the normal's length makes
// the result a true distance that can be compared with a radius.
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

// With radius 1, a centre 2 outside a plane is culled and one 0.5 outside is kept. A sphere near a
// corner may pass without being in view, which costs a draw but never drops a visible mesh.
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
    // Each faulty text is reported once; after 256 different ones no more are reported. The size
    // check comes first so that nothing is inserted past the limit.
    if (told.size() < kMaxTold && told.insert(text).second)
      log::Warn("render: colour tags of text \"{}\": {}", text, problem);
  }
  return runs;
}

namespace {

glm::vec3 At(const glm::mat3& turn, glm::vec2 p) { return glm::vec3(glm::vec2(turn * glm::vec3(p, 1.f)), 0.f); }

// The element's own z turn in degrees, counter-clockwise on screen as in a y-up view.
float TurnDegrees(const Transform& t) {
  // Measures where the local x axis points in the XY plane, so the angle lies between -180 and
  // 180.
  glm::vec3 x = t.localRotation() * glm::vec3(1.f, 0.f, 0.f);
  return glm::degrees(std::atan2(x.y, x.x));
}

// A rotation about `c` in y-down screen space that looks counter-clockwise for positive degrees.
glm::mat3 TurnAbout(glm::vec2 c, float degrees) {
  float a = glm::radians(degrees), cs = std::cos(a), sn = std::sin(a);
  glm::mat3 toOrigin(1.f), back(1.f), rot(1.f);
  toOrigin[2] = glm::vec3(-c, 1.f);
  back[2] = glm::vec3(c, 1.f);
  // At 90 degrees a point one to the right of the centre goes to (0, -1), which is up on a y-down
  // screen.
  rot[0] = glm::vec3(cs, -sn, 0.f);  // columns: x' = cs*x + sn*y, y' = -sn*x + cs*y
  rot[1] = glm::vec3(sn, cs, 0.f);
  return back * rot * toOrigin;
}

void AddImage(HudBuilder& b, const ui::Image& img, const ui::Rect& r, const glm::mat3& turn) {
  glm::vec4 col = img.color;
  // The tint applies only to the image its Selectable names as target, not to other images on the
  // object.
  if (auto* sel = img.gameObject()->GetComponent<ui::Selectable>(); sel && sel->targetGraphic == &img) col *= sel->TintColor();
  if (col.a <= 0.f) return;
  // An untextured image samples the atlas's white block, so it shares a run, and a draw call, with
  // neighbouring text; without a font it falls back to the plain white texture.
  GLuint tex = img.texture.empty() ? (b.font.loaded() ? b.font.texture() : b.whiteTex) : b.texture(img.texture);
  const bool plain = img.texture.empty();
  const glm::vec2 wuv = b.font.loaded() ? b.font.whiteUV() : glm::vec2(0.5f);
  auto uvAt = [&](glm::vec2 p) {
    if (plain) return wuv;
    glm::vec2 s = r.size();
    // The uv is measured against the full rectangle, so a partial fill crops the picture instead
    // of squeezing it. A side of zero length gives 0 and avoids a division by zero.
    return glm::vec2(s.x > 0 ? (p.x - r.min.x) / s.x : 0.f, s.y > 0 ? (p.y - r.min.y) / s.y : 0.f);
  };
  auto V = [&](glm::vec2 p) { return BatchVertex{At(turn, p), uvAt(p), col}; };
  float fill = std::clamp(img.fillAmount, 0.f, 1.f);
  if (img.fillMethod == ui::FillMethod::None) fill = 1.f;
  if (fill <= 0.f) return;
  if (img.fillMethod == ui::FillMethod::Radial360 && fill < 1.f) {
    // Clockwise from the top: a fan from the centre to points on the rectangle's edge.
    glm::vec2 c = r.center(), half = r.size() * 0.5f;
    // Casts a ray from the centre at angle a, clockwise from up, and stops at the nearer side. The
    // 1e-6 test handles rays parallel to a side, where the division would blow up.
    auto edge = [&](float a) {
      glm::vec2 d(std::sin(a), -std::cos(a));
      float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f;
      float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f;
      return c + d * std::min(tx, ty);
    };
    const float end = fill * glm::two_pi<float>();
    std::vector<float> angles{0.f};
    // The corner angles in ascending order, from top right clockwise. Without them the fan would
    // cut straight across the corners: a square at fill 0.5 uses 0, 45, 135 and 180 degrees, so
    // three triangles.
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

void AddText(HudBuilder& b, const ui::Text& t, const ui::Rect& r, const glm::mat3& turn) {
  if (!b.font.loaded() || t.text.empty() || t.color.a <= 0.f) return;
  std::vector<ui::TextRun> runs = TextRuns(t.text, t.color);
  DrawnText d = LayoutHudText(b.font.metrics(), t, runs, r);
  std::vector<GlyphQuad> quads;
  b.font.Quads(d.layout, runs, quads);
  const float k = d.scale;
  const glm::vec2 o = d.rect.min;
  GLuint tex = b.font.texture();
  auto glyph = [&](const GlyphQuad& q, glm::vec2 shift, glm::vec4 colour) {
    // Quads are in font pixels from the block's top left; k scales them to the drawn size and o
    // places the block on screen.
    glm::vec2 lo = o + q.min * k + shift, hi = o + q.max * k + shift;
    b.batch.Quad(tex, {At(turn, lo), q.uvMin, colour}, {At(turn, {hi.x, lo.y}), {q.uvMax.x, q.uvMin.y}, colour},
                 {At(turn, hi), q.uvMax, colour}, {At(turn, {lo.x, hi.y}), {q.uvMin.x, q.uvMax.y}, colour});
  };
  // The outline: each glyph stamped around itself first, so the text stands out on any ground.
  const float w = t.outlineWidth * ui::UiScale(*t.gameObject());
  if (w > 0.f && t.outlineColor.a > 0.f) {
    glm::vec4 oc = t.outlineColor;
    // The outline fades along with the text's own alpha.
    oc.a *= t.color.a;
    // Eight copies, 45 degrees apart at distance w. All outlines are added before any fill, so one
    // letter's outline never covers its neighbour's face.
    for (int i = 0; i < 8; ++i) {
      float a = glm::quarter_pi<float>() * static_cast<float>(i);
      glm::vec2 shift(std::cos(a) * w, std::sin(a) * w);
      for (const auto& q : quads)
        if (q.colour.a > 0.f) glyph(q, shift, oc);
    }
  }
  for (const auto& q : quads)
    if (q.colour.a > 0.f) glyph(q, glm::vec2(0.f), q.colour);
}

}  // namespace

void HudBuilder::AddTree(GameObject& o, const glm::mat3& parentTurn) {
  // An inactive object ends the walk for its whole subtree.
  if (!o.activeInHierarchy()) return;
  ui::Rect rect;
  if (auto* rw = o.GetComponent<ui::RectWidget>()) rect = rw->ScreenRect();
  else if (auto* c = ui::CanvasOf(o)) rect.max = c->screenSize;
  glm::mat3 turn = parentTurn;
  // The object's own turn is applied first, about its unturned centre, and then its parents'
  // turns, so children swing with the parent. Angles below a thousandth of a degree are treated as
  // none.
  if (float deg = TurnDegrees(o.transform()); std::abs(deg) > 1e-3f) turn = parentTurn * TurnAbout(rect.center(), deg);
  for (auto& c : o.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* img = dynamic_cast<ui::Image*>(c.get())) AddImage(*this, *img, rect, turn);
    else if (auto* txt = dynamic_cast<ui::Text*>(c.get())) AddText(*this, *txt, rect, turn);
  }
  for (Transform* ch : o.transform().children()) AddTree(*ch->gameObject(), turn);
}

}  // namespace engine::render::gl
