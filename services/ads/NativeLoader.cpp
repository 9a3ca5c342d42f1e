/*
 * Keeps a native overlay ad on hand with one request at a time. RequestAt sends it, and the
 * completion either stores the ad or calls Walk, which moves index_ and calls RequestAt again, so
 * the answers themselves drive the walk. Completions get no time of their own: they use now_, as
 * left by the last call that passed one.
 */
#include "services/ads/NativeLoader.h"

#include "engine/core/Log.h"

namespace services::ads {

void NativeLoader::Configure(std::optional<NativeSettings> settings) { settings_ = std::move(settings); }

void NativeLoader::Request(double now) {
  now_ = now;
  RequestAt(index_);
}

void NativeLoader::RequestAt(int i) {
  if (!settings_ || ad_ || loading_ || pausing()) return;
  const std::vector<std::string>& units = settings_->units;
  const std::string unit = i >= 0 && i < static_cast<int>(units.size()) ? units[i] : std::string();
  if (unit.empty()) return;
  if (!network_) {
    engine::log::Error("ads: no network to load a native overlay from");
    return;
  }
  loading_ = true;
  std::weak_ptr<int> alive = alive_;
  LoadRequest r{AdFormat::Banner, unit, 0};
  r.native = true;
  network_->Load(r, [this, alive, unit](LoadOutcome o) {
    if (alive.expired()) return;
    // Cleared before Walk, because RequestAt refuses to send while a load is under way.
    loading_ = false;
    if (o.ad && !o.ad->creative.title.empty()) {
      engine::log::Info("Native Overlay ad loaded with response : {} {} cpm {}", o.ad->network, unit, o.ad->cpm);
      ad_ = std::move(o.ad);
      index_ = 0;
      walks_ = 0;
      loadedAt_ = now_;
      return;
    }
    if (o.ad) engine::log::Warn("ads: the native overlay of '{}' has no title; the next unit is tried", unit);
    else if (o.reason == "no bid") engine::log::Info("ads: no native overlay from '{}'", unit);
    else engine::log::Error("Native Overlay ad failed to load an ad  with error: {}", o.reason);
    Walk();
  });
}

void NativeLoader::Walk() {
  ++index_;
  if (index_ >= static_cast<int>(settings_ ? settings_->units.size() : 0)) {
    ++walks_;
    // Walks 1 to 3 start over at once and the 4th pauses: with now_ at 500, pauseUntil_ becomes
    // 680.
    if (walks_ > kNativeWalksBeforePause) {
      pauseUntil_ = now_ + kNativePauseSeconds;
      engine::log::Info("ads: no native overlay in {} walks of its units; the next try in {} s", walks_,
                        kNativePauseSeconds);
      return;
    }
    index_ = 0;
  }
  RequestAt(index_);
}

bool NativeLoader::Check(double now) {
  now_ = now;
  if (!settings_ || !settings_->enabled) return false;
  if (ad_) return true;
  RequestAt(index_);
  return false;
}

bool NativeLoader::ReplaceIfOld(double now) {
  now_ = now;
  if (!settings_ || !ad_ || loading_ || pausing() || now - loadedAt_ < settings_->timeDestroy) return false;
  engine::log::Info("Destroying native overlay ad.");
  ad_.reset();
  index_ = 0;
  RequestAt(index_);
  return true;
}

void NativeLoader::Clear() {
  ad_.reset();
  index_ = 0;
}

void NativeLoader::Update(double now) {
  now_ = now;
  if (pausing() && now >= pauseUntil_) {
    // A negative value means no pause; it must be set first, or RequestAt would return early.
    pauseUntil_ = -1;
    index_ = 0;
    RequestAt(index_);
  }
}

}  // namespace services::ads
