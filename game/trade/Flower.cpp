#include "game/trade/Flower.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {
// The timer bar grows along x only.
void SetWidth(engine::Transform& bar, float width) {
  glm::vec3 s = bar.localScale();
  bar.SetLocalScale({width, s.y, s.z});
}
}  // namespace

void Flower::Init() {
  if (!(timeClaim > 0) || scaleTime <= 0) {
    engine::log::Warn("flower: timeClaim {} and scaleTime {} cannot make growth stages; using 1200 and 4",
                      timeClaim, scaleTime);
    timeClaim = 1200;
    scaleTime = 4;
  }
  // Outside lunch the plant still stands in the canteen at the size it had grown to. A showing
  // that came first has already read the store and counts on.
  if (isShow) return;
  timeNow = LoadSaved(0);
  if (flower) flower->SetLocalScale(glm::vec3(StageScale()));
}

float Flower::LoadSaved(float fallback) const {
  engine::PrefStore& prefs = engine::Prefs();
  std::string key = SaveKey();
  if (!prefs.HasKey(key)) return fallback;
  float v = prefs.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
  if (std::isfinite(v) && v >= 0) return v;
  engine::log::Warn("flower: saved growth {} = {} is unusable; the flower starts again from 0", key, v);
  return 0;
}


void Flower::Save() { engine::Prefs().SetFloat(SaveKey(), timeNow); }

float Flower::StageScale() const {
  float stageLength = timeClaim / static_cast<float>(scaleTime);
  int stage = stageLength > 0 ? static_cast<int>(std::floor(timeNow / stageLength)) : 1;
  // Growth while hidden can run far past ripe; the plant stays at its ripe size then.
  int c = std::clamp(stage, 1, std::max(1, scaleTime));
  return kStageScale * static_cast<float>(c);
}

void Flower::InitScale() {
  if (!flower) return;
  auto& tweens = engine::tween::Tweens();
  tweens.Kill(scaleTween_);
  engine::Transform* t = flower;
  scaleTween_ = tweens
                    .To([t] { return t->localScale(); }, [t](glm::vec3 v) { t->SetLocalScale(v); },
                        glm::vec3(StageScale()), kScaleSeconds)
                    .SetOwner(t->gameObject()->id());
}

void Flower::OnShow() {
  std::string key = SaveKey();
  if (engine::Prefs().HasKey(key)) {
    float grown = static_cast<float>(time().time) - savedTime;
    timeNow = LoadSaved(0) + std::max(0.f, grown);
  } else {
    timeNow = timeClaim - 30;  // a new flower is close to ripe, so the first lunch shows a harvest
  }
  Show(panelSunFlower, true);
  if (timeNow >= timeClaim) {
    // Harvesting itself waits for the next tick, which sets canClaim.
    Show(waterIc, false);
    Show(claimIc, true);
  } else {
    canWater = true;
    Show(claimIc, false);
    Show(waterIc, true);
  }
  InitScale();
  isShow = true;
}

void Flower::OnHide() {
  Save();
  savedTime = static_cast<float>(time().time);
  Show(panelSunFlower, false);
  isShow = false;
}

void Flower::Ripe() {
  canWater = false;
  canClaim = true;
  Show(claimIc, true);
  Show(waterIc, false);
  InitScale();
  isShow = false;  // a ripe flower stops counting
  Show(panelTime, false);
}

void Flower::OnUpdateTime() {
  if (!isShow) return;
  timeNow += 1;
  if (timeNow >= timeClaim) {
    Ripe();
    return;
  }
  canClaim = false;
  Show(claimIc, false);
  float r = timeClaim - timeNow;
  if (textTimeFlower)
    textTimeFlower->text = engine::fmt2::TwoFields(static_cast<long long>(std::floor(r / 60)),
                                                   static_cast<long long>(std::floor(std::fmod(r, 60.f))));
  if (imageTimeFlower) SetWidth(*imageTimeFlower, timeNow / timeClaim * widthFull);
  Show(panelTime, true);
  if (flower && std::abs(flower->localScale().x - StageScale()) > 1e-3f) InitScale();
}

void Flower::Interact() {
  if (canClaim)
    Claim();
  else if (canWater)
    Watering();
  else if (showSpeedFlower)
    showSpeedFlower();
}

void Flower::Claim() {
  if (sound) sound->PlayInteract();
  Show(claimIc, false);
  canClaim = false;
  Show(waterIc, true);
  canWater = true;
  timeNow = 0;
  Save();
  isShow = true;
  InitScale();
  if (textTimeFlower) textTimeFlower->text = "00:00";
  if (imageTimeFlower) SetWidth(*imageTimeFlower, 0);
  if (showClaimFlower) showClaimFlower();
}

void Flower::Watering() {
  if (sound) sound->PlayInteract();
  engine::log::Info("Water");
  Show(waterIc, false);
  timeNow += timeSkip;
  Save();
  canWater = false;
  InitScale();
  if (analytics) analytics->LogButton("watering");
}

void Flower::SpeedUp() {
  if (sound) sound->PlayButton();
  if (!rewardedAds) {
    engine::log::Info("flower: no rewarded ad layer; the speed-up is not granted");
    return;
  }
  // The ad may answer after the scene has gone: the reward checks that the flower still exists.
  engine::ObjectHandle self = gameObject()->handle();
  engine::Runtime* rt = &runtime();
  rewardedAds->ShowRewaredAds("harvest_now", [this, self, rt] {
    if (engine::Runtime::current() != rt || !rt->Resolve(self)) return;
    if (hideSpeedFlower) hideSpeedFlower();
    timeNow = timeClaim;
    Save();
    Ripe();
  });
}

}  // namespace game
