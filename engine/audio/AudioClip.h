#pragma once
// AudioClip: one sound held in memory as float PCM at 44.1 kHz, mono or stereo (interleaved).
// ClipBank owns the clips of a run by name; everyone else holds a ClipPtr (shared, read-only),
// so a clip handed to a source stays valid even if the bank is cleared while it plays.
// Clips never change after they are made: backends may cache converted copies keyed by the clip.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::audio {

inline constexpr int kSampleRate = 44100;

struct AudioClip {
  std::string name;
  int channels = 1;            // 1 or 2
  std::vector<float> samples;  // interleaved frames, each sample in -1..1

  size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  double length() const { return double(frames()) / kSampleRate; }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// Builds a clip from float PCM. Bad channel counts fall back to mono with a warning; a trailing
// partial frame is dropped; samples are clamped to -1..1 (NaN becomes 0).
ClipPtr MakeClip(std::string name, std::vector<float> samples, int channels = 1);
// The same from signed 16-bit PCM.
ClipPtr MakeClip16(std::string name, std::span<const int16_t> samples, int channels = 1);

// A RIFF/WAVE file image: 16-bit PCM at 44.1 kHz, each sample rounded to the nearest step.
std::vector<uint8_t> EncodeWav(const AudioClip& clip);
// Reads a 16-bit PCM WAV at 44.1 kHz (mono or stereo). Anything else returns null and logs why.
ClipPtr DecodeWav(std::string name, std::span<const uint8_t> bytes);
bool WriteWav(const std::filesystem::path& file, const AudioClip& clip);

class ClipBank {
 public:
  // Adds or replaces the clip under its own name.
  void Add(ClipPtr clip);
  // Null (and one warning per missing name) when the bank has no such clip.
  ClipPtr Get(std::string_view name) const;
  bool Has(std::string_view name) const { return clips_.find(name) != clips_.end(); }
  std::vector<std::string> Names() const;
  size_t size() const { return clips_.size(); }
  void Clear() { clips_.clear(); }

 private:
  std::map<std::string, ClipPtr, std::less<>> clips_;
  mutable std::vector<std::string> warned_;
};

}  // namespace engine::audio
