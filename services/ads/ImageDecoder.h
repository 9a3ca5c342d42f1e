#pragma once
// Ad pictures (PNG or JPEG) decoded on a worker thread of its own, so no frame waits for a
// decode: Submit() moves the bytes to the worker and returns at once; Poll() (main thread, once
// a frame) runs the completions of the decodes that have finished, in the order they finished.
// A picture whose header claims more than `maxSide` pixels on a side is refused before it is
// decoded, so a small file cannot become a huge picture. The worker starts with the first
// Submit; the destructor stops it and drops the completions that have not run. Submit, Poll and
// the destructor belong to the main thread.
#include "services/ads/AdTypes.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

namespace services::ads {

inline constexpr int kMaxPictureSide = 2048;

struct DecodeResult {
  std::shared_ptr<const Picture> picture;  // null when it failed
  std::string error;                       // "not a PNG or JPEG image", "too large: 9000x9000", ...
};

// What the worker does with one picture; callable on any thread.
DecodeResult DecodeImage(std::string_view bytes, int maxSide = kMaxPictureSide);
// The size a PNG or JPEG header gives; false (and `kind` null) for anything else.
bool ImageSize(std::string_view bytes, int& w, int& h, const char*& kind);

class ImageDecoder {
 public:
  explicit ImageDecoder(int maxSide = kMaxPictureSide) : maxSide_(maxSide) {}
  ~ImageDecoder();
  ImageDecoder(const ImageDecoder&) = delete;
  ImageDecoder& operator=(const ImageDecoder&) = delete;

  void Submit(std::string bytes, std::function<void(DecodeResult)> done);
  void Poll();
  // Submitted and not yet handed back.
  std::size_t pending() const { return pending_; }

 private:
  struct Job {
    std::uint64_t id = 0;
    std::string bytes;
  };
  void Work();

  int maxSide_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::deque<Job> jobs_;                                   // guarded by mutex_
  std::deque<std::pair<std::uint64_t, DecodeResult>> finished_;  // guarded by mutex_
  std::vector<std::pair<std::uint64_t, std::function<void(DecodeResult)>>> waiting_;  // main thread
  std::uint64_t next_ = 0;
  std::size_t pending_ = 0;
};

}  // namespace services::ads
