#include "ui/SaveAlert.h"

#include "engine/core/SaveStatus.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

// In the gameplay scene as a player has it: the banner says why progress is not saved, once
// per episode of failures, and goes away by itself.
TEST(SaveAlert, SaysOncePerEpisodeWhyProgressCannotBeSaved) {
  engine::save::Reset();
  testing_support::SceneHarness h;
  h.Step();
  EXPECT_FALSE(h.Active("SaveAlertBanner")) << "nothing to say while saves work";

  engine::save::ReportFailure("prefs", "disk full");
  h.Step();
  EXPECT_TRUE(h.Active("SaveAlertBanner"));
  EXPECT_EQ(h.Text("SaveAlertText"), "Progress cannot be saved: disk full");
  const engine::ui::Rect r = h.scene().Find("SaveAlertBanner")->GetComponent<engine::ui::RectWidget>()->ScreenRect();
  EXPECT_GE(r.min.x, 0.f);
  EXPECT_GE(r.min.y, 0.f);
  EXPECT_LE(r.max.x, 1280.f);
  EXPECT_LE(r.max.y, 720.f) << "the banner lies on the screen";
  h.StepSeconds(game::SaveAlert::kShowSeconds + 0.5);
  EXPECT_FALSE(h.Active("SaveAlertBanner"));

  // The same episode goes on (the next save fails too): no second banner.
  engine::save::ReportFailure("terrain", "disk full");
  engine::save::ReportFailure("prefs", "disk full");
  h.Step();
  EXPECT_FALSE(h.Active("SaveAlertBanner"));

  // Saving worked for a while, then failed again: the player hears of it again.
  engine::save::ReportSuccess("prefs");
  engine::save::ReportSuccess("terrain");
  engine::save::ReportFailure("terrain", "the disk is read-only");
  h.Step();
  EXPECT_TRUE(h.Active("SaveAlertBanner"));
  EXPECT_EQ(h.Text("SaveAlertText"), "Progress cannot be saved: the disk is read-only");
  engine::save::Reset();
}

}  // namespace
