#pragma once
// The banner that tells the player his progress is not reaching the disk ("Progress cannot be
// saved: disk full"). It watches engine::save (engine/core/SaveStatus.h) and shows once per
// episode of failures, for a few seconds, over the rest of the HUD; the writers keep retrying on
// their own, and the log holds the details.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"

#include <cstdint>

namespace game {

class SaveAlert : public engine::Component {
 public:
  static constexpr float kShowSeconds = 8.f;
  engine::ui::Text* label = nullptr;       // set by Build
  engine::GameObject* banner = nullptr;    // shown and hidden; set by Build

  // Makes the banner as the canvas's last child (drawn on top), hidden, with its watcher.
  static SaveAlert* Build(engine::Scene& scene, engine::GameObject* canvas);

  void Update() override;

 private:
  std::uint64_t shownEpisode_ = 0;
  float shownFor_ = 0;
};

}  // namespace game
