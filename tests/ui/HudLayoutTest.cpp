// The HUD and every panel laid out at the window sizes players use: no two visible controls
// overlap, nothing leaves the screen, no text leaves its panel. Texts are measured with the
// renderer's own layout (engine/render/FontMetrics.h), so what fails here is what the picture
// shows.
#include "engine/core/SaveStatus.h"
#include "engine/render/FontMetrics.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Ui.h"
#include "game/prison/InteractObjs.h"
#include "game/trade/AuctionManager.h"
#include "game/trade/SellUIManager.h"
#include "game/trade/UpdateThings.h"
#include "game/underground/InventoryManager.h"
#include "harness/SceneHarness.h"
#include "scenes/SceneData.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include "services/AdView.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::ui::Rect;
using testing_support::SceneHarness;

constexpr float kSlack = 0.75f;        // screen pixels of touching edges and rounding
constexpr float kOpaque = 0.85f;       // a backing at least this opaque hides what lies under it

// One visible element as the check sees it, in drawing order.
struct Element {
  GameObject* o;
  Rect rect;            // the drawn text's box for a text, else the widget's rectangle
  bool control = false;
  bool text = false;
  int order = 0;
};

bool Intersect(const Rect& a, const Rect& b, Rect* out) {
  Rect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
  if (r.max.x - r.min.x <= kSlack || r.max.y - r.min.y <= kSlack) return false;
  if (out) *out = r;
  return true;
}
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
         inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}
bool IsAncestor(const GameObject* a, const GameObject* b) {
  for (const GameObject* p = b->parent(); p; p = p->parent())
    if (p == a) return true;
  return false;
}
bool Interactive(const GameObject& o) {
  for (auto& c : o.components())
    if (c->isActiveAndEnabled() && dynamic_cast<engine::ui::IPointerHandler*>(c.get())) return true;
  return false;
}
const engine::ui::Image* VisibleImage(const GameObject& o) {
  auto* img = o.GetComponent<engine::ui::Image>();
  return img && img->enabled() && img->color.a > 0.f ? img : nullptr;
}
std::string Show(const Rect& r) {
  std::ostringstream s;
  s << "[" << r.min.x << "," << r.min.y << " .. " << r.max.x << "," << r.max.y << "]";
  return s.str();
}

// A "control" is what a player reads or touches: an element with an enabled pointer handler
// (button, hold, slider, switch, stick) or a non-empty text, measured where its glyphs draw.
// Images alone (backgrounds, bars, fills, knobs, highlights) are decoration and never a
// control. Two controls overlap unless
//  - one is the other's ancestor (a label on its button, a switch's caption on the switch), or
//  - the later-drawn one sits on an opaque panel of its own (a strict ancestor with an image of
//    alpha >= 0.85) that is drawn after the earlier one and covers their common part: that
//    panel hides the earlier one there (an open dialog over the HUD).
// Everything drawn after a panel and not inside it must keep off that panel's controls; this
// is how a hint banner over a dialog's title or close button fails. A control drawn before an
// opaque panel is either wholly under it or clear of it: one peeking out from under a dialog's
// edge looks like part of the dialog.
struct Checker {
  std::vector<Element> els;
  glm::vec2 screen{0.f};

  void Walk(GameObject* o, int& order) {
    if (!o->activeInHierarchy() || o->destroyed()) return;
    if (auto* rw = o->GetComponent<engine::ui::RectWidget>()) {
      Element e{o, rw->ScreenRect()};
      e.order = order++;
      auto* t = o->GetComponent<engine::ui::Text>();
      if (t && t->enabled() && !engine::ui::PlainText(t->text).empty() && t->color.a > 0.f) {
        e.text = e.control = true;
        e.rect = engine::render::DrawnTextRect(*t, e.rect);
      }
      if (Interactive(*o)) e.control = true;
      els.push_back(e);
    }
    for (engine::Transform* t : o->transform().children()) Walk(t->gameObject(), order);
  }

  // The opaque panel of `e` (nearest strict ancestor with an opaque image) covering `part`,
  // drawn after `other`.
  bool HiddenUnder(const Element& e, const Element& other, const Rect& part) const {
    for (const Element& p : els) {
      if (p.order <= other.order || !IsAncestor(p.o, e.o)) continue;
      const auto* img = VisibleImage(*p.o);
      if (img && img->color.a >= kOpaque && Inside(part, p.rect)) return true;
    }
    return false;
  }

  // A dialog: an opaque backing with content, not a control itself, inside no other one.
  static bool IsPanel(const GameObject* o) {
    auto opaque = [](const GameObject* g) {
      const auto* img = VisibleImage(*g);
      return img && img->color.a >= kOpaque && !g->transform().children().empty() && !Interactive(*g);
    };
    if (!opaque(o)) return false;
    for (const GameObject* p = o->parent(); p; p = p->parent())
      if (opaque(p)) return false;
    return true;
  }

  bool Shows(const std::string& name) const {
    for (const Element& e : els)
      if (e.control && e.o->name == name) return true;
    return false;
  }

  void Check(const std::string& where, std::vector<std::string>& faults) const {
    for (size_t i = 0; i < els.size(); ++i) {
      const Element& a = els[i];
      if (!a.control) continue;
      if (!Inside(a.rect, {{0.f, 0.f}, screen}))
        faults.push_back(where + ": " + a.o->name + " leaves the screen " + Show(a.rect));
      if (a.text) {
        // Its panel: the nearest element from the text up that shows an image.
        for (const GameObject* p = a.o; p; p = p->parent()) {
          if (!VisibleImage(*p) || !p->GetComponent<engine::ui::RectWidget>()) continue;
          Rect pr = p->GetComponent<engine::ui::RectWidget>()->ScreenRect();
          if (!Inside(a.rect, pr))
            faults.push_back(where + ": text of " + a.o->name + " " + Show(a.rect) + " leaves its panel " + p->name +
                             " " + Show(pr));
          break;
        }
      }
      for (const Element& p : els) {
        if (p.order <= a.order || !IsPanel(p.o)) continue;
        if (IsAncestor(p.o, a.o) || IsAncestor(a.o, p.o) || Inside(a.rect, p.rect) || !Intersect(a.rect, p.rect, nullptr))
          continue;
        faults.push_back(where + ": " + a.o->name + " " + Show(a.rect) + " peeks out from under " + p.o->name + " " +
                         Show(p.rect));
      }
      for (size_t j = i + 1; j < els.size(); ++j) {
        const Element& b = els[j];
        Rect part;
        if (!b.control || IsAncestor(a.o, b.o) || IsAncestor(b.o, a.o) || !Intersect(a.rect, b.rect, &part)) continue;
        if (HiddenUnder(b, a, part)) continue;
        faults.push_back(where + ": " + a.o->name + " " + Show(a.rect) + " overlaps " + b.o->name + " " +
                         Show(b.rect));
      }
    }
  }
};

struct Panel {
  std::string name;
  std::function<void(SceneHarness&)> open, close;
};

void SetActive(SceneHarness& h, const char* node, bool on) {
  GameObject* o = h.scene().Find(node);
  ASSERT_NE(o, nullptr) << node;
  o->SetActive(on);
}
Panel Node(const char* node) {
  return {node, [node](SceneHarness& h) { SetActive(h, node, true); },
          [node](SceneHarness& h) { SetActive(h, node, false); }};
}
game::UIManager& Ui() { return *game::UIManager::instance; }
// The cups game's screen in place of the play controls, with its bet button and a banner.
Panel Cups(const char* banner) {
  return {std::string("cups game with ") + banner,
          [banner](SceneHarness& h) {
            h.flow().uiNormal->SetActive(false);
            for (const char* n : {"UiPlaying", "CupsBet", banner}) SetActive(h, n, true);
          },
          [banner](SceneHarness& h) {
            for (const char* n : {"UiPlaying", "CupsBet", banner}) SetActive(h, n, false);
            h.flow().uiNormal->SetActive(true);
          }};
}
game::UpdateThings& Upgrades(SceneHarness& h) { return *h.scene().FindObjectOfType<game::UpdateThings>(); }
// A house ad on the full-screen view, `watched` seconds into it.
Panel AdShown(const char* name, services::ads::AdFormat format, double watched) {
  return {name,
          [format, watched](SceneHarness& h) {
            services::ads::Ad ad;
            ad.format = format;
            ad.network = "house";
            ad.creative = {"house:creative/guard", "The guard is coming. Hide the hole!", 0, 0};
            h.scene().FindObjectOfType<services::AdView>()->Present(ad, [](services::ads::DisplayEvent) {});
            h.StepSeconds(watched);
          },
          [](SceneHarness& h) { h.scene().FindObjectOfType<services::AdView>()->Close(); }};
}

std::vector<Panel> Panels() {
  return {
      {"HUD", [](SceneHarness&) {}, [](SceneHarness&) {}},
      {"settings", [](SceneHarness& h) { h.Tap("settingsButton"); }, [](SceneHarness& h) { h.Tap("closeSettings"); }},
      {"upgrades", [](SceneHarness& h) { Upgrades(h).Open(); }, [](SceneHarness& h) { Upgrades(h).Close(); }},
      {"sell", [](SceneHarness&) { Ui().ShowSell(12345); }, [](SceneHarness&) { Ui().HideSell(); }},
      {"buy",
       [](SceneHarness&) {
         Ui().ShowBuy("Golden shovel", 2500, "Digs twice as fast and breaks the hardest rock in one strike");
       },
       [](SceneHarness&) { Ui().HideBuy(); }},
      Node("RewardRefill"),
      Node("AlertMoney"),
      Node("AlertDollar"),
      {"rating prompt", [](SceneHarness&) { Ui().ShowRate(); }, [](SceneHarness& h) { SetActive(h, "PopupRate", false); }},
      {"tutorial reward", [](SceneHarness&) { Ui().ShowUiDoneTut(); }, [](SceneHarness&) { Ui().ClaimDoneTut(); }},
      {"notice", [](SceneHarness&) { Ui().ShowNotice(true, "The guard is coming!"); },
       [](SceneHarness&) { Ui().ShowNotice(false, ""); }},
      {"sale done", [](SceneHarness&) { Ui().ShowSellDone(12345); }, [](SceneHarness& h) { SetActive(h, "SellDonePop", false); }},
      Node("EnergyDepleted"),
      // The countdown's extra time, offered near its end; measured where its slide ends.
      {"PanelAdd",
       [](SceneHarness& h) {
         Ui().panelEvent->ShowAdd();
         h.StepSeconds(0.6);
       },
       [](SceneHarness& h) { SetActive(h, "PanelAdd", false); }},
      Node("InventoryFull"),
      Node("AlertLunch"),
      Node("AlertEndLunch"),
      Node("HelpPanel"),
      Node("PopupSoda"),
      Node("CanvasRun"),
      Cups("CupsWin"),
      Cups("CupsLose"),
      Cups("AlertMoney"),
      Node("ClaimFLower"),
      Node("SpeedFlower"),
      Node("TungPopupRevive"),
      {"ore info",
       // The crosshair is on an ore: its use control is the tap button, not the hold ring.
       [](SceneHarness& h) {
         SetActive(h, "OreInfoPanel", true);
         Ui().oreNameText->text = "Gold nugget";
         SetActive(h, "openButton", false);
         SetActive(h, "collectButton", true);
       },
       [](SceneHarness& h) {
         SetActive(h, "OreInfoPanel", false);
         SetActive(h, "collectButton", false);
       }},
      // The ball in hand: the throw button where the tool buttons were, the interaction ray off.
      {"ball in hand",
       [](SceneHarness& h) {
         for (const char* n : {"digButton", "breakButton"}) SetActive(h, n, false);
         SetActive(h, "throwButton", true);
       },
       [](SceneHarness& h) {
         SetActive(h, "throwButton", false);
         for (const char* n : {"digButton", "breakButton"}) SetActive(h, n, true);
       }},
      {"upgrades, no money",
       [](SceneHarness& h) {
         Upgrades(h).Open();
         SetActive(h, "upgradeNoMoney", true);
       },
       [](SceneHarness& h) { Upgrades(h).Close(); }},
      // One hint at a time, as the tutorial shows them; the longest.
      {"hint",
       [](SceneHarness& h) {
         for (const char* n : {"TutUpgrade2", "TutDrink1", "TutDrink2"}) SetActive(h, n, false);
         SetActive(h, "TutUpgrade1", true);
       },
       [](SceneHarness& h) { SetActive(h, "TutUpgrade1", false); }},
      {"hint over settings",
       [](SceneHarness& h) {
         SetActive(h, "TutUpgrade1", true);
         h.Tap("settingsButton");
       },
       [](SceneHarness& h) {
         h.Tap("closeSettings");
         SetActive(h, "TutUpgrade1", false);
       }},
      // The longest cause the save layer gives, over the play controls.
      {"save failure",
       [](SceneHarness& h) {
         engine::save::ReportFailure("test", "disk full (commit: database or disk is full)");
         h.Step();
       },
       [](SceneHarness& h) {
         engine::save::ReportSuccess("test");
         SetActive(h, "SaveAlertBanner", false);
       }},
      // Every ore kind in the bag: the longest list of rows.
      {"bag sell",
       [](SceneHarness& h) {
         auto& bag = *game::InventoryManager::Instance;
         bag.totalCapacity = 99;
         for (size_t i = 0; i < engine::EnumCount<game::ObjectType>(); ++i) bag.AddOre(static_cast<game::ObjectType>(i), 12);
         h.Tap("bagSellButton");
       },
       [](SceneHarness& h) {
         h.Tap("closeBagSell");
         game::InventoryManager::Instance->ClearInventory();
       }},
      {"bag sell, empty", [](SceneHarness& h) { h.Tap("bagSellButton"); }, [](SceneHarness& h) { h.Tap("closeBagSell"); }},
      // More lots than rows, the widest numbers, and a payout's line.
      {"auction",
       [](SceneHarness& h) {
         std::vector<game::AuctionItemData> lots;
         for (int i = 0; i < 8; ++i) lots.emplace_back(game::ObjectType::clock, 99, 9999, 989901, 23 * 3600.f + 3599);
         h.scene().FindObjectOfType<game::AuctionManager>()->OpenAndAdd(lots);
         SetActive(h, "AuctionPop", true);
         h.scene().Find("AuctionPopText")->GetComponent<engine::ui::Text>()->text =
             "Auction completed. clockx99 for 989901$.";
       },
       [](SceneHarness& h) {
         auto* a = h.scene().FindObjectOfType<game::AuctionManager>();
         a->Close();
         a->itemsData.items.clear();
         h.prefs().DeleteKey("dataAuction");
       }},
      {"auction, empty", [](SceneHarness& h) { h.Tap("auctionButton"); }, [](SceneHarness& h) { h.Tap("closeAuction"); }},
      AdShown("rewarded ad", services::ads::AdFormat::Rewarded, 1),
      AdShown("interstitial ad at its end", services::ads::AdFormat::Interstitial, services::kInterstitialAdSeconds + 0.1),
      // The one hint that speaks about a dialog while it is open.
      {"upgrade hint in the upgrades panel",
       [](SceneHarness& h) {
         Upgrades(h).Open();
         SetActive(h, "TutUpgrade2", true);
       },
       [](SceneHarness& h) {
         SetActive(h, "TutUpgrade2", false);
         Upgrades(h).Close();
       }},
  };
}

// Every lesson's text in the lesson bar, with the count the picking lessons add.
// The passing banners of the HUD, each over an open dialog: they give way as the hints do.
std::vector<Panel> BannersOverADialog() {
  std::vector<Panel> out;
  for (const char* n : {"Notice", "EnergyDepleted", "InventoryFull", "AlertLunch"})
    out.push_back({std::string(n) + " over upgrades",
                   [n](SceneHarness& h) {
                     SetActive(h, n, true);
                     if (std::string(n) == "Notice") Ui().ShowNotice(true, "The guard is coming!");
                     Upgrades(h).Open();
                   },
                   [n](SceneHarness& h) {
                     Upgrades(h).Close();
                     SetActive(h, n, false);
                   }});
  return out;
}

// The busted screen with each reason's text.
std::vector<Panel> BustedScreens() {
  std::vector<Panel> out;
  for (auto r : {game::ReasonDie::tool, game::ReasonDie::box, game::ReasonDie::toilet, game::ReasonDie::outside})
    out.push_back({"busted " + std::to_string(static_cast<int>(r)), [r](SceneHarness&) { Ui().ShowBusted(true, r); },
                   [](SceneHarness&) { Ui().ShowBusted(false, game::ReasonDie::none); }});
  return out;
}

std::vector<Panel> Lessons() {
  std::vector<Panel> out;
  for (const auto& m : scenes::LoadData("missions.json").value("missions", nlohmann::json::array())) {
    std::string t = m.value("des", std::string()) + "<color=yellow> (3/3)</color>";
    out.push_back({"lesson \"" + t.substr(0, 24) + "...\"",
                   [t](SceneHarness& h) { h.scene().Find("MissionText")->GetComponent<engine::ui::Text>()->text = t; },
                   [](SceneHarness&) {}});
  }
  return out;
}

TEST(HudLayout, NoControlsOverlapAndNoTextLeavesItsPanelAtAnyWindowSize) {
  // Past the tenth lesson the guard's countdown runs, so the event panel and its button show.
  SceneHarness h([](engine::PrefStore& p) {
    p.SetInt("IndexMission", 11);
    p.SetInt("drillUnlocked", 1);
  });
  h.StepSeconds(1);
  // Every play control a later game shows, all at once: the worst case for the dialogs. What
  // the crosshair targets picks the tool buttons each frame; it is held still for the check.
  h.scene().FindObjectOfType<game::InteractObjs>()->SetEnabled(false);
  for (const char* n : {"digButton", "breakButton", "jetPack", "drillButton", "JoystickBase"}) SetActive(h, n, true);
  h.Step();
  for (const char* n : {"digButton", "breakButton", "jetPack", "drillButton", "JoystickBase"})
    ASSERT_TRUE(h.Active(n)) << n << " was hidden again; the check would miss it";
  ASSERT_TRUE(engine::render::HudFontMetrics().loaded()) << "the HUD font is needed to measure texts";
  const glm::ivec2 sizes[] = {{640, 360}, {800, 600}, {1280, 720}, {1920, 1080}, {2560, 1440}};
  std::vector<std::string> faults;
  for (glm::ivec2 size : sizes) {
    h.systems().input.InjectScreenSize(glm::vec2(size));
    h.Step();
    std::vector<Panel> panels = Lessons();
    for (Panel& p : Panels()) panels.push_back(std::move(p));
    for (Panel& p : BustedScreens()) panels.push_back(std::move(p));
    for (Panel& p : BannersOverADialog()) panels.push_back(std::move(p));
    for (const Panel& p : panels) {
      p.open(h);
      h.Step();
      Checker c;
      c.screen = glm::vec2(size);
      int order = 0;
      h.scene().Each<engine::ui::Canvas>([&](engine::ui::Canvas* canvas) {
        GameObject* up = canvas->gameObject()->parent();
        if (!(up && engine::ui::CanvasOf(*up))) c.Walk(canvas->gameObject(), order);
      });
      const std::string where = std::to_string(size.x) + "x" + std::to_string(size.y) + " " + p.name;
      c.Check(where, faults);
      // A check that saw nothing passes for nothing: the lesson bar and the panel must be there.
      if (!c.Shows("MissionText") && p.name.rfind("lesson", 0) == 0) faults.push_back(where + ": no lesson text shown");
      if (!c.Shows("AdTitle") && p.name.find(" ad") != std::string::npos) faults.push_back(where + ": no ad shown");
      p.close(h);
      h.Step();
    }
  }
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults:\n" << all;
}

}  // namespace
