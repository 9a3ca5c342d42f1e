#include "services/billboards/Billboard.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/WorldText.h"
#include "engine/ui/PixelImages.h"

#include <algorithm>
#include <cmath>

namespace services::billboards {
namespace {

// The face before its first creative, and under a creative with no picture: a screen switched off.
constexpr glm::vec4 kBlank{0.12f, 0.12f, 0.14f, 1.f};

}  // namespace

Panel Billboard::panel() const {
  const glm::mat4 m = gameObject()->transform().WorldMatrix();
  Panel p;
  p.centre = glm::vec3(m[3]);
  p.halfRight = glm::vec3(m[0]) * (size.x * 0.5f);
  p.halfUp = glm::vec3(m[1]) * (size.y * 0.5f);
  p.normal = -glm::normalize(glm::vec3(m[2]));
  return p;
}

void Billboard::Start() {
  if (!material) engine::log::Error("billboard '{}': no material for its face; its creatives show nowhere", placement);
  if (material) {
    material->SetTexture("white");
    material->SetColor("_Color", kBlank);
  }
  Request();
}

void Billboard::Request() {
  if (loading_) return;
  if (!ads) {
    if (!saidNoAds_) engine::log::Error("billboard '{}': no ad layer to ask for a creative", placement);
    saidNoAds_ = true;
    retryIn_ = retrySeconds;
    return;
  }
  loading_ = true;
  retryIn_ = -1;
  const int w = std::max(1, pictureWidth);
  const int h = std::max(1, static_cast<int>(std::lround(w * size.y / std::max(size.x, 0.01f))));
  std::weak_ptr<int> alive = alive_;
  ads->LoadBillboard(unit, w, h, [this, alive](ads::BillboardLoad load) {
    if (alive.expired()) return;
    Show(std::move(load));
  });
}

void Billboard::Show(ads::BillboardLoad load) {
  loading_ = false;
  if (!load.creative) {
    engine::log::Info("billboard '{}': no creative ({}); asking again in {} s", placement, load.reason, retrySeconds);
    retryIn_ = retrySeconds;
    return;
  }
  // The creative it replaces was dropped unseen: its exchange hears so.
  if (creative_ && !clock_.fired()) creative_->ad.Notify(ads::Notice::Loss, ads::kLossExpired);
  creative_ = std::move(load.creative);
  const ads::BillboardCreative& c = *creative_;
  if (material) {
    if (!c.rgba.empty() && engine::ui::PutPixels(pictureName(), c.width, c.height, c.rgba)) {
      material->SetTexture(pictureName());
      material->SetColor("_Color", glm::vec4(1.f));
    } else {
      material->SetTexture("white");
      material->SetColor("_Color", kBlank);
    }
  }
  if (title) {
    title->text = c.title;
    const float chars = static_cast<float>(std::max<std::size_t>(c.title.size(), 1));
    // The font's characters average about 0.42 of a line's height across; the title keeps a
    // tenth of the face free at each side.
    title->size = std::min(titleHeight, size.x * 0.8f / (0.42f * chars));
  }
  c.ad.Notify(ads::Notice::Win);
  clock_.Reset();
  showingFor_ = 0;
  countedAt_ = -1;
  ++shown_;
  engine::log::Debug("billboard '{}': showing '{}' of {}", placement, c.title, c.ad.network);
}

void Billboard::LateUpdate() {
  const double dt = time().unscaledDeltaTime;
  if (retryIn_ >= 0 && (retryIn_ -= dt) < 0) Request();
  if (!creative_) return;
  showingFor_ += dt;
  sighting_ = {};
  const engine::render::Camera* camera = engine::render::Camera::main;
  // A creative counted already has nothing more to prove until the next one: no rays for it.
  if (camera && !clock_.fired() && !(ads && ads->WorldCovered()))
    sighting_ = Measure(panel(), View::Of(*camera), engine::physics::PhysicsWorld::current(), occluders, &rays_);
  else
    rays_ = {};  // what the rays found is not kept across a pause in the measuring
  if (clock_.Advance(sighting_.viewable, dt)) {
    ++impressions_;
    countedAt_ = showingFor_;
    creative_->ad.Notify(ads::Notice::Billing);
    if (ads) ads->CountBillboardImpression(placement, creative_->ad);
  }
  const bool due = countedAt_ >= 0 ? showingFor_ - countedAt_ >= holdAfterImpression : showingFor_ >= maxCreativeSeconds;
  if (due && retryIn_ < 0) Request();
}

void Billboard::OnDestroy() {
  if (creative_ && !clock_.fired()) creative_->ad.Notify(ads::Notice::Loss, ads::kLossExpired);
  engine::ui::DropPixels(pictureName());
}

}  // namespace services::billboards
