#pragma once
// GameManager: remembers which scene the splash opens next, across scene changes. The first one
// registers when created (Instance) and, when it starts, moves its object to the persistent
// scene (the object must be a scene root); a later one destroys its own object at once, so the
// first one's nextScene stands. LoadGameplay and LoadMainMenu set nextScene and open the splash
// scene ("SceneLoader"), which opens nextScene in turn.
#include "engine/core/Component.h"

#include <string>

namespace game {

inline constexpr const char* kSplashSceneName = "SceneLoader";
inline constexpr const char* kMainMenuSceneName = "MainMenuScene";
inline constexpr const char* kGameplaySceneName = "GameplayScene";

class GameManager : public engine::Component {
 public:
  static inline GameManager* Instance = nullptr;

  std::string nextScene = kMainMenuSceneName;

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

  void LoadGameplay();
  void LoadMainMenu();
  const std::string& GetNextScene() const { return nextScene; }

 private:
  bool duplicate_ = false;
};

}  // namespace game
