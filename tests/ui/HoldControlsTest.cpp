/*
 * Drives two press-and-hold buttons with a scripted finger and counts the callbacks that come
 * back. Each test builds its own scene, presses at (150, 150), the middle of a 100 by 100 button
 * placed at (100, 100), steps frames, then releases or interrupts the press. The press takes a
 * frame itself, so Down followed by Step(n) means n + 1 frames held, at 60 frames a second.
 */
#include "engine/ui/UiTestScene.h"
#include "ui/ButtonHold.h"
#include "ui/HoldButton.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using testing_support::UiTestScene;

// The listeners capture this, so a scene must stay where it was built for as long as its button
// can fire.
struct HoldScene : UiTestScene {
  game::ButtonHold* button = nullptr;
  int clicks = 0, holds = 0, ends = 0;
  HoldScene() {
    Load([this](Scene&, UiTestScene& t) {
          auto* o = t.Element("digButton", {100, 100, 100, 100});
          o->AddComponent<ui::Image>();
          button = o->AddComponent<game::ButtonHold>();
          button->onClick.AddListener([this] { ++clicks; });
          button->onHold.AddListener([this] { ++holds; });
          button->onHoldEnd.AddListener([this] { ++ends; });
    });
  }
};

TEST(ButtonHold, ShortTapOnlyClicks) {
  HoldScene w;
  w.Down(0, {150, 150});
  w.Step(3);  // 4 frames held: under 0.1 s
  w.Up(0, {150, 150});
  w.Step(10);
  EXPECT_EQ(w.clicks, 1);
  EXPECT_EQ(w.holds, 0);
  EXPECT_EQ(w.ends, 1);
}

TEST(ButtonHold, OneSecondAtSixtyFramesHoldsAbout54Times) {
  HoldScene w;
  w.Down(0, {150, 150});
  w.Step(59);  // 60 frames held in all
  w.Up(0, {150, 150});
  // The first 0.1 s, 6 of the 60 frames, gives no hold, which leaves 54; the slack of 1 covers the
  // frame on the threshold.
  EXPECT_NEAR(w.holds, 54, 1);
  EXPECT_EQ(w.ends, 1);
  EXPECT_EQ(w.clicks, 1);
  EXPECT_FALSE(w.button->isHolding);
}

TEST(ButtonHold, SlidingOffEndsTheHoldLikeARelease) {
  HoldScene w;
  w.Down(0, {150, 150});
  w.Step(20);
  int held = w.holds;
  EXPECT_GT(held, 0);
  // x = 600 is far past the button's right edge at 200. The end is checked before the finger
  // lifts, so it must come from the slide itself.
  w.Move(0, {600, 150});
  EXPECT_FALSE(w.button->isHolding);
  EXPECT_EQ(w.ends, 1);
  w.Step(20);
  EXPECT_EQ(w.holds, held + 0) << "no hold once the finger is off";
  w.Up(0, {600, 150});
  EXPECT_EQ(w.clicks, 0);
}

TEST(ButtonHold, FocusChangeUnHoldAndHidingDropTheHoldSilently) {
  for (const char* way : {"focus", "unhold", "hide"}) {
    HoldScene w;
    w.Down(0, {150, 150});
    w.Step(10);
    if (way == std::string("focus")) w.rt.SendFocus(true);  // either way of a focus change
    if (way == std::string("unhold")) w.button->UnHold();
    if (way == std::string("hide")) w.button->gameObject()->SetActive(false);
    // Counted after the interruption, so the later comparison catches a hold that goes on or
    // resumes.
    int held = w.holds;
    // In the hide case the button is still inactive here and misses the release, hence 0 ends; it
    // is shown again only afterwards.
    w.Up(0, {150, 150});
    w.button->gameObject()->SetActive(true);
    w.Step(10);
    EXPECT_FALSE(w.button->isHolding) << way;
    EXPECT_EQ(w.holds, held) << way;
    EXPECT_EQ(w.ends, way == std::string("hide") ? 0 : 1) << way << ": only a release the button sees ends it";
  }
}

struct OpenScene : UiTestScene {
  game::HoldButton* open = nullptr;
  ui::Image* ring = nullptr;
  int done = 0;
  OpenScene() {
    Load([this](Scene&, UiTestScene& t) {
          ring = t.Element("fillImage", {500, 500, 50, 50})->AddComponent<ui::Image>();
          auto* o = t.Element("openButton", {100, 100, 100, 100});
          o->AddComponent<ui::Image>();
          open = o->AddComponent<game::HoldButton>();
          open->fillImage = ring;
          o->SetActive(false);
    });
  }
};

TEST(HoldButton, ReleasedAt90PercentResetsAndFullHoldFinishesOnce) {
  OpenScene w;
  w.open->ShowInteract(1.f, [&] { ++w.done; });
  EXPECT_TRUE(w.open->gameObject()->activeInHierarchy());
  w.Down(0, {150, 150});
  w.Step(53);  // 54 frames: 0.9 s
  EXPECT_NEAR(w.ring->fillAmount, 0.9f, 0.01f);
  w.Up(0, {150, 150});
  EXPECT_EQ(w.ring->fillAmount, 0.f);
  EXPECT_EQ(w.open->progress, 0.f);
  EXPECT_EQ(w.done, 0);

  w.Down(0, {150, 150});
  // The press's own frame gives 1/60; progress left over from the first try would show about 0.92.
  EXPECT_NEAR(w.ring->fillAmount, 1 / 60.f, 1e-4) << "starts again from 0";
  // 71 frames held against the 60 needed: the finger stays down past the finish, which must not
  // run the callback again.
  w.Step(70);
  EXPECT_EQ(w.done, 1);
  EXPECT_EQ(w.ring->fillAmount, 0.f);
  EXPECT_FALSE(w.open->gameObject()->activeInHierarchy());
  w.Up(0, {150, 150});
  EXPECT_EQ(w.done, 1);
}

}  // namespace
