/*
 * Plays one visit to the cups table as a state machine advanced by one call per tick: walk there,
 * bet, watch, press a cup, release, bet again, then leave and walk home. Steps switch on what the
 * table reports (playing, busy, cups tappable, wins), and most also have a time limit counted from
 * when the step began. The tick's result tells the caller whether the visit still has the hands.
 */
#include "app/lib/BotCups.h"

#include "engine/render/Camera.h"
#include "game/flow/FlowManager.h"
#include "game/minigames/GuessBallControl.h"
#include "game/state/CurrencyManager.h"

namespace app {
namespace {

constexpr int kFinger = 41;             // the finger that presses cups, apart from the HUD's
constexpr float kLunchLeft = 25;        // game minutes of lunch it wants left: there and back
constexpr double kWalkLimit = 90;       // simulated seconds to reach the table before giving up
constexpr double kStepLimit = 20;       // for any one step at the table
constexpr double kLookFirst = 1.0;      // seconds the lifted cups are watched before a bet

bool Shown(engine::Runtime& rt, const char* name) {
  auto* o = rt.activeScene() ? rt.activeScene()->Find(name) : nullptr;
  return o && o->activeInHierarchy();
}

// An empty table counts as not tappable, so the watching step never picks from no cups.
bool AllTappable(const game::GuessBallControl& g) {
  for (auto* c : g.cups)
    if (!c || !c->tappable()) return false;
  return !g.cups.empty();
}

}  // namespace

// Testing for empty levels comes before the first level's price is read. The day check holds the
// bot to one visit a day.
bool BotCups::Wanted(const game::GuessBallControl& g) const {
  auto* f = game::FlowManager::instance;
  auto* wallet = game::CurrencyManager::Instance;
  if (!f || !wallet || f->dayCount == dayPlayed_ || !g.Open() || g.levels.empty()) return false;
  return f->timeEventDuration - f->eventTime >= kLunchLeft && wallet->currentMoney >= g.levels[0].priceBet;
}

void BotCups::Leave(const char* why) {
  why_ = why;
  step_ = Step::leaving;
}

bool BotCups::Tick(double now, engine::Runtime& rt, engine::input::Input& input, BotHands& hands) {
  auto* f = game::FlowManager::instance;
  auto* g = rt.activeScene() ? rt.activeScene()->FindObjectOfType<game::GuessBallControl>() : nullptr;
  if (!f || !g) return false;
  auto next = [&](Step s) {
    step_ = s;
    since_ = now;
  };
  switch (step_) {
    case Step::idle:
      if (!Wanted(*g)) return false;
      // Marked at the start, so a walk that fails also uses up the day's visit.
      dayPlayed_ = f->dayCount;
      betsHere_ = 0;
      say_("going to the cups table");
      next(Step::going);
      return true;
    case Step::going:
      if (g->isPlaying) {
        hands.ReleaseAll();
        next(Step::betting);
        return true;
      }
      if (now - since_ > kWalkLimit || !g->Open()) {
        say_("could not get to the cups table in time; leaving it for today");
        hands.ReleaseAll();
        step_ = Step::idle;
        return false;
      }
      use_(g);
      return true;
    case Step::betting: {
      // A tap spans several ticks and has to be carried to its end before the step can change.
      if (hands.tapping()) {
        hands.Tap("betButton");
        return true;
      }
      const game::LevelGuessBall* lv = g->Level();
      auto* wallet = game::CurrencyManager::Instance;
      if (betsHere_ >= betsPerVisit) {
        Leave("enough bets");
        return true;
      }
      if (!lv || !wallet || wallet->currentMoney < lv->priceBet) {
        Leave("not enough money for the next bet");
        return true;
      }
      if (g->isBusy) {  // the bet was taken
        ++betsHere_;
        // Wins and level are noted before the cup is pressed, so the result can be told by
        // comparison and reported at the level that was bet on.
        winsBefore_ = g->wins;
        levelBet_ = g->indexLevel;
        next(Step::watching);
        return true;
      }
      // A look at where the ball is before the bet, as a person takes one.
      if (!Shown(rt, "CupsBet"))
        shownAt_ = -1;
      else if (shownAt_ < 0)
        shownAt_ = now;
      else if (now - shownAt_ >= kLookFirst)
        hands.Tap("betButton");
      if (now - since_ > kStepLimit) Leave("the bet button never came");
      return true;
    }
    case Step::watching: {
      if (!AllTappable(*g)) {
        if (now - since_ > kStepLimit) Leave("the cups never stopped");
        return true;
      }
      // The eye: which cup the ball went with; tapped with the chance of one who watched well.
      game::Cup* pick = g->CupWithBall();
      // With a chance of 0.7, a draw of 0.65 aims at the ball's cup and 0.8 at another.
      aimedRight_ = rt.random.Value01() < rightChance;
      if (!aimedRight_ || !pick) {
        // The draw counts only cups without the ball. With three cups, the ball in the middle and
        // a draw of 1, the first lowers it to 0, the middle is skipped uncounted and the third is
        // picked.
        int other = rt.random.Range(0, static_cast<int>(g->cups.size()) - 1);
        for (auto* c : g->cups)
          if (c != g->CupWithBall() && other-- == 0) pick = c;
      }
      auto* cam = engine::render::Camera::main;
      if (!pick || !cam) {
        Leave("no cup to press");
        return true;
      }
      pressAt_ = glm::vec2(cam->WorldToScreenPoint(pick->objCup->position()));
      input.InjectFingerDown(kFinger, pressAt_);
      next(Step::lifting);
      return true;
    }
    case Step::lifting: {
      // The finger goes up one tick after it went down, at the same point, which completes the
      // press.
      input.InjectFingerUp(kFinger, pressAt_);
      bool won = g->wins > winsBefore_;
      say_("cups: bet " + std::to_string(g->levels[static_cast<size_t>(levelBet_)].priceBet) + " at level " +
           std::to_string(levelBet_) + ", " + (won ? "right" : "wrong") + " cup" +
           (won == aimedRight_ ? "" : " (not the one it meant)"));
      next(Step::betting);
      return true;
    }
    // The leave button is tapped until the flow stops running and the last tap has ended; only
    // then does the walk home start its own time limit.
    case Step::leaving:
      if (!f->isRunning && !hands.tapping()) {
        say_("left the cups table (" + why_ + "): " + std::to_string(g->wins) + " right of " + std::to_string(g->bets) +
             " bets so far, at level " + std::to_string(g->indexLevel));
        next(Step::home);
        return true;
      }
      hands.Tap("quitPlaying");
      return true;
    case Step::home:
      if (home_() || now - since_ > kWalkLimit) {
        hands.ReleaseAll();
        step_ = Step::idle;
        return false;
      }
      return true;
  }
  return false;
}

}  // namespace app
