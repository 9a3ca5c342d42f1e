#include "app/lib/BotBoot.h"

#include "engine/ui/Controls.h"
#include "scenes/GameplayScene.h"

namespace app {

bool PassBootScreens(engine::Runtime& rt, BotHands& hands) {
  engine::Scene* scene = rt.activeScene();
  if (!scene || scene->name() == scenes::kGameplayScene) return false;
  // The mode screen's button, then the main menu's.
  for (const char* play : {"playBtn", "playButton"})
    if (auto* o = engine::ui::FindControl(*scene, play); o && o->activeInHierarchy()) {
      hands.Tap(play);
      break;
    }
  return true;
}

}  // namespace app
