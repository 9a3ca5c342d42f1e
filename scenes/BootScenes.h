#pragma once
// The scenes before the game, built from assets/data/boot.json:
//   "SceneLoader" (the splash): the GameManager that outlives scenes, and the timed splash that
//                 opens the GameManager's nextScene ("Loading" at start, from the data);
//   "Loading":    the DataManager with the progress bar and tips, the remote start-up, the ad
//                 layer, and the mode screen; it opens the scene at build index 1, the game;
//   "MainMenuScene": the menu with its rate, policy, exit and settings panels; Play goes
//                 through the splash to the game.
#include "engine/core/Scene.h"

namespace scenes {

inline constexpr const char* kLoadingScene = "Loading";

void BuildSplash(engine::Scene& scene);
void BuildLoading(engine::Scene& scene);
void BuildMainMenu(engine::Scene& scene);

}  // namespace scenes
