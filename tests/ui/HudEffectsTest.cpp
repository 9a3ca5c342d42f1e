#include "ui/HudEffects.h"

#include "harness/SceneHarness.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

TEST(ScalerBG, AlwaysCoversTheScreen) {
  EXPECT_NEAR(game::ScalerBG::ScaleFor(1280, 720), 1.0f, 1e-5);
  EXPECT_NEAR(game::ScalerBG::ScaleFor(1024, 768), 1.7777778f / (4.f / 3.f), 1e-5);  // about 1.333
  EXPECT_NEAR(game::ScalerBG::ScaleFor(2000, 1000), 2.f / 1.7777778f, 1e-5);         // 1.125
}

TEST(HudPanels, PriceBubbleAndBuyPanel) {
  testing_support::SceneHarness h;
  h.Step();
  auto* ui = game::UIManager::instance;
  ui->ShowSell(0);
  EXPECT_TRUE(h.Active("SellUi"));
  EXPECT_FALSE(h.Active("cross")) << "a dialog hides the crosshair";
  ui->HideSell();
  EXPECT_FALSE(h.Active("SellUi"));
  EXPECT_TRUE(h.Active("cross"));

  // HideBuy on a closed panel leaves the crosshair as it is.
  ui->HideAds();
  ui->HideBuy();
  EXPECT_FALSE(h.Active("cross"));
  ui->UnHideAds();
  ui->ShowBuy("Shovel", 12, "digs faster");
  EXPECT_EQ(h.Text("BuyPriceText"), "12");
  EXPECT_FALSE(h.Active("cross"));
  ui->HideBuy();
  EXPECT_TRUE(h.Active("cross"));
  EXPECT_FALSE(h.Active("BuyUi"));
}

TEST(HudPanels, SellDoneBannerHidesByItself) {
  testing_support::SceneHarness h;
  h.Step();
  game::UIManager::instance->ShowSellDone(42);
  EXPECT_TRUE(h.Active("SellDonePop"));
  EXPECT_EQ(h.Text("SellDonePrice"), "42");
  h.StepSeconds(3);
  EXPECT_FALSE(h.Active("SellDonePop"));
}

}  // namespace

namespace {

// No text sends the player to something the game does not have yet (a boat): every HUD text of
// the scene, shown or waiting to be shown, before and at lunch.
TEST(HudPanels, NoTextAnnouncesWhatIsNotBuilt) {
  testing_support::SceneHarness h;
  h.Step(3);
  auto check = [&](const char* when) {
    int texts = 0;
    for (const auto& o : h.scene().objects())
      if (auto* t = o->GetComponent<engine::ui::Text>()) {
        ++texts;
        std::string s = t->text;
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const char* word : {"boat"})
          EXPECT_EQ(s.find(word), std::string::npos) << when << ": " << o->name << " says \"" << t->text << "\"";
      }
    EXPECT_GT(texts, 50) << "the whole HUD was looked at";
  };
  check("at the start");
  h.flow().uiElapsedTime = 720 - 0.001f;  // noon
  h.flow().lastSecond = -1;
  ASSERT_TRUE(h.StepUntil([&] { return h.flow().currentTimeEvent == game::TimeDurationEventName::lunch; }, 2));
  h.StepSeconds(1);
  check("at lunch");
}

}  // namespace

namespace {

// The event panel slides in from the left when a countdown starts and out again when it ends;
// the extra-time button follows it; a state change half-way turns the slide round where it is.
TEST(PanelEvent, PartsSlideInAndOutAndTurnRoundMidway) {
  testing_support::SceneHarness h;
  h.Step();
  auto* panel = game::UIManager::instance->panelEvent;
  ASSERT_TRUE(panel);
  auto left = [&](const char* node) {
    return h.scene().Find(node)->GetComponent<engine::ui::RectWidget>()->ScreenRect().min.x;
  };
  h.flow().StartTimeEvent(game::TimeDurationEventName::guardback);
  ASSERT_TRUE(h.Active("PanelMain"));
  EXPECT_LT(left("PanelMain"), 0) << "it starts out of sight";
  h.StepSeconds(0.15);
  float midway = left("PanelMain");
  EXPECT_GT(midway, -300);
  h.StepSeconds(0.3);
  const float home = left("PanelMain");
  EXPECT_NEAR(home, 250 - 160, 1) << "at its place";

  panel->ShowAdd();
  EXPECT_TRUE(h.Active("PanelAdd"));
  h.StepSeconds(0.4);
  EXPECT_NEAR(left("PanelAdd"), home + 40 - 120, 1) << "at its place, under the panel's left edge";

  panel->HideMain();
  h.StepSeconds(0.1);
  EXPECT_TRUE(h.Active("PanelMain")) << "still on its way out";
  float going = left("PanelMain");
  EXPECT_LT(going, home);
  panel->ShowMain();  // back before it is gone: from where it is, not from the edge
  h.Step();
  EXPECT_GE(left("PanelMain"), going - 1);
  h.StepSeconds(0.4);
  EXPECT_NEAR(left("PanelMain"), home, 1);
  EXPECT_FALSE(h.Active("PanelAdd")) << "a fresh countdown does not offer the extra time yet";

  panel->HideMain();
  h.StepSeconds(0.4);
  EXPECT_FALSE(h.Active("PanelMain")) << "gone once out of sight";
  EXPECT_FALSE(panel->mainOn());
}

}  // namespace

namespace {

struct FixedOffer : game::ISaleOffer {
  std::vector<game::SaleLine> lines;
  std::vector<game::SaleLine> Offer() const override { return lines; }
};

// The SELL panel lists the offer a kind a line; past five kinds two share a line, so a table
// with every kind of ore still fits the panel.
TEST(HudPanels, SellPanelListsTheOfferAndKeepsTenKindsInFiveLines) {
  testing_support::SceneHarness h;
  h.Step();
  auto* ui = game::UIManager::instance;
  FixedOffer offer;
  ui->saleOffer = &offer;
  struct Case {
    int kinds;
    size_t lines;
  };
  for (Case c : {Case{1, 1}, Case{5, 5}, Case{6, 3}, Case{10, 5}}) {
    offer.lines.clear();
    int total = 0;
    for (int i = 0; i < c.kinds; ++i) {
      offer.lines.push_back({"Ore" + std::to_string(i), i + 1, 5});
      total += (i + 1) * 5;
    }
    ui->ShowSell(total);
    std::string text = h.Text("SellItemsText");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, static_cast<long>(c.lines)) << c.kinds << " kinds";
    EXPECT_NE(text.find("Ore0 x1   $5 each   $5"), std::string::npos);
    EXPECT_NE(text.find("Ore" + std::to_string(c.kinds - 1) + " x" + std::to_string(c.kinds)), std::string::npos);
    EXPECT_EQ(h.Text("SellPriceText"), "Total: $" + std::to_string(total));
    ui->HideSell();
  }
}

}  // namespace
