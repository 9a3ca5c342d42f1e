#pragma once
// The two modal pop-ups the tutorial chain opens on the gameplay HUD: the rating prompt (five
// stars, RATE, LATER) filled into the data-made "PopupRate" node, and the tutorial-complete
// reward panel (CLAIM) built here under the canvas, hidden. Their buttons are named HUD
// controls ("rateStar1".."rateStar5", "rateButton", "rateLaterButton", "claimDoneTutButton"),
// so scripts and the bot tap them by name.
//
// Wires `ui->popupRate`, `ui->rate` and `ui->uiDoneTut`, and the clock hooks of both pop-ups to
// the scene's FlowManager (looked up when they run, so the flow may be built before or after).
// A missing "PopupRate" node is logged and a node of the same shape is made in its place; a
// null canvas or UIManager is logged and nothing is built.
#include "engine/core/Scene.h"

namespace game {
class UIManager;
}  // namespace game

namespace scenes {

void BuildRateAndDoneTut(engine::Scene& scene, engine::GameObject* canvas, game::UIManager* ui);

}  // namespace scenes
