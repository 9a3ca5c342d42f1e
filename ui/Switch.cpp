/*
 * Sets the stored state and images before running a callback, so a handler that reads IsOn already
 * gets the new value.
 */
#include "ui/Switch.h"

#include "engine/core/GameObject.h"

namespace game {
namespace {
void Show(engine::ui::Image* img, bool on) {
  if (img) img->gameObject()->SetActive(on);
}
}  // namespace

void Switch::IsOn(bool v) {
  SetUi(v);
  if (v)
    onEvent.Invoke();
  else
    offEvent.Invoke();
}

void Switch::SetUi(bool i) {
  _isOn = i;
  Show(onImg, i);
  Show(onImg2, i);
  Show(offImg, !i);
  Show(offImg2, !i);
}

}  // namespace game
