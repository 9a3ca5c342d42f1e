#include "game/boot/GameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace game {

void GameManager::OnCreate() {
  if (Instance && Instance != this) {
    duplicate_ = true;
    runtime().Destroy(gameObject());
    return;
  }
  Instance = this;
}

void GameManager::Start() {
  if (duplicate_) return;
  // Not when created: moving an object out of a scene that is being activated would make the
  // activation skip the object created after it.
  runtime().DontDestroyOnLoad(gameObject());
}

void GameManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GameManager::LoadGameplay() {
  nextScene = kGameplaySceneName;
  runtime().LoadScene(kSplashSceneName);
}

void GameManager::LoadMainMenu() {
  nextScene = kMainMenuSceneName;
  runtime().LoadScene(kSplashSceneName);
}

}  // namespace game
