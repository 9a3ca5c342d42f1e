#pragma once
// Easing curves: maps a tween's normalised time t in [0, 1] to how far along its value is.
// Every curve returns exactly 0 at t <= 0 and exactly 1 at t >= 1, so a tween's ends never
// drift; Back and Elastic leave [0, 1] in between on purpose (overshoot). Data files name eases
// by the enumerator spelling ("OutQuad"), which EaseName gives and ParseEase reads back.
//
// A tween created without an ease uses kDefaultEase (OutQuad): most motion in the game should
// arrive softly, and an explicit Linear is easier to spot in review than a forgotten ease.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace engine::tween {

enum class Ease : uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Every ease in declaration order, for editors and for loops over the whole set.
std::span<const Ease> AllEases();

// t is clamped to [0, 1]; NaN counts as 0.
float Evaluate(Ease ease, float t);

std::string_view EaseName(Ease ease);
// Case-insensitive, so hand-edited data survives "outquad"; unknown names give nullopt and the
// caller decides the fallback (usually kDefaultEase plus a warning naming the file).
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace engine::tween
