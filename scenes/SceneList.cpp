#include "scenes/SceneList.h"

#include "game/boot/GameManager.h"
#include "scenes/BootScenes.h"
#include "scenes/GameplayScene.h"

namespace scenes {

// Build indices: the loading scene opens index 1, the game.
void RegisterScenes(engine::Runtime& rt) {
  rt.RegisterScene(kLoadingScene, BuildLoading);
  rt.RegisterScene(kGameplayScene, BuildGameplay);
  rt.RegisterScene(game::kSplashSceneName, BuildSplash);
  rt.RegisterScene(game::kMainMenuSceneName, BuildMainMenu);
}

}  // namespace scenes
