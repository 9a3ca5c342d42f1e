#pragma once
// The one random generator of a run. Every draw of the game goes through it so that a run with
// the same seed and the same inputs plays out the same way.
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void Seed(uint64_t seed) { gen_.seed(seed); }

  // Integers in [minInclusive, maxExclusive); returns min when the range is empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
  }
  // Floats in [min, max].
  float Range(float min, float max) {
    if (max <= min) return min;
    return min + (max - min) * Value01();
  }
  float Value01() { return std::uniform_real_distribution<float>(0.f, 1.f)(gen_); }
  std::mt19937_64& generator() { return gen_; }

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
