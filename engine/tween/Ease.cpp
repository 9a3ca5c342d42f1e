/*
 * Evaluates easing curves and converts eases to and from their names. One compile-time table,
 * kNames, serves the list, the name lookup and the parser, and static assertions tie it to the
 * enum. Evaluate first settles the ends, so the formulas see only t strictly between 0 and 1; Out
 * and InOut curves are largely the In curve mirrored or joined from two halves.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace engine::tween {
namespace {

struct Named {
  Ease ease;
  std::string_view name;
};

// Kept in enum order so EaseName can index it; ParseEase checks the whole list.
constexpr std::array kNames{
    Named{Ease::Linear, "Linear"},
    Named{Ease::InQuad, "InQuad"},         Named{Ease::OutQuad, "OutQuad"},
    Named{Ease::InOutQuad, "InOutQuad"},   Named{Ease::InCubic, "InCubic"},
    Named{Ease::OutCubic, "OutCubic"},     Named{Ease::InOutCubic, "InOutCubic"},
    Named{Ease::InQuart, "InQuart"},       Named{Ease::OutQuart, "OutQuart"},
    Named{Ease::InOutQuart, "InOutQuart"}, Named{Ease::InQuint, "InQuint"},
    Named{Ease::OutQuint, "OutQuint"},     Named{Ease::InOutQuint, "InOutQuint"},
    Named{Ease::InSine, "InSine"},         Named{Ease::OutSine, "OutSine"},
    Named{Ease::InOutSine, "InOutSine"},   Named{Ease::InExpo, "InExpo"},
    Named{Ease::OutExpo, "OutExpo"},       Named{Ease::InOutExpo, "InOutExpo"},
    Named{Ease::InCirc, "InCirc"},         Named{Ease::OutCirc, "OutCirc"},
    Named{Ease::InOutCirc, "InOutCirc"},   Named{Ease::InBack, "InBack"},
    Named{Ease::OutBack, "OutBack"},       Named{Ease::InOutBack, "InOutBack"},
    Named{Ease::InElastic, "InElastic"},   Named{Ease::OutElastic, "OutElastic"},
    Named{Ease::InOutElastic, "InOutElastic"}, Named{Ease::InBounce, "InBounce"},
    Named{Ease::OutBounce, "OutBounce"},   Named{Ease::InOutBounce, "InOutBounce"},
};

// Derived from kNames at compile time, so the list of eases can't differ from the list of names.
constexpr std::array<Ease, kNames.size()> MakeAll() {
  std::array<Ease, kNames.size()> all{};
  for (std::size_t i = 0; i < kNames.size(); ++i) all[i] = kNames[i].ease;
  return all;
}
constexpr auto kAll = MakeAll();

constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (static_cast<std::size_t>(kNames[i].ease) != i) return false;
  return true;
}
static_assert(InEnumOrder(), "kNames must follow the enum order");
// The order check alone would pass a table that stops early. InOutBounce is the last enumerator
// with value 30, so the table must hold 31 entries; an ease added after it must move this check
// along.
static_assert(static_cast<std::size_t>(Ease::InOutBounce) + 1 == kNames.size(),
              "every ease needs a name");

constexpr float kPi = std::numbers::pi_v<float>;
// Overshoot of the Back family: about 10% past the end, the customary amount.
constexpr float kBack = 1.70158f;
// InOutBack halves its curve's height, so it needs a larger constant, about 2.595, to still
// overshoot by about 10%.
constexpr float kBackInOut = kBack * 1.525f;
// Sets the wobble's period: the sine argument 10 * t * 2π / 3 repeats every 0.3 of t. The InOut
// form uses 20 * t * 2π / 4.5 and repeats every 0.225.
constexpr float kElastic = 2 * kPi / 3;
constexpr float kElasticInOut = 2 * kPi / 4.5f;

// Four parabolas of equal steepness that meet at height 1, where the value hits the end and
// bounces back. Since n = d * d, the first reaches exactly 1 at t = 1 / d, about 0.364. The later
// ones dip to 0.75, 0.9375 and 0.984375 at their middles.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Expects n of at least 1, as r starts at t; the callers pass 2 to 5.
float Pow(float t, int n) {
  float r = t;
  for (int i = 1; i < n; ++i) r *= t;
  return r;
}
float InPow(float t, int n) { return Pow(t, n); }
float OutPow(float t, int n) { return 1 - Pow(1 - t, n); }
// The first half is the In curve at half size and the second is its mirror image: with n = 2, t =
// 0.25 gives 0.125 and t = 0.75 gives 0.875.
float InOutPow(float t, int n) {
  return t < 0.5f ? Pow(2 * t, n) / 2 : 1 - Pow(2 - 2 * t, n) / 2;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, so the result doesn't depend on the locale.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const Ease> AllEases() { return kAll; }

float Evaluate(Ease ease, float t) {
  // Pinning the ends here, not in each formula, is what makes Expo, Elastic and Bounce land
  // exactly on 0 and 1.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return InPow(t, 2);
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return (1 - std::cos(t * kPi)) / 2;
    // At t = 0 this would give 2^-10, about 0.001, rather than 0, which is why the ends are
    // settled above.
    case Ease::InExpo: return std::exp2(10 * t - 10);
    case Ease::OutExpo: return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(10 - 20 * t)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
    // Dips below 0 before rising: t = 0.5 gives about -0.088. OutBack mirrors it and gives about
    // 1.088 there.
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      // Both branches give 0.5 at t = 0.5, where u is 1 in the first and -1 in the second, so the
      // halves join without a jump.
      constexpr float c = kBackInOut;
      if (t < 0.5f) {
        float u = 2 * t;
        return u * u * ((c + 1) * u - c) / 2;
      }
      float u = 2 * t - 2;
      return (u * u * ((c + 1) * u + c) + 2) / 2;
    }
    // The power of two is the growing swing. The 10.75 shift puts the sine at -1 when t = 1, so
    // the curve arrives at 1; in OutElastic, 0.75 does the same for the start at 0.
    case Ease::InElastic:
      return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * kElastic);
    case Ease::OutElastic:
      return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * kElastic) + 1;
    case Ease::InOutElastic: {
      float s = std::sin((20 * t - 11.125f) * kElasticInOut);
      return t < 0.5f ? -(std::exp2(20 * t - 10) * s) / 2 : std::exp2(10 - 20 * t) * s / 2 + 1;
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    // Each half runs OutBounce at double speed, the first one backwards: t = 0.25 and t = 0.75
    // both use OutBounce(0.5) = 0.765625 and give about 0.117 and 0.883.
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  return t;  // an out-of-range value cast into Ease moves linearly rather than freezing
}

std::string_view EaseName(Ease ease) {
  auto i = static_cast<std::size_t>(ease);
  // "Unknown" isn't in the table, so ParseEase turns it into nullopt rather than some ease.
  return i < kNames.size() ? kNames[i].name : std::string_view{"Unknown"};
}

std::optional<Ease> ParseEase(std::string_view name) {
  for (const Named& n : kNames)
    if (EqualNoCase(n.name, name)) return n.ease;
  return std::nullopt;
}

}  // namespace engine::tween
