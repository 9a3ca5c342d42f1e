#pragma once
// The native overlay's loads: the units of the configuration tried in order until one fills,
// the one loaded ad kept until it is replaced for age or dropped. A unit that answers without
// an ad moves the walk to the next; past the last unit the walk starts again from the first, and
// after more than three whole walks without an ad it pauses for 180 s, after which it starts
// from the first unit (the walk count is not reset, so every later empty walk pauses again).
// A failed load (a timeout, a malformed answer) moves the walk on as well, so one faulty unit
// does not stop the overlay for the run. Times are seconds of the caller's clock.
#include "services/ads/AdTypes.h"

#include <memory>
#include <optional>
#include <vector>

namespace services::ads {

struct NativeSettings {
  bool enabled = false;
  double timeDestroy = 0;          // a loaded ad at least this old is replaced when asked
  std::vector<std::string> units;  // tried in order
};

inline constexpr int kNativeWalksBeforePause = 3;
inline constexpr double kNativePauseSeconds = 180;

class NativeLoader {
 public:
  explicit NativeLoader(IAdNetwork* network) : network_(network) {}
  NativeLoader(const NativeLoader&) = delete;  // completions hold its address
  NativeLoader& operator=(const NativeLoader&) = delete;

  // None: native overlays are off (nothing is requested).
  void Configure(std::optional<NativeSettings> settings);
  const std::optional<NativeSettings>& settings() const { return settings_; }

  // Requests the unit at the walk's position: nothing without settings, with an ad loaded, a
  // load under way or during the pause.
  void Request(double now);
  // An ad is loaded and overlays are on; with none loaded (and overlays on) asks for one.
  bool Check(double now);
  // Replaces the loaded ad when it is at least `timeDestroy` old and no load or pause runs.
  bool ReplaceIfOld(double now);
  void Update(double now);

  const Ad* ad() const { return ad_ ? &*ad_ : nullptr; }
  double loadedAt() const { return loadedAt_; }
  // Forgets the loaded ad (shown or not); the next Request loads from the first unit.
  void Clear();

  int index() const { return index_; }
  int walks() const { return walks_; }
  bool loading() const { return loading_; }
  bool pausing() const { return pauseUntil_ >= 0; }

 private:
  void RequestAt(int i);
  void Walk();

  IAdNetwork* network_;
  std::optional<NativeSettings> settings_;
  std::optional<Ad> ad_;
  int index_ = 0;
  int walks_ = 0;
  bool loading_ = false;
  double pauseUntil_ = -1;
  double loadedAt_ = 0;
  double now_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace services::ads
