#include "game/trade/WaterToGive.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenSystem.h"

#include <algorithm>

namespace game {

namespace {

engine::tween::Tween MoveY(engine::Transform* t, float y, float seconds, uint64_t owner) {
  return engine::tween::Tweens()
      .To([t] { return t->localPosition().y; }, [t](float v) { t->SetLocalPosition({t->localPosition().x, v, t->localPosition().z}); }, y, seconds)
      .SetOwner(owner);
}

}  // namespace

void WaterToGive::Give(int price, engine::Transform* posCollect, std::function<void()> onDone) {
  if (busy()) Finish();
  if (rest_.size() != waters.size()) {
    rest_.clear();
    for (engine::GameObject* w : waters)
      rest_.push_back(w ? Rest{w->transform().localPosition(), w->transform().localScale()} : Rest{});
  }
  tweens_.clear();
  for (size_t i = 0; i < waters.size(); ++i) Restore(i);
  pending_ = std::move(onDone);
  running_ = true;

  engine::GameObject* h = Holder();
  h->transform().SetLocalPosition({h->transform().localPosition().x, kHiddenY, h->transform().localPosition().z});
  size_t shown = price > 0 ? std::min(static_cast<size_t>(price), waters.size()) : 0;
  for (size_t i = 0; i < waters.size(); ++i)
    if (waters[i]) waters[i]->SetActive(i < shown);
  h->SetActive(true);
  // The collect point is someone else's object: it is looked up again for every bottle.
  engine::ObjectHandle target = posCollect ? posCollect->gameObject()->handle() : engine::ObjectHandle{};
  tweens_.push_back(MoveY(&h->transform(), kShownY, kMoveSeconds, gameObject()->id()).OnComplete([this, target] {
    routine_ = StartRoutine(Fly(target));
  }));
}

void WaterToGive::Restore(size_t i) {
  if (i >= waters.size() || i >= rest_.size() || !waters[i]) return;
  engine::Transform& t = waters[i]->transform();
  t.SetLocalPosition(rest_[i].position);
  t.SetLocalScale(rest_[i].scale);
}

engine::Routine WaterToGive::Fly(engine::ObjectHandle posCollect) {
  auto& tweens = engine::tween::Tweens();
  uint64_t owner = gameObject()->id();
  // Every bottle takes its turn, the hidden ones too, so the payment always lasts as long.
  for (size_t i = 0; i < waters.size(); ++i) {
    engine::GameObject* bottle = waters[i];
    if (bottle) {
      engine::Transform* t = &bottle->transform();
      engine::GameObject* to = runtime().Resolve(posCollect);
      glm::vec3 target = to ? to->transform().position() : t->position();
      tweens_.push_back(tweens
                            .To([t] { return t->position(); }, [t](glm::vec3 p) { t->SetPosition(p); }, target,
                                kFlightSeconds)
                            .SetOwner(owner));
      // Both flight tweens end in the same update; the later one puts the bottle back.
      tweens_.push_back(tweens
                            .To([t] { return t->localScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                rest_[i].scale * 0.5f, kFlightSeconds)
                            .SetOwner(owner)
                            .OnComplete([this, bottle, i] {
                              bottle->SetActive(false);
                              Restore(i);
                            }));
    }
    co_await engine::Seconds{kBetweenBottles};
  }
  std::function<void()> done = std::move(pending_);
  pending_ = nullptr;
  if (done) done();
  engine::GameObject* h = Holder();
  tweens_.push_back(MoveY(&h->transform(), kHiddenY, kMoveSeconds, owner).OnComplete([this, h] {
    running_ = false;
    h->SetActive(false);
  }));
}

void WaterToGive::Finish() {
  StopRoutine(routine_);
  routine_ = {};
  auto& tweens = engine::tween::Tweens();
  for (auto t : tweens_) tweens.Kill(t);
  tweens_.clear();
  for (size_t i = 0; i < waters.size(); ++i) {
    Restore(i);
    if (waters[i]) waters[i]->SetActive(false);
  }
  engine::GameObject* h = Holder();
  h->transform().SetLocalPosition({h->transform().localPosition().x, kHiddenY, h->transform().localPosition().z});
  running_ = false;
  std::function<void()> done = std::move(pending_);
  pending_ = nullptr;
  if (h != gameObject()) h->SetActive(false);
  if (done) done();
}

void WaterToGive::OnDisable() {
  if (!busy()) return;
  // Only the scene closing switches this object off mid-payment. The holder and the bottles
  // may already be gone, so nothing of theirs is touched (the next Give puts them back), and
  // what the payment was for may be gone too, so its follow-up is not run.
  if (pending_) engine::log::Warn("water: a payment was cut short by the scene closing; its follow-up is dropped");
  pending_ = nullptr;
  running_ = false;
  StopRoutine(routine_);
  routine_ = {};
  auto& tweens = engine::tween::Tweens();
  for (auto t : tweens_) tweens.Kill(t);
  tweens_.clear();
}

}  // namespace game
