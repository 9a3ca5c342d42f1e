/*
 * Turns raw samples into clips, converts clips to and from 16-bit WAV images, and keeps them by
 * name. Decoded and 16-bit input passes through MakeClip, which settles channel count, whole
 * frames and sample range in one place. Multi-byte WAV fields are built and read a byte at a time,
 * low byte first, so the result does not depend on the machine's byte order. Unusable WAV data and
 * failed writes are logged and reported as null or false.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace engine::audio {
namespace {

// The finite test comes first because clamp would let NaN through.
float Clean(float s) {
  if (!std::isfinite(s)) return 0.f;
  return std::clamp(s, -1.f, 1.f);
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v & 0xff));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t((v >> (8 * i)) & 0xff));
}
void PutTag(std::vector<uint8_t>& out, std::string_view tag) {
  for (char c : tag) out.push_back(uint8_t(c));
}
// Each byte is widened before its shift, so a high byte of 128 or more does not run into the sign
// bit of an int. The caller must make sure four bytes are there.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

ClipPtr MakeClip(std::string name, std::vector<float> samples, int channels) {
  if (channels != 1 && channels != 2) {
    log::Warn("audio: clip '{}' has {} channels; treating it as mono", name, channels);
    channels = 1;
  }
  // Seven stereo samples become six. This must follow the channel check, which rules out a
  // remainder by zero.
  samples.resize(samples.size() - samples.size() % size_t(channels));
  for (float& s : samples) s = Clean(s);
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->channels = channels;
  c->samples = std::move(samples);
  return c;
}

ClipPtr MakeClip16(std::string name, std::span<const int16_t> samples, int channels) {
  std::vector<float> f(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) f[i] = float(samples[i]) / 32767.f;  // the inverse of EncodeWav; -32768 clamps to -1
  return MakeClip(std::move(name), std::move(f), channels);
}

std::vector<uint8_t> EncodeWav(const AudioClip& clip) {
  const uint32_t dataBytes = uint32_t(clip.samples.size() * 2);
  const uint16_t ch = uint16_t(clip.channels);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size counts everything after its own first 8 bytes. Ten stereo frames make 40 data
  // bytes, a size field of 76 and an image of 84 bytes.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVEfmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, ch);
  Put32(out, kSampleRate);
  Put32(out, kSampleRate * ch * 2);
  Put16(out, uint16_t(ch * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (float s : clip.samples) {
    // Scaling by 32767 maps -1 and 1 to -32767 and 32767, which both fit. Cleaning again covers an
    // AudioClip filled in without MakeClip.
    long v = std::lround(double(Clean(s)) * 32767.0);
    Put16(out, uint16_t(int16_t(v)));
  }
  return out;
}

// Walks the chunks after the 12-byte header, skipping unknown ones, and finishes at the first data
// chunk. The format chunk must come before it: until then the fields are 0 and the format check
// rejects the file.
ClipPtr DecodeWav(std::string name, std::span<const uint8_t> b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    log::Warn("audio: '{}' is not a WAV file", name);
    return nullptr;
  }
  int channels = 0, bits = 0, format = 0;
  uint32_t rate = 0;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint8_t* h = b.data() + pos;
    uint32_t len = Get32(h + 4);
    size_t body = pos + 8;
    if (len > b.size() - body) len = uint32_t(b.size() - body);  // a truncated file keeps what it has
    if (std::memcmp(h, "fmt ", 4) == 0 && len >= 16) {
      format = Get16(b.data() + body);
      channels = Get16(b.data() + body + 2);
      rate = Get32(b.data() + body + 4);
      bits = Get16(b.data() + body + 14);
    } else if (std::memcmp(h, "data", 4) == 0) {
      if (format != 1 || bits != 16 || rate != uint32_t(kSampleRate) || (channels != 1 && channels != 2)) {
        log::Warn("audio: '{}' is not 16-bit PCM at 44100 Hz mono/stereo (format {}, {} bit, {} Hz, {} ch)", name,
                  format, bits, rate, channels);
        return nullptr;
      }
      // An odd last byte is half a sample and is dropped.
      std::vector<int16_t> pcm(len / 2);
      for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(Get16(b.data() + body + 2 * i));
      return MakeClip16(std::move(name), pcm, channels);
    }
    // Chunks are padded to even length, so a body of 5 bytes moves the position on by 6.
    pos = body + len + (len & 1);
  }
  log::Warn("audio: '{}' has no data chunk", name);
  return nullptr;
}

bool WriteWav(const std::filesystem::path& file, const AudioClip& clip) {
  auto bytes = EncodeWav(clip);
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open leaves the stream bad and the write does nothing, so this one test catches both.
  if (!f) {
    log::Warn("audio: cannot write '{}'", file.string());
    return false;
  }
  return true;
}

void ClipBank::Add(ClipPtr clip) {
  if (!clip) return;
  // std::move is only a cast here, so clip->name is still readable as the key; the pointer is
  // moved in the assignment itself.
  clips_[clip->name] = std::move(clip);
}

ClipPtr ClipBank::Get(std::string_view name) const {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  // warned_ is not emptied by Clear, so a name is reported once in the bank's lifetime.
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    log::Warn("audio: no clip named '{}'", name);
  }
  return nullptr;
}

std::vector<std::string> ClipBank::Names() const {
  std::vector<std::string> n;
  for (auto& [k, v] : clips_) n.push_back(k);
  return n;
}

}  // namespace engine::audio
