/*
 * Plays the cups game as a loop: StartShow lifts the cups and offers the bet, Bet takes the money
 * and starts Shuffle, Shuffle opens the cups to presses, and a press reaches Guess, which picks
 * the next level and returns to StartShow. The waits are routines, so the state between steps is
 * held in `isPlaying`, `isBusy` and the cups' colliders. `swapCount` and `swapDur` are copies of
 * the current level, so TakeLevel follows each change of `indexLevel`.
 */
#include "game/minigames/GuessBallControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/LinkTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenSystem.h"
#include "game/state/CurrencyManager.h"

#include <algorithm>
#include <string>

UC_LINK_TARGET(game::GuessBallControl)

namespace game {

namespace {
void SetActive(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

bool GuessBallControl::Open() const {
  return flow && flow->isCountingEvent && flow->currentTimeEvent == TimeDurationEventName::lunch;
}

// Null also covers an empty list, where index 0 is already out of range; callers test for it
// before reading a price or a swap count.
const LevelGuessBall* GuessBallControl::Level() const {
  if (indexLevel < 0 || indexLevel >= static_cast<int>(levels.size())) return nullptr;
  return &levels[static_cast<size_t>(indexLevel)];
}

Cup* GuessBallControl::CupWithBall() const {
  for (Cup* c : cups)
    if (c && c->isHasBall) return c;
  return nullptr;
}

void GuessBallControl::Update() {
  // Out of play the table takes the ray only while the canteen is open for lunch.
  if (!isPlaying && col && col->enabled() != Open()) SetEnable(Open());
  Interactable::Update();
}

void GuessBallControl::Interact() {
  if (!flow) {
    engine::log::Error("cups: no flow director in the scene; the game does not start");
    return;
  }
  if (isPlaying) return;
  flow->OnPlaying();
  StartGame();
}

void GuessBallControl::TakeLevel() {
  if (const LevelGuessBall* lv = Level()) {
    swapCount = lv->swapCount;
    swapDur = lv->swapDur;
  }
}

void GuessBallControl::StartGame() {
  if (levels.empty()) engine::log::Error("cups: the game has no levels; no bet can be made");
  isPlaying = true;
  SetEnable(false);  // the table's own box would take the presses meant for the cups
  SetActive(cupsObj, true);
  SetActive(uiWin, false);
  SetActive(uiLose, false);
  SetActive(uiBtns, false);
  indexLevel = 0;
  TakeLevel();
  StartRoutine(StartShow());
}

engine::Routine GuessBallControl::StartShow() {
  for (Cup* c : cups) {
    if (!c) continue;
    c->Up();
    // The ball's cup is in plain view while the cups are up, so none may take a press before a bet
    // is paid.
    c->Disable();
  }
  // Equal to the default `timeAnim` of a cup, so at that setting the buttons appear as the lift
  // ends.
  co_await engine::Seconds{0.5f};
  SetActive(uiBtns, true);
  if (priceTxt) priceTxt->text = "Bet " + std::to_string(Level() ? Level()->priceBet : 0);
}

void GuessBallControl::Bet() {
  if (ads) ads->ShowForcedAds("btnBet");
  if (sound) sound->PlayButton();
  if (analytics) analytics->LogButton("bet");
  const LevelGuessBall* lv = Level();
  auto* wallet = CurrencyManager::Instance;
  if (!lv || !wallet) {
    engine::log::Error("cups: no level {} or no wallet; the bet is not taken", indexLevel);
    return;
  }
  // The payment comes after the level and wallet checks, so a bet that cannot be played costs
  // nothing and is not counted.
  if (!wallet->TrySpendMoney(lv->priceBet)) return;  // the alert says why; still showing
  ++bets;
  SetActive(uiWin, false);
  SetActive(uiLose, false);
  SetActive(uiBtns, false);
  for (Cup* c : cups) {
    if (!c) continue;
    c->Disable();
    c->Down();
  }
  StartRoutine(Shuffle(swapCount, swapDur));
}

engine::Routine GuessBallControl::Shuffle(int count, float duration) {
  // A shuffle started while another runs ends here, before it can clear `lastShuffle` or move a
  // cup.
  if (isBusy) co_return;
  isBusy = true;
  co_await engine::Seconds{0.5f};  // the cups finish coming down
  auto& tweens = engine::tween::Tweens();
  auto& rnd = runtime().random;
  const int n = static_cast<int>(cups.size());
  lastShuffle.clear();
  // A swap needs two different cups and reads both transforms. When that is impossible the swaps
  // are skipped, but the cups are still enabled below, so the paid bet can be settled.
  if (n < 2 || std::find(cups.begin(), cups.end(), nullptr) != cups.end())
    engine::log::Error("cups: {} cups (or a missing one) cannot be shuffled; they stay put", n);
  else
    for (int k = 0; k < count; ++k) {
      int i = rnd.Range(0, n);
      // Drawn from one value fewer, then shifted past `i`. With 3 cups and i = 1, j is drawn as 0
      // or 1; 0 stays, 1 becomes 2.
      int j = rnd.Range(0, n - 1);
      if (j >= i) ++j;  // uniform among the other cups
      engine::Transform* ti = cups[static_cast<size_t>(i)]->transform();
      engine::Transform* tj = cups[static_cast<size_t>(j)]->transform();
      // Both places are read before either tween starts, since each cup ends where the other
      // began. From x = -1 and x = 1 at z = 0, with `zMidPoint` 0.25, the midpoints are z = 0.25
      // and z = -0.25.
      const glm::vec3 a = ti->position(), b = tj->position(), m = (a + b) * 0.5f, f(0, 0, 1);
      auto path = [&](engine::Transform* t, glm::vec3 mid, glm::vec3 end) {
        return tweens
            .Path([t] { return t->position(); }, [t](glm::vec3 p) { t->SetPosition(p); }, {mid, end}, duration,
                  engine::tween::PathType::CatmullRom)
            .SetEase(engine::tween::Ease::InOutSine)
            .SetOwner(gameObject()->id())
            .handle();
      };
      // The two pass on opposite sides of the line between them.
      swapI_ = path(ti, m + f * zMidPoint, b);
      swapJ_ = path(tj, m - f * zMidPoint, a);
      lastShuffle.emplace_back(i, j);
      if (sound) sound->PlaySwitchGuess();
      // Both tweens must be over before the next swap, which takes the cups' current positions as
      // its end points.
      co_await engine::Until{[this, &tweens] { return !tweens.IsActive(swapI_); }};
      co_await engine::Until{[this, &tweens] { return !tweens.IsActive(swapJ_); }};
    }
  for (Cup* c : cups)
    if (c) c->Enable();
  isBusy = false;
}

void GuessBallControl::Guess(bool isTrue) {
  // Closing the cups first makes one bet settle once: a second press fails the cup's tappable
  // test.
  for (Cup* c : cups)
    if (c) c->Disable();
  if (isTrue) {
    ++wins;
    // The level is read before NextLevel raises the index, so the payout follows the price that
    // was bet: a bet of 5 returns 10.
    const LevelGuessBall* lv = Level();
    if (auto* wallet = CurrencyManager::Instance; wallet && lv) {
      wallet->AddMoneyNoUi(2 * lv->priceBet);
      wallet->UpdateEarnMoneyUI2([wallet] { wallet->UpdateMoneyUI(); });
    }
    NextLevel();
    if (sound) sound->PLayWinGuest();
  } else {
    if (sound) sound->PlayLoseGuest();
    RestartLevel();
  }
}

// Off first, so that a banner shown again plays its entrance again.
void GuessBallControl::Restart(engine::GameObject* banner) {
  if (!banner) return;
  if (banner->activeSelf()) banner->SetActive(false);
  banner->SetActive(true);
}

void GuessBallControl::NextLevel() {
  Restart(uiWin);
  SetActive(uiLose, false);
  // With 3 levels the index goes 0, 1, 2 and then stays at 2; the inner max keeps it at 0 for an
  // empty list.
  indexLevel = std::min(indexLevel + 1, std::max(0, static_cast<int>(levels.size()) - 1));
  TakeLevel();
  StartRoutine(StartShow());
}

void GuessBallControl::RestartLevel() {
  indexLevel = 0;
  TakeLevel();
  Restart(uiLose);
  SetActive(uiWin, false);
  StartRoutine(StartShow());
}

void GuessBallControl::Quit() {
  // A shuffle left running would make the cups tappable outside the game: what is under way
  // ends here, the cups where their moves were going.
  StopAllRoutines();
  auto& tweens = engine::tween::Tweens();
  tweens.Complete(swapI_);
  tweens.Complete(swapJ_);
  for (Cup* c : cups) {
    if (!c) continue;
    c->FinishMoves();
    c->Disable();
  }
  // A stopped Shuffle never reaches its own reset, and a flag left set would end the next game's
  // shuffle at its first line.
  isBusy = false;
  isPlaying = false;
  SetActive(cupsObj, false);
}

}  // namespace game
