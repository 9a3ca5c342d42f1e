#pragma once
// The few UI pieces the banner and the native overlay are made of: a fixed box, a label, the
// "Ad" mark, and a house creative's colour and picture as our UI draws them.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "services/ads/HouseCreative.h"

#include <string>

namespace services::widgets {

inline engine::GameObject* Box(engine::Scene& s, const char* name, engine::GameObject* parent, glm::vec2 anchor,
                               glm::vec2 centre, glm::vec2 size) {
  auto* o = s.CreateObject(name, parent);
  o->AddComponent<engine::ui::RectWidget>()->SetBox(anchor, centre, size);
  return o;
}

inline engine::ui::Text* Label(engine::GameObject* o, float size, glm::vec4 colour, const std::string& text = "") {
  auto* t = o->AddComponent<engine::ui::Text>();
  t->fontSize = size;
  t->color = colour;
  t->text = text;
  t->wrap = true;
  return t;
}

// The yellow "Ad" mark every ad of ours carries, `size` reference pixels, at `centre` of `anchor`.
inline void AdMark(engine::Scene& s, engine::GameObject* parent, glm::vec2 anchor, glm::vec2 centre, glm::vec2 size) {
  auto* mark = Box(s, "AdMark", parent, anchor, centre, size);
  auto* img = mark->AddComponent<engine::ui::Image>();
  img->color = {0.95f, 0.78f, 0.2f, 1.f};
  img->raycastTarget = false;
  Label(mark, size.y * 0.7f, {0.1f, 0.08f, 0.02f, 1.f}, "Ad");
}

inline glm::vec4 Colour(const ads::Rgb& c, float alpha = 1.f) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, alpha}; }

// Whether a modal panel (a dialog of the game) is shown in the active or the persistent scene.
bool AnyDialogShown(engine::Runtime& rt);

// Puts the creative's picture at w x h under a name of its own (once) and returns the name.
std::string CreativePicture(const ads::HouseCreative& c, int w, int h);

}  // namespace services::widgets
