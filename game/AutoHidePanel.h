#pragma once
// Banners that pop up and go away again: Pop shows the banner, Hide takes it down; left alone, the
// banner's own animation ends it after `showSeconds` (on unscaled time, so a paused game still
// clears it).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class AutoHidePanel : public engine::Component {
 public:
  float showSeconds = 2.5f;
  void Pop() { gameObject()->SetActive(true); }
  void Hide() { gameObject()->SetActive(false); }
  void OnEnable() override {
    if (showSeconds > 0) Invoke([this] { Hide(); }, showSeconds, true);
  }
};

class AutoHideObj : public engine::Component {
 public:
  void Hide() { gameObject()->SetActive(false); }
};

}  // namespace game
