/*
 * Turns PNG or JPEG bytes into tightly packed RGBA pixels, away from the main thread. The header
 * is read by hand first, because the size limit has to be applied before SDL_image allocates
 * anything. Submit stores the completion in waiting_ and the bytes in jobs_ under one id; Work
 * decodes and puts the result in finished_; Poll joins the two again by that id. Only jobs_,
 * finished_ and stop_ are shared between the threads, and mutex_ covers them.
 */
#include "services/ads/ImageDecoder.h"

#include <SDL.h>
#include <algorithm>
#include <SDL_image.h>
#include <fmt/format.h>

namespace services::ads {

namespace {

int Be16(std::string_view b, std::size_t at) {
  return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t Be32(std::string_view b, std::size_t at) {
  return (static_cast<std::uint32_t>(Be16(b, at)) << 16) | static_cast<std::uint32_t>(Be16(b, at + 2));
}

bool PngSize(std::string_view b, int& w, int& h) {
  static constexpr std::string_view kSig("\x89PNG\r\n\x1a\n", 8);
  if (b.size() < 24 || b.substr(0, 8) != kSig || b.substr(12, 4) != "IHDR") return false;
  const std::uint32_t pw = Be32(b, 16), ph = Be32(b, 20);
  // Larger values could turn negative in the cast to int and slip past the caller's size check.
  if (pw > 1u << 30 || ph > 1u << 30) return false;
  w = static_cast<int>(pw);
  h = static_cast<int>(ph);
  return true;
}

// Walks the markers to the first start-of-frame, which holds the size.
bool JpegSize(std::string_view b, int& w, int& h) {
  if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8) return false;
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
    const unsigned marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const int len = Be16(b, at + 2);
    // C4, C8 and CC lie inside the range C0 to CF but do not start a frame, so they carry no size.
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (at + 9 > b.size()) return false;
      // After the marker come two length bytes and one precision byte, then the height before the
      // width.
      h = Be16(b, at + 5);
      w = Be16(b, at + 7);
      return true;
    }
    if (len < 2) return false;
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 puts
    // the next marker at 20.
    at += 2 + static_cast<std::size_t>(len);
  }
  return false;
}

}  // namespace

bool ImageSize(std::string_view bytes, int& w, int& h, const char*& kind) {
  kind = nullptr;
  if (PngSize(bytes, w, h)) kind = "PNG";
  else if (JpegSize(bytes, w, h)) kind = "JPEG";
  return kind != nullptr;
}

DecodeResult DecodeImage(std::string_view bytes, int maxSide) {
  DecodeResult r;
  int w = 0, h = 0;
  const char* kind = nullptr;
  if (!ImageSize(bytes, w, h, kind)) return r.error = "not a PNG or JPEG image", r;
  if (w <= 0 || h <= 0) return r.error = fmt::format("{} of no size", kind), r;
  if (w > maxSide || h > maxSide) return r.error = fmt::format("too large: {}x{} (at most {} a side)", w, h, maxSide), r;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL_image close rw, also when the decode fails.
  SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!raw) return r.error = fmt::format("broken {}: {}", kind, IMG_GetError()), r;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!rgba) return r.error = fmt::format("{} not convertible: {}", kind, SDL_GetError()), r;
  auto pic = std::make_shared<Picture>();
  pic->w = rgba->w;
  pic->h = rgba->h;
  pic->rgba.resize(static_cast<std::size_t>(pic->w) * pic->h * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < pic->h; ++y) {
    // Rows are copied one by one because pitch may exceed w * 4 through padding.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
    std::copy(row, row + pic->w * 4, pic->rgba.begin() + static_cast<std::ptrdiff_t>(y) * pic->w * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  r.picture = std::move(pic);
  return r;
}

ImageDecoder::~ImageDecoder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Waits for a decode in progress; jobs still queued are abandoned, since Work tests stop_ before
  // taking one.
  if (worker_.joinable()) worker_.join();
}

void ImageDecoder::Submit(std::string bytes, std::function<void(DecodeResult)> done) {
  const std::uint64_t id = ++next_;
  waiting_.emplace_back(id, std::move(done));
  ++pending_;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({id, std::move(bytes)});
  }
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
  wake_.notify_one();
}

void ImageDecoder::Poll() {
  if (pending_ == 0) return;
  std::deque<std::pair<std::uint64_t, DecodeResult>> done;
  {
    std::lock_guard lock(mutex_);
    // The results are swapped out so that completions run without the lock, which Submit takes
    // itself.
    done.swap(finished_);
  }
  for (auto& [id, result] : done) {
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [id = id](const auto& w) { return w.first == id; });
    if (it == waiting_.end()) continue;
    auto fn = std::move(it->second);
    waiting_.erase(it);
    --pending_;
    if (fn) fn(std::move(result));  // may Submit again
  }
}

void ImageDecoder::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    DecodeResult r = DecodeImage(job.bytes, maxSide_);
    std::lock_guard lock(mutex_);
    finished_.emplace_back(job.id, std::move(r));
  }
  // SDL keeps an error text per thread; a thread it did not start frees it only when asked.
  SDL_TLSCleanup();
}

}  // namespace services::ads
