#pragma once
// The cups game at the canteen's table: one cup of three covers the ball; the player sees which,
// pays the level's bet, the cups are lowered and shuffled in curved swaps, and a tap on a cup
// settles it. A right guess pays twice the bet and moves on to the next level (held at the
// last); a wrong one starts again at level 0. Each bet has three phases: showing (cups up, bet
// buttons shown), shuffling (cups down, `isBusy`), guessing (cups tappable).
//
// Using the table (through the interaction ray, while the cell block is open for lunch) enters
// the flow's playing mode and starts at level 0; the flow's leave button ends it through Quit,
// which hides the game's part of the table and stops what is running, leaving the level as it
// is (each new game starts at 0 anyway; the level is not saved). Every swap draws from the
// runtime's one generator, so a run with the same seed shuffles the same way.
//
// References marked "scene" are set by the scene builder; the links are bound by the scene.
#include "game/flow/FlowManager.h"
#include "game/Links.h"
#include "game/minigames/Cup.h"
#include "game/minigames/LevelGuessBall.h"
#include "game/prison/Interactable.h"

#include <utility>
#include <vector>

namespace game {

class GuessBallControl : public Interactable, public IGuessBall {
 public:
  std::vector<Cup*> cups;                      // scene
  std::vector<LevelGuessBall> levels;          // scene
  engine::GameObject* cupsObj = nullptr;       // scene: shown only while playing
  int indexLevel = 0;
  float zMidPoint = 0.25f;
  int swapCount = 0;
  float swapDur = 0;
  bool isBusy = false;
  engine::GameObject* uiWin = nullptr;         // scene
  engine::GameObject* uiLose = nullptr;        // scene
  engine::GameObject* uiBtns = nullptr;        // scene
  engine::ui::Text* priceTxt = nullptr;        // scene

  bool isPlaying = false;  // from Interact to Quit
  // Since the scene started, for the summary and the bot: bets paid and right guesses.
  int bets = 0;
  int wins = 0;
  // The cups each swap of the last shuffle exchanged (indices into `cups`), in order.
  std::vector<std::pair<int, int>> lastShuffle;

  engine::Link<FlowManager> flow{this, "flow"};
  engine::Link<ISoundFx> sound{this, "sound"};
  engine::Link<IAds> ads{this, "ads"};
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};

  GuessBallControl() {
    isHold = false;
    useLabel = "PLAY";
  }

  void Interact() override;
  void Update() override;
  void StartGame();
  void Bet();
  void Guess(bool isTrue);
  void NextLevel();
  void RestartLevel();
  void Quit() override;

  // The table can be used while the cell block is open for lunch.
  bool Open() const;
  const LevelGuessBall* Level() const;
  // The cup that covers the ball, or null.
  Cup* CupWithBall() const;

 private:
  engine::Routine StartShow();
  engine::Routine Shuffle(int count, float duration);
  void TakeLevel();
  static void Restart(engine::GameObject* banner);
  engine::tween::TweenHandle swapI_, swapJ_;
};

}  // namespace game
