#pragma once
// The bot at the cups table: once a lunch, when it has nothing else to do there (the mission
// chain is done) and lunch has time left, it walks to the table, uses it, places a few bets and
// leaves. It watches the ball as a person would: once the cups stop it knows which one has it
// (read off the cup, the bot's eye), and taps that one with a set chance, another one otherwise;
// the chance is drawn from the run's generator, so a seed replays the same bets. Every bet and
// how it went is said. It acts only through the touches a person makes (the table through the
// caller's tap, the HUD's bet and leave buttons, a finger on the cup).
#include "app/lib/BotHands.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

#include <functional>
#include <string>

namespace game {
class GuessBallControl;
class Interactable;
}  // namespace game

namespace app {

class BotCups {
 public:
  // `say` prints a line; `use` walks to a thing and taps it through the ray, true once it is
  // used; `home` walks back to the middle of the cell, true once there (well in from the door,
  // which pushes out whoever stands in it when it shuts after lunch).
  BotCups(std::function<void(const std::string&)> say, std::function<bool(game::Interactable*)> use,
          std::function<bool()> home)
      : say_(std::move(say)), use_(std::move(use)), home_(std::move(home)) {}

  // Once per tick when nothing else needs the bot; true while the cups have it (the caller then
  // does nothing else this tick).
  bool Tick(double now, engine::Runtime& rt, engine::input::Input& input, BotHands& hands);

  int betsPerVisit = 3;
  float rightChance = 0.7f;

 private:
  enum class Step { idle, going, betting, watching, lifting, leaving, home };
  bool Wanted(const game::GuessBallControl& g) const;
  void Leave(const char* why);

  std::function<void(const std::string&)> say_;
  std::function<bool(game::Interactable*)> use_;
  std::function<bool()> home_;
  Step step_ = Step::idle;
  int dayPlayed_ = 0;
  int betsHere_ = 0;
  int winsBefore_ = 0;
  int levelBet_ = 0;
  bool aimedRight_ = false;
  double since_ = 0;
  double shownAt_ = -1;
  glm::vec2 pressAt_{0.f};
  std::string why_;
};

}  // namespace app
