#include "ui/SliderPro.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace game {

void SliderPro::OnCreate() {
  if (!_rectTransform) _rectTransform = gameObject()->GetComponent<engine::ui::RectWidget>();
}

void SliderPro::Value(float v) {
  if (!std::isfinite(v)) v = 0.f;
  _value = std::clamp(v, 0.f, 1.f);
  if (Fill) {
    Fill->fillAmount = _value;
    if (Handle) {
      float width = 0.f;
      if (auto* r = Fill->gameObject()->GetComponent<engine::ui::RectWidget>()) width = r->ScreenRect().size().x;
      // Anchored position: the handle's centre, relative to its anchor point.
      glm::vec2 size = Handle->offsetMax - Handle->offsetMin;
      // The fill's width is in screen pixels, the handle's offsets in reference pixels.
      glm::vec2 pos(_value * width / Handle->Scale(), 0.f);
      Handle->offsetMin = pos - size * 0.5f;
      Handle->offsetMax = pos + size * 0.5f;
    }
  }
}

void SliderPro::FromPointer(glm::vec2 screen) {
  auto* rect = _rectTransform ? _rectTransform : gameObject()->GetComponent<engine::ui::RectWidget>();
  if (!rect) return;
  engine::ui::Rect r = rect->ScreenRect();
  float width = r.size().x;
  float x = screen.x - r.center().x;  // local to the slider's centre
  Value(width > 0 ? std::clamp((x + width * 0.5f) / width, 0.f, 1.f) : 0.f);
}

}  // namespace game
