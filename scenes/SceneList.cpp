#include "scenes/SceneList.h"

#include "scenes/GameplayScene.h"

namespace scenes {

void RegisterScenes(engine::Runtime& rt) { rt.RegisterScene(kGameplayScene, BuildGameplay); }

}  // namespace scenes
