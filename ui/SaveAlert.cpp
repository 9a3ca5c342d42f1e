#include "ui/SaveAlert.h"

#include "engine/core/SaveStatus.h"

namespace game {

SaveAlert* SaveAlert::Build(engine::Scene& scene, engine::GameObject* canvas) {
  auto* holder = scene.CreateObject("SaveAlert", canvas);
  holder->AddComponent<engine::ui::RectWidget>();  // the whole screen: the banner is placed in it
  auto* alert = holder->AddComponent<SaveAlert>();
  auto* banner = scene.CreateObject("SaveAlertBanner", holder);
  banner->AddComponent<engine::ui::RectWidget>()->SetBox({0.5f, 0.5f}, {0.f, -100.f}, {560.f, 64.f});  // above the crosshair, clear of the controls
  auto* back = banner->AddComponent<engine::ui::Image>();
  back->color = {0.55f, 0.08f, 0.06f, 0.85f};
  back->raycastTarget = false;
  auto* text = scene.CreateObject("SaveAlertText", banner);
  text->AddComponent<engine::ui::RectWidget>()->SetBox({0.5f, 0.5f}, {0.f, 0.f}, {540.f, 60.f});
  alert->label = text->AddComponent<engine::ui::Text>();
  alert->label->fontSize = 22.f;
  alert->label->wrap = true;  // the longest cause takes two lines
  alert->banner = banner;
  banner->SetActive(false);
  return alert;
}

void SaveAlert::Update() {
  if (!banner || !label) return;
  if (auto problem = engine::save::CurrentProblem(); problem && problem->episode != shownEpisode_) {
    shownEpisode_ = problem->episode;
    label->text = "Progress cannot be saved: " + problem->cause;
    shownFor_ = 0;
    banner->SetActive(true);
    return;
  }
  if (!banner->activeSelf()) return;
  shownFor_ += time().unscaledDeltaTime;  // the clock may stand still (settings open)
  if (shownFor_ >= kShowSeconds) banner->SetActive(false);
}

}  // namespace game
