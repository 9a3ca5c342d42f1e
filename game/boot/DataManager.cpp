/*
 * Drives the loading screen on three tracks that run side by side: a per-frame counter for the
 * bar, coroutines for the start-up and the scene load, and a chain of tweens for the tips. The
 * first two meet in `target`, which the coroutines raise and the counter chases, so the bar shows
 * elapsed time and not the load's own progress.
 */
#include "game/boot/DataManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "ui/SliderPro.h"

#include <algorithm>

namespace game {

namespace {
constexpr float kTipFade = 0.5f;
}

void DataManager::Start() {
  tipRandom_ = runtime().random;
  if (playBtn) playBtn->onClick.AddListener([this] { Play(); });
  StartRoutine(Loading());
  target = 90;
}

void DataManager::Update() {
  // At the default speed of 50 the count takes 1.8 s to reach 90 and waits there; the last 10
  // units take 0.2 s once a routine sets 100.
  if (target > count) count += runtime().time.deltaTime * speed;
  if (bar) bar->Value(count / 100.f);
}

// The tip tweens capture `this`; NextTip tags them with the same object id so that they can be
// stopped here before the component is gone.
void DataManager::OnDestroy() { engine::tween::Tweens().KillOwner(gameObject()->id()); }

void DataManager::SetTipAlpha(float a) {
  if (tipText) tipText->color.a = a;
}

// Each round schedules the next, so a missing tipText ends the chain for good. With transDuration
// 3 the wait is 2 s; below 1 it is clamped to 0 and a round lasts just the two fades.
void DataManager::NextTip() {
  if (!tipText) return;
  auto& tw = engine::tween::Tweens();
  const uint64_t owner = gameObject()->id();
  auto get = [this] { return tipText->color.a; };
  auto set = [this](float a) { SetTipAlpha(a); };
  tw.To(get, set, 0.f, kTipFade).SetEase(engine::tween::Ease::Linear).SetOwner(owner).OnComplete([this, owner, get, set] {
    if (!tips.empty())
      tipText->text = tips[static_cast<size_t>(tipRandom_.Range(0, static_cast<int>(tips.size())))];
    auto& tw2 = engine::tween::Tweens();
    tw2.To(get, set, 1.f, kTipFade).SetEase(engine::tween::Ease::Linear).SetOwner(owner).OnComplete([this] {
      Invoke([this] { NextTip(); }, std::max(0.f, transDuration - 2 * kTipFade));
    });
  });
}

engine::Routine DataManager::Loading() {
  NextTip();
  if (init) {
    init->Init();
    // The link is tested again on each poll: if it empties during the wait, the wait ends instead
    // of calling through it.
    co_await engine::Until{[this] { return !init || init->IsLoadedDone(); }};
  } else {
    engine::log::Error("loading scene: no remote start-up; going on with the built-in values");
  }
  if (isTest) engine::Prefs().SetInt("CurrentMoney", 99999);
  if (init && init->IsShowChooseMode() != 0) {
    if (objLoading) objLoading->SetActive(false);
    if (objChooseMap) objChooseMap->SetActive(true);
    FirstAds();
    target = 100;
    co_return;
  }
  co_await LoadGameplay(false);
}

engine::Routine DataManager::LoadGameplay(bool forPlay) {
  load_ = runtime().LoadSceneAsync(gameplayIndex);
  load_->allowSceneActivation = false;
  co_await engine::Until{[this] { return load_->progress >= 0.9f || load_->isDone; }};
  // On the way through Play the mode branch of Loading has already set 100 and run the first-ads
  // step, so neither is repeated.
  if (!forPlay) target = 100;
  co_await engine::Seconds{1.f};
  load_->allowSceneActivation = true;
  if (!forPlay) FirstAds();
}

void DataManager::FirstAds() {
  if (!ads) return;  // the missing link is logged when the scene loads
  bool firstOA = init && init->IsShowFirstOA() == 1;
  if (firstOA && (engine::Prefs().HasKey("FIRST_PLAY") || init->FirstSessionOA() == 1)) ads->ShowOpenAds();
  ads->TryShowFirstBanner();
}

void DataManager::Play() {
  if (playPressed_) return;  // one load; a second tap while it runs changes nothing
  playPressed_ = true;
  if (analytics) analytics->LogButton("escape_mode");
  if (ads) ads->ShowForcedAds("btnStart");
  if (loadingMap) loadingMap->SetActive(true);
  StartRoutine(LoadGameplay(true));
}

}  // namespace game
