#include "engine/render/Camera.h"
#include "game/minigames/GuessBallControl.h"
#include "game/prison/InteractObjs.h"
#include "game/state/CurrencyManager.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using testing_support::SceneHarness;
using game::Cup;
using game::GuessBallControl;

GuessBallControl& Game(SceneHarness& h) { return *h.scene().FindObjectOfType<GuessBallControl>(); }
game::CurrencyManager& Wallet() { return *game::CurrencyManager::Instance; }

// At the table as a player arrives there: the game is entered, the body has taken its place and
// the cups have been shown.
GuessBallControl& Sit(SceneHarness& h, int money) {
  h.Step(3);
  Wallet().currentMoney = money;
  auto& g = Game(h);
  g.Interact();
  h.StepSeconds(1.0);
  EXPECT_TRUE(h.Active("CupsBet"));
  return g;
}

bool AllTappable(const GuessBallControl& g) {
  for (Cup* c : g.cups)
    if (!c->tappable()) return false;
  return true;
}

// Bets through the button and waits out the shuffle.
void BetAndWatch(SceneHarness& h, GuessBallControl& g) {
  h.Tap("betButton");
  ASSERT_TRUE(h.StepUntil([&] { return AllTappable(g); }, 20)) << "the shuffle ends with the cups tappable";
}

// A finger on the cup as the camera shows it.
void TapCup(SceneHarness& h, Cup* cup) {
  glm::vec2 at(engine::render::Camera::main->WorldToScreenPoint(cup->objCup->position()));
  h.systems().input.InjectFingerDown(5, at);
  h.Step();
  h.systems().input.InjectFingerUp(5, at);
  h.Step();
}

Cup* WrongCup(const GuessBallControl& g) {
  for (Cup* c : g.cups)
    if (!c->isHasBall) return c;
  return nullptr;
}

std::vector<glm::vec3> Places(const GuessBallControl& g) {
  std::vector<glm::vec3> out;
  for (Cup* c : g.cups) out.push_back(c->transform()->position());
  return out;
}

// Each swap moves exactly two different cups, round opposite sides of the line between them,
// and the shuffle's record replayed on the starting places gives where the cups end; with
// many swaps of three cups a pair comes twice in a row.
TEST(CupsGame, EverySwapExchangesTwoDifferentCupsOnOppositeCurves) {
  SceneHarness h;
  auto& g = Sit(h, 500);
  ASSERT_EQ(g.cups.size(), 3u);
  testing_support::RecordingSoundFx sound;
  g.sound = &sound;
  g.levels[0].swapCount = 24;
  g.swapCount = 24;
  std::vector<glm::vec3> start = Places(g);
  h.Tap("betButton");
  int sawTwoMoving = 0;
  ASSERT_TRUE(h.StepUntil(
      [&] {
        std::vector<glm::vec3> now = Places(g);
        std::vector<int> off;
        for (int i = 0; i < 3; ++i) {
          bool atRest = false;
          for (const glm::vec3& s : start) atRest |= glm::distance(now[i], s) < 1e-3f;
          if (!atRest) off.push_back(i);
        }
        EXPECT_TRUE(off.empty() || off.size() == 2) << off.size() << " cups between places";
        if (off.size() == 2 && std::abs(now[off[0]].z - start[0].z) > 0.05f) {
          ++sawTwoMoving;
          EXPECT_LT((now[off[0]].z - start[0].z) * (now[off[1]].z - start[0].z), 0.f) << "on opposite sides";
        }
        return AllTappable(g);
      },
      30));
  EXPECT_GT(sawTwoMoving, 24);
  EXPECT_EQ(sound.cupSwaps, 24) << "a swap sound each";
  ASSERT_EQ(g.lastShuffle.size(), 24u);
  std::vector<glm::vec3> replay = start;
  bool repeated = false;
  for (size_t k = 0; k < g.lastShuffle.size(); ++k) {
    auto [i, j] = g.lastShuffle[k];
    EXPECT_NE(i, j);
    EXPECT_TRUE(i >= 0 && i < 3 && j >= 0 && j < 3);
    if (k > 0) {
      auto [pi, pj] = g.lastShuffle[k - 1];
      repeated |= std::minmax(i, j) == std::minmax(pi, pj);
    }
    std::swap(replay[static_cast<size_t>(i)], replay[static_cast<size_t>(j)]);
  }
  EXPECT_TRUE(repeated) << "the same pair may be swapped twice in a row";
  std::vector<glm::vec3> end = Places(g);
  for (int i = 0; i < 3; ++i) EXPECT_LT(glm::distance(end[i], replay[i]), 1e-4f) << "cup " << i;
}

// A right guess pays back twice the bet and moves on, but never past the last level.
TEST(CupsGame, ARightGuessPaysTwiceTheBetAndTheLastLevelHolds) {
  SceneHarness h;
  auto& g = Sit(h, 1000);
  testing_support::RecordingSoundFx sound;
  g.sound = &sound;
  const int last = static_cast<int>(g.levels.size()) - 1;
  ASSERT_GE(last, 3);
  struct Case {
    int from, to;
  };
  for (Case c : {Case{0, 1}, Case{last, last}}) {
    SCOPED_TRACE(c.from);
    g.indexLevel = c.from;
    g.swapCount = 2;  // the level's own bet, a short shuffle
    int money = Wallet().currentMoney, price = g.levels[static_cast<size_t>(c.from)].priceBet;
    BetAndWatch(h, g);
    EXPECT_EQ(Wallet().currentMoney, money - price);
    TapCup(h, g.CupWithBall());
    EXPECT_EQ(Wallet().currentMoney, money + price);
    EXPECT_EQ(g.indexLevel, c.to);
    EXPECT_TRUE(h.Active("CupsWin"));
    EXPECT_FALSE(AllTappable(g));
    h.StepSeconds(0.6);
    EXPECT_EQ(h.Text("betText"), "Bet " + std::to_string(g.levels[static_cast<size_t>(c.to)].priceBet));
    EXPECT_EQ(h.Text("MoneyText"), std::to_string(money + price));
  }
  EXPECT_EQ(sound.cupWins, 2);
  EXPECT_EQ(g.wins, 2);
}

// Three right guesses and a wrong one: back to level 0, its bet on the label.
TEST(CupsGame, AWrongGuessAtLevelThreeStartsAgainAtLevelZero) {
  SceneHarness h;
  auto& g = Sit(h, 1000);
  testing_support::RecordingSoundFx sound;
  g.sound = &sound;
  int spent = 0;
  for (int level = 0; level < 3; ++level) {
    BetAndWatch(h, g);
    TapCup(h, g.CupWithBall());
    spent -= g.levels[static_cast<size_t>(level)].priceBet;
    h.StepSeconds(0.6);
  }
  ASSERT_EQ(g.indexLevel, 3);
  BetAndWatch(h, g);
  spent += g.levels[3].priceBet;
  TapCup(h, WrongCup(g));
  EXPECT_EQ(g.indexLevel, 0);
  EXPECT_EQ(g.swapCount, g.levels[0].swapCount);
  EXPECT_TRUE(h.Active("CupsLose"));
  EXPECT_FALSE(h.Active("CupsWin"));
  h.StepSeconds(0.6);
  EXPECT_EQ(h.Text("betText"), "Bet " + std::to_string(g.levels[0].priceBet));
  EXPECT_EQ(Wallet().currentMoney, 1000 - spent);
  EXPECT_EQ(g.bets, 4);
  EXPECT_EQ(g.wins, 3);
  EXPECT_EQ(sound.cupWins, 3);
  EXPECT_EQ(sound.cupLosses, 1);
}

// Not enough money: the press asks for its ad and the alert shows, and the game stays where
// it was: cups up, untouchable, the bet button there.
TEST(CupsGame, ABetWithoutTheMoneyLeavesTheCupsUpAndTheBetButtonShown) {
  SceneHarness h;
  auto& g = Sit(h, 4);
  testing_support::RecordingAds ads;
  g.ads = &ads;
  h.Tap("betButton");
  h.StepSeconds(1.5);
  EXPECT_EQ(ads.forced, std::vector<std::string>{"btnBet"});
  EXPECT_TRUE(h.Active("AlertMoney"));
  EXPECT_EQ(Wallet().currentMoney, 4);
  EXPECT_TRUE(h.Active("CupsBet"));
  EXPECT_FALSE(g.isBusy);
  EXPECT_EQ(g.bets, 0);
  for (Cup* c : g.cups) {
    EXPECT_FALSE(c->tappable());
    EXPECT_LT(glm::distance(c->objCup->localPosition(), c->transUp->localPosition()), 1e-4f) << c->gameObject()->name;
  }
}

// The same seed, the same game: two runs that play alike shuffle alike.
TEST(CupsGame, TheSameSeedShufflesTheSameWay) {
  auto play = [](uint64_t seed) {
    SceneHarness h;
    h.rt().random.Seed(seed);
    auto& g = Sit(h, 100);
    g.swapCount = 12;
    BetAndWatch(h, g);
    return std::make_pair(g.lastShuffle, Places(g));
  };
  auto a = play(7), b = play(7), c = play(8);
  EXPECT_EQ(a.first, b.first);
  for (size_t i = 0; i < a.second.size(); ++i) EXPECT_EQ(a.second[i], b.second[i]);
  EXPECT_NE(a.first, c.first);
}

// The table takes the ray only while lunch is on; leaving in the middle of a shuffle ends it
// there: no cup is left to press in normal play, and the next game starts afresh.
TEST(CupsTable, UsableAtLunchAndLeavingMidShuffleLeavesNothingToPress) {
  SceneHarness h;
  h.Step(3);
  auto& g = Game(h);
  EXPECT_FALSE(g.usable()) << "the canteen is shut in the morning";
  h.flow().uiElapsedTime = 720 - 0.001f;
  h.flow().lastSecond = -1;
  ASSERT_TRUE(h.StepUntil([&] { return g.usable(); }, 3)) << "open at lunch";

  Sit(h, 100);
  EXPECT_FALSE(g.usable()) << "while playing, the cups take the presses";
  EXPECT_TRUE(g.cupsObj->activeInHierarchy());
  h.Tap("betButton");
  h.StepSeconds(1.0);
  ASSERT_TRUE(g.isBusy);
  h.Tap("quitPlaying");
  EXPECT_FALSE(h.flow().isRunning);
  EXPECT_FALSE(g.isBusy);
  EXPECT_FALSE(g.cupsObj->activeInHierarchy());
  h.StepSeconds(3);
  for (Cup* c : g.cups) EXPECT_FALSE(c->tappable());
  EXPECT_TRUE(g.usable());

  g.Interact();
  h.StepSeconds(1.0);
  EXPECT_EQ(g.indexLevel, 0);
  EXPECT_TRUE(h.Active("CupsBet"));
  BetAndWatch(h, g);
}

}  // namespace
