#pragma once
// The autoplay: a player bot. It reads the game as a person sees it (the mission text's lesson,
// where things are, what the HUD shows) and acts only through the input model a person uses,
// through BotHands. Each tick it answers what is on screen first (the busted panel, a pop-up,
// the guard about to check the cell) and otherwise plays the current lesson of the mission
// chain, step by step. Every completed lesson is printed with the in-game day and time; a
// lesson it cannot finish in time stops it with a line saying which and why. After the last
// lesson it plays on freely (BotFreePlay.h) and keeps the cell tidy for the guard. Every place it goes to or looks at comes
// from the scene (BotMap: the props, the cell, the hole, the traders' spots, the mesh); its own
// numbers are only the body's measures and tolerances.
#include "app/lib/BotCups.h"
#include "app/lib/BotDoors.h"
#include "app/lib/BotBall.h"
#include "app/lib/BotBoot.h"
#include "app/lib/BotAuction.h"
#include "app/lib/BotFreePlay.h"
#include "app/lib/BotHands.h"
#include "app/lib/BotLookup.h"
#include "app/lib/BotMap.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "game/state/Types.h"

#include <functional>
#include <optional>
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
  // Walks to a stand for `where` (see BotMap) unless the body is one; true once it is. A thing
  // at the cell is used from inside it, and never from where a trader would come to the bars.
  bool ReachFor(StandFor where, int nth = 0);
  // Holds the control on `target` while the view is on its middle, from a stand within reach
  // (`where` adds to what a stand must be).
  bool HoldOn(game::Interactable* target, const char* control = "openButton", float tolerance = 1.5f,
              StandFor where = {});
  // The same from where the body is.
  bool HoldHere(game::Interactable* target, glm::vec3 at, const char* control = "openButton", float tolerance = 1.5f);
  bool InCrawlSpace() const;
  bool TakePen();
  bool NeedTool();
  bool MoveBox(bool open);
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
  // `near`: how close to the middle of his calling spot the bot stands (a door frame may hold it off).
  bool Buy(game::UpdateThingsType track, float near = 0.15f);
  bool Eat();
  bool Treadmill();
  bool RunTaps();
  bool Ladder();
  bool PickShovel();
  bool WalkInside();
  bool OutOfCrawlSpace();
  // Walks to a thing used by a tap (the collect button) and taps it once the ray is on it.
  bool TapOn(game::Interactable* target);
  // Once the chain is done: the auction errands (BotAuction.cpp); true while one has the hands.
  bool AuctionErrand();
  // Free play once the chain is done (BotFreePlay.cpp): the trips, the shopping, the selling;
  // lunch's tray and treadmill; the busted panel's choice; the day line. True while it has the hands.
  bool FreePlay();
  bool FreePlayLunch(bool run);
  // At lunch, after the tray: the next levels of the door traders (BotDoors.cpp).
  bool FreePlayDoors();
  bool ReviveOrGiveUp();
  void DayLine();
  // Taps shut a panel free play left open (they stop the clock: the guard would never come);
  // true while it does.
  bool ClosePanels();
  // Flies up the middle of the shaft; true once the body is near its top (or not in it).
  bool ClimbShaft();
  // Holds DIG aimed at `spot` until a strike lands; true once one has.
  bool DigAt(glm::vec3 spot);

  std::function<void(const std::string&)> say_;
  BotHands hands_;
  BotCups cups_{[this](const std::string& s) { Say(s); }, [this](game::Interactable* t) { return TapOn(t); },
                [this] { return hands_.WalkTo(map_.cellMiddle(), 0.4f); }};
  BotBall ball_{[this](const std::string& s) { Say(s); }};  // hoops at lunch, once the chain is done
  BootGate boot_;
  BotMap map_;
  std::optional<glm::vec3> wallSpot_;  // the bare brick the wall's strikes aim at
  BotLookup find_;
  // The last stand looked for, kept a while: the search walks the mesh.
  struct {
    glm::vec3 at{1e9f};
    int nth = -1;
    double when = -1;
    std::optional<glm::vec3> stand;
  } stand_;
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
  bool startedBeforeLunch_ = false;  // the lesson started while the cell block was shut
  int walkLeg_ = 0;
  float legNearest_ = 1e9f;  // how near the walk's leg has come to its end, and when
  double legNearestAt_ = 0;
  std::optional<glm::vec3> legHome_;  // where the walking lesson started
  BotAuction auction_;
  BotFreePlay free_;
  BotDoors doors_;
};

}  // namespace app
