#pragma once
// The autoplay: a player bot. It reads the game as a person sees it (the mission text's lesson,
// where things are, what the HUD shows) and acts only through the input model a person uses,
// through BotHands. Each tick it answers what is on screen first (the busted panel, a pop-up,
// the guard about to check the cell) and otherwise plays the current lesson of the mission
// chain, step by step. Every completed lesson is printed with the in-game day and time; a
// lesson it cannot finish in time stops it with a line saying which and why. After the last
// lesson it keeps the cell tidy for the guard's rounds.
#include "app/lib/BotHands.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

#include <functional>
#include <string>

namespace game {
class Interactable;
class Prisoner;
}  // namespace game

namespace app {

class Autoplay {
 public:
  explicit Autoplay(std::function<void(const std::string&)> say) : say_(std::move(say)) {}

  // Once per frame, before the frame runs, with the simulated time the frame starts at.
  void Tick(double now, engine::Runtime& rt, engine::input::Input& input);
  bool failed() const { return failed_; }
  bool chainDone() const { return chainDone_; }

 private:
  // One lesson's play; true once its steps are all done (the lesson itself completes when
  // the game says so).
  void Play(int index);
  bool Interrupts();
  bool Danger() const;
  void Fail(const std::string& why);
  void Say(const std::string& what);

  // Steps; each is true once what it is for holds, so a lesson can be replayed from its start.
  template <typename Fn> bool Run(Fn fn) {
    int me = cursor_++;
    if (me < phase_) return true;
    if (me > phase_) return false;
    if (!fn()) return false;
    hands_.Release();
    hands_.Stop();
    ++phase_;
    phaseStart_ = now_;
    return true;
  }
  // Holds the control on `target` while the view is on `at`; walks within reach first, or to
  // `stand` when given (where a moving prop cannot push the body).
  bool HoldOn(game::Interactable* target, glm::vec3 at, const char* control = "openButton", float tolerance = 1.5f,
              const glm::vec3* stand = nullptr);
  bool TakePen();
  bool NeedTool();
  bool OpenBox();
  bool CloseBox();
  bool BreakWall(int num);
  bool CrawlIn();
  bool CrawlBack();
  bool DigOnce();
  bool CollectOres();
  bool LayOnTable();
  bool Flush();
  bool HideTool();
  bool Tidy();
  bool Knock(const char* path);
  bool Sell();
  bool TakeTakings();
  bool Buy(const char* trader);
  bool Eat();
  bool Treadmill();
  bool RunTaps();
  bool Ladder();
  bool PickShovel();
  bool WalkInside();
  // Walks to a place, through the cell's door when the place is on the other side of it.
  bool Go(glm::vec3 dest, float radius);
  bool OutOfCrawlSpace();

  std::function<void(const std::string&)> say_;
  BotHands hands_;
  engine::Runtime* rt_ = nullptr;
  double now_ = 0;
  int seen_ = -1;           // the lesson being played
  double missionStart_ = 0;
  int phase_ = 0;            // steps of the lesson done
  int cursor_ = 0;           // the step being looked at this tick
  double phaseStart_ = 0;
  bool failed_ = false;
  bool chainDone_ = false;
  bool tidying_ = false;
  bool sawBust_ = false;
  int lastDirt_ = -1;
  int strikesBefore_ = -1;
  int tradeMoney_ = -1;
  std::string lastItem_;
  int walkLeg_ = 0;
};

}  // namespace app
