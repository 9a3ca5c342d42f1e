#pragma once
// Copies and fills of short byte runs (a chunk's row or less), inline: for runs this short a
// call to memcpy or memset costs more than the bytes. Each size class is two overlapping
// fixed-size moves, so no run takes a loop over bytes.
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine::terrain {

inline void CopyRun(std::uint8_t* dst, const std::uint8_t* src, int count) {
  auto move = [&](int at, auto width) { std::memcpy(dst + at, src + at, decltype(width)::value); };
  using W16 = std::integral_constant<int, 16>;
  if (count >= 16) {
    int at = 0;
    for (; at + 16 <= count; at += 16) move(at, W16{});
    if (at < count) move(count - 16, W16{});
  } else if (count >= 8) {
    move(0, std::integral_constant<int, 8>{}), move(count - 8, std::integral_constant<int, 8>{});
  } else if (count >= 4) {
    move(0, std::integral_constant<int, 4>{}), move(count - 4, std::integral_constant<int, 4>{});
  } else if (count >= 2) {
    move(0, std::integral_constant<int, 2>{}), move(count - 2, std::integral_constant<int, 2>{});
  } else if (count == 1) {
    *dst = *src;
  }
}

inline void FillRun(std::uint8_t* dst, std::uint8_t value, int count) {
  std::uint8_t pattern[16];
  std::memset(pattern, value, sizeof pattern);
  if (count >= 16) {
    int at = 0;
    for (; at + 16 <= count; at += 16) std::memcpy(dst + at, pattern, 16);
    if (at < count) std::memcpy(dst + count - 16, pattern, 16);
  } else if (count >= 8) {
    std::memcpy(dst, pattern, 8), std::memcpy(dst + count - 8, pattern, 8);
  } else if (count >= 4) {
    std::memcpy(dst, pattern, 4), std::memcpy(dst + count - 4, pattern, 4);
  } else if (count >= 2) {
    std::memcpy(dst, pattern, 2), std::memcpy(dst + count - 2, pattern, 2);
  } else if (count == 1) {
    *dst = value;
  }
}

}  // namespace engine::terrain
