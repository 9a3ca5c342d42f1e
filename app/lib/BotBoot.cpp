/*
 * Holds the rest of the bot back until the gameplay scene has run a frame, tapping a Play button
 * in the scenes before it.
 */
#include "app/lib/BotBoot.h"

#include "engine/ui/Controls.h"
#include "scenes/GameplayScene.h"

namespace app {

bool BootGate::Waiting(engine::Runtime& rt, BotHands& hands) {
  engine::Scene* scene = rt.activeScene();
  if (!scene) return true;
  if (scene->name() != scenes::kGameplayScene) {
    sawBoot_ = true;
    // The mode screen's button, then the main menu's.
    for (const char* play : {"playBtn", "playButton"})
      if (auto* o = engine::ui::FindControl(*scene, play); o && o->activeInHierarchy()) {
        hands.Tap(play);
        break;
      }
    return true;
  }
  if (!sawBoot_) return false;
  // A changed load count stamps the current frame; calls wait during that frame and pass from the
  // next.
  if (rt.sceneLoads() != loads_) {
    loads_ = rt.sceneLoads();
    gameFrame_ = rt.time.frameCount;
  }
  return rt.time.frameCount == gameFrame_;
}

}  // namespace app
