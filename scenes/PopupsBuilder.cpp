/*
 * Describes two HUD dialogs as JSON nodes, has Hud create them, then connects their buttons to
 * game code. BuildRateAndDoneTut checks its arguments and runs BuildRate and BuildDoneTut, which
 * share the node helpers and the clock hook. The Hud objects are local and serve to find the new
 * nodes by name, so whatever is needed later is stored in the PopupRate component or the UIManager
 * before they go. Node names link the two halves: the name given to a button must match the one
 * passed to Bind.
 */
#include "scenes/PopupsBuilder.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/flow/FlowManager.h"
#include "scenes/Hud.h"
#include "ui/PopupRate.h"
#include "ui/UIManager.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace scenes {
namespace {

using nlohmann::json;

// The look the other HUD dialogs share.
const json kPanelColour = {0.1, 0.1, 0.12, 0.92};
const json kGoColour = {0.2, 0.6, 0.3, 1};
const json kBackColour = {0.45, 0.45, 0.45, 1};
const json kStarSlotColour = {0.26, 0.26, 0.3, 1};
const json kStarColour = {1, 0.8, 0.15, 1};

// An empty parent leaves the key out, and the node then belongs directly under the object handed
// to Hud::Build.
json Node(const std::string& name, const std::string& parent, json anchor, json centre, json size) {
  json n = {{"name", name}, {"anchor", anchor}, {"centre", centre}, {"size", size}};
  if (!parent.empty()) n["parent"] = parent;
  return n;
}

// Labels are anchored to the middle of their parent. The titles overwrite anchor and centre
// afterwards to hang from the top edge instead.
json Label(const std::string& name, const std::string& parent, json centre, json size, float fontSize,
           const std::string& text, json colour = {1, 1, 1, 1}) {
  json n = Node(name, parent, {0.5, 0.5}, centre, size);
  n["text"] = text;
  n["fontSize"] = fontSize;
  n["color"] = colour;
  return n;
}

// A button and its caption, which lets the touch through to the button.
void AddButton(json& nodes, const std::string& name, const std::string& parent, json anchor, json centre,
               json size, json colour, const std::string& caption, float fontSize) {
  json b = Node(name, parent, anchor, centre, size);
  b["image"] = colour;
  b["control"] = "button";
  nodes.push_back(b);
  // The caption has the button's name as parent and the button's full size, so it covers the
  // button exactly.
  json l = Label(name + "Label", name, {0, 0}, size, fontSize, caption);
  l["raycast"] = false;
  nodes.push_back(l);
}

// A name with no Button behind it is skipped silently, so a misspelt name shows up only as a
// button that does nothing.
void Bind(const Hud& hud, const std::string& name, std::function<void()> fn) {
  if (auto* b = hud.Part<engine::ui::Button>(name)) b->onClick.AddListener(std::move(fn));
}

void SetClock(float m) {
  if (auto* flow = game::FlowManager::instance)
    flow->gameTimeMultiplier = m;
  else
    engine::log::Warn("pop-ups: no FlowManager; the clock is left as it is");
}

// Looks under the canvas first, then through the whole scene, and makes a hidden 600 by 360 panel
// only when both fail. An existing node keeps its own look and active state.
engine::GameObject* FindRateNode(engine::Scene& scene, engine::GameObject* canvas) {
  if (engine::Transform* t = canvas->transform().Find("PopupRate")) return t->gameObject();
  if (engine::GameObject* o = scene.Find("PopupRate")) return o;
  engine::log::Warn("pop-ups: no 'PopupRate' HUD node; one is made under the canvas");
  json shell = json::array({Node("PopupRate", "", {0.5, 0.5}, {0, 0}, {600, 360})});
  shell[0]["image"] = kPanelColour;
  shell[0]["active"] = false;
  Hud hud;
  hud.Build(scene, canvas, shell);
  return hud.Node("PopupRate");
}

void BuildRate(engine::Scene& scene, engine::GameObject* canvas, game::UIManager* ui) {
  engine::GameObject* node = FindRateNode(scene, canvas);
  json nodes = json::array();
  json title = Label("RateTitle", "", {0, 0}, {560, 56}, 40, "Enjoying the game?");
  title["anchor"] = {0.5, 0};
  title["centre"] = {0, 56};
  nodes.push_back(title);
  for (int i = 1; i <= game::PopupRate::kStars; ++i) {
    std::string name = "rateStar" + std::to_string(i);
    // With five stars the centres fall at -200, -100, 0, 100 and 200; at 84 wide, that leaves gaps
    // of 16. The 3 is the middle star's number, so it has to change along with kStars.
    json star = Node(name, "", {0.5, 0.5}, {(i - 3) * 100, -12}, {84, 84});
    star["image"] = kStarSlotColour;
    star["texture"] = "star";  // the slot and the fill are star shapes; the whole square takes the tap
    star["control"] = "button";
    nodes.push_back(star);
    json fill = Node(name + "Fill", name, {0.5, 0.5}, {0, 0}, {70, 70});
    fill["image"] = kStarColour;
    fill["texture"] = "star";
    // The fill lies over its star button and must not take the touch, or taps on a filled star
    // would miss the button.
    fill["raycast"] = false;
    nodes.push_back(fill);
  }
  // Anchored to the bottom edge. The two buttons span -240 to -20 and 20 to 240, which leaves 40
  // between them.
  AddButton(nodes, "rateLaterButton", "", {0.5, 1}, {-130, -62}, {220, 76}, kBackColour, "LATER", 34);
  AddButton(nodes, "rateButton", "", {0.5, 1}, {130, -62}, {220, 76}, kGoColour, "RATE", 34);
  Hud hud;
  hud.Build(scene, node, nodes);

  // The node may come from data with these components already on it, so each is added only if
  // absent.
  if (!node->GetComponent<engine::ui::ModalPanel>()) node->AddComponent<engine::ui::ModalPanel>();
  auto* rate = node->GetComponent<game::PopupRate>();
  if (!rate) rate = node->AddComponent<game::PopupRate>();
  // Emptied first because the component may be an existing one. The fills are then pushed from
  // left to right, so position 0 belongs to rateStar1.
  rate->stars.clear();
  for (int i = 1; i <= game::PopupRate::kStars; ++i) {
    std::string name = "rateStar" + std::to_string(i);
    rate->stars.push_back(hud.Node(name + "Fill"));
    // Names count from 1 but OnClickStar gets a count from 0: rateStar4 sends 3. The lambda copies
    // i, as the loop variable is gone by the time of the click.
    Bind(hud, name, [rate, i] { rate->OnClickStar(i - 1); });
  }
  Bind(hud, "rateButton", [rate] { rate->Submit(); });
  Bind(hud, "rateLaterButton", [rate] { rate->CloseRate(); });
  rate->setClock = SetClock;
  ui->popupRate = node;
  ui->rate = rate;
}

void BuildDoneTut(engine::Scene& scene, engine::GameObject* canvas, game::UIManager* ui) {
  std::string reward = std::to_string(game::UIManager::kDoneTutReward);
  json nodes = json::array();
  json panel = Node("UiDoneTut", "", {0.5, 0.5}, {0, 0}, {600, 320});
  panel["image"] = kPanelColour;
  panel["active"] = false;
  panel["modal"] = true;
  // The panel goes into the list ahead of the title, label and button that name it as their
  // parent.
  nodes.push_back(panel);
  json title = Label("DoneTutTitle", "UiDoneTut", {0, 0}, {560, 60}, 44, "Tutorial complete!");
  title["anchor"] = {0.5, 0};
  title["centre"] = {0, 60};
  nodes.push_back(title);
  // Both amounts come from the same kDoneTutReward constant, so the text follows when it changes.
  nodes.push_back(Label("DoneTutReward", "UiDoneTut", {0, -14}, {560, 50}, 36, "+" + reward + " $   +" + reward + " cash",
                        {1, 0.85, 0.3, 1}));
  AddButton(nodes, "claimDoneTutButton", "UiDoneTut", {0.5, 1}, {0, -62}, {260, 80}, kGoColour, "CLAIM", 36);
  Hud hud;
  hud.Build(scene, canvas, nodes);
  Bind(hud, "claimDoneTutButton", [ui] { ui->ClaimDoneTut(); });
  ui->uiDoneTut = hud.Node("UiDoneTut");
  ui->setClock = SetClock;
}

}  // namespace

void BuildRateAndDoneTut(engine::Scene& scene, engine::GameObject* canvas, game::UIManager* ui) {
  if (!canvas || !ui) {
    // The message names what is absent; when both are null it names the canvas.
    engine::log::Warn("pop-ups: no {}; the rating prompt and the tutorial reward panel are not built",
                      canvas ? "UIManager" : "canvas");
    return;
  }
  BuildRate(scene, canvas, ui);
  BuildDoneTut(scene, canvas, ui);
}

}  // namespace scenes
