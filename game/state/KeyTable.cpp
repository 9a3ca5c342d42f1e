/*
 * Decides which value kind a preference key holds. A key is first compared with three fixed tables
 * of full names, then tried against composed forms, where a known prefix is cut off and the
 * remainder must parse as an enumeration member, a plain number or three coordinates. A key that
 * fits none has no kind. The listing function walks the same tables but spells the composed forms
 * as fixed text, so a new form has to be added in both places.
 */
#include "game/state/KeyTable.h"

#include "game/state/Types.h"

#include <algorithm>
#include <array>
#include <utility>

namespace game {
namespace {

using K = KeyKind;
// The size is written out by hand and must equal the number of entries. More entries than 47 do
// not compile; fewer would leave entries with an empty name and kind Int at the end, and KindOfKey
// would then accept an empty key.
constexpr std::array<std::pair<std::string_view, KeyKind>, 47> kExact{{
    {"CurrentMoney", K::Int}, {"CurrentDollar", K::Int},
    {"duck", K::Int}, {"boot", K::Int}, {"zippo", K::Int}, {"soap", K::Int}, {"bear", K::Int},
    {"cup", K::Int}, {"ring", K::Int}, {"clock", K::Int}, {"coin", K::Int}, {"can", K::Int},
    {"TotalCapacity", K::Int}, {"CurrentCount", K::Int}, {"DAY", K::Int}, {"Soda", K::Int},
    {"DistanceRun", K::Float}, {"IndexMission", K::Int}, {"FirstRate", K::Flag}, {"Rated", K::Flag},
    {"FIRST_PLAY", K::Flag}, {"Restart", K::Int}, {"Die", K::Int}, {"SpawnedObjects", K::String},
    {"dataAuction", K::String}, {"soundOn", K::Int}, {"musicOn", K::Int}, {"MusicVolume", K::Float},
    {"SFXVolume", K::Float}, {"shovelSpeed", K::Float}, {"shovelSize", K::Float},
    {"shovelPower", K::Float}, {"shovel_tool", K::Int}, {"break_tool", K::Int},
    {"drillUnlocked", K::Int}, {"currentEnergy", K::Float}, {"maxEnergy", K::Float},
    {"Speed", K::Float}, {"jetpackForce", K::Float}, {"Pen", K::Flag}, {"Shovel", K::Flag},
    {"FirstSell", K::Flag}, {"upgrade1", K::Flag}, {"TutDrink", K::Flag}, {"drink1", K::Flag},
    {"TutBoat", K::Flag}, {"count_permission_noti", K::Int},
}};
constexpr std::pair<std::string_view, KeyKind> kAdsConfig{"data_adsconfig_default", K::String};
// Keys of our own (the "uc." prefix cannot collide with the game's): settings, safe-keeping, and
// the cell as it was left (what a lesson in progress needs at the next start).
constexpr std::array<std::pair<std::string_view, KeyKind>, 11> kOwn{{
    {"uc.settings.lookSensitivity", K::Float},
    {"uc.settings.invertY", K::Int},
    {"uc.SpawnedObjects.unreadable", K::String},
    {"uc.dataAuction.unreadable", K::String},
    {"uc.box.open", K::Int},
    {"uc.toilet.dirt", K::Int},
    {"uc.tool.hidden", K::Int},
    {"uc.guard.takings", K::Int},
    {"uc.mission.picked", K::Int},
    {"uc.analytics.installId", K::String},
    {"uc.analytics.url", K::String},
}};
// The remote configuration's server address and its last good document.
constexpr std::array<std::pair<std::string_view, KeyKind>, 2> kRemoteConfig{{
    {"uc.config.url", K::String},
    {"uc.config.cache", K::String},
}};

// Plain decimal, no sign, no leading zeros.
bool IsPlainNumber(std::string_view s) {
  // Nine digits at most, so the largest number accepted is 999999999, which fits a 32-bit int.
  if (s.empty() || s.size() > 9) return false;
  // "0" passes but "07" does not: std::to_string, which ComposedKey uses, writes no leading zeros,
  // so such a key would match nothing the game stores.
  if (s.size() > 1 && s[0] == '0') return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number as a hand-laid ore's name writes it: an optional minus, no leading zeros.
bool IsWholeNumber(std::string_view s) {
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  // "-0" is refused because zero is written without a sign; a lone "-" leaves an empty string,
  // which IsPlainNumber refuses.
  return IsPlainNumber(s) && !(negative && s == "0");
}

// "Ore_3_-2_5": the name of an ore laid by hand, from its position.
bool IsOreName(std::string_view rest) {
  // Takes the text after "Ore_". For "3_-2_5" the passes check "3", "-2" and "5". The last pass
  // takes all that is left, so a fourth part, as in "3_-2_5_1", fails on the underscore in "5_1".
  for (int i = 0; i < 3; ++i) {
    size_t cut = i < 2 ? rest.find('_') : rest.size();
    if (cut == std::string_view::npos || !IsWholeNumber(rest.substr(0, cut))) return false;
    rest = i < 2 ? rest.substr(cut + 1) : std::string_view();
  }
  return true;
}

// Writes `rest` only on a match, as a view into `s`, so it lives no longer than the key's own
// text. A key shorter than the prefix simply fails to match.
bool StartsWith(std::string_view s, std::string_view p, std::string_view& rest) {
  if (s.substr(0, p.size()) != p) return false;
  rest = s.substr(p.size());
  return true;
}

}  // namespace

// Exact names go first, so a full name in a table wins over any composed form.
std::optional<KeyKind> KindOfKey(std::string_view key) {
  for (auto& [k, kind] : kExact)
    if (k == key) return kind;
  if (key == kAdsConfig.first) return kAdsConfig.second;
  for (auto& [k, kind] : kOwn)
    if (k == key) return kind;
  for (auto& [k, kind] : kRemoteConfig)
    if (k == key) return kind;
  std::string_view rest;
  // Both enumerations share the "update" prefix and some member names, such as shovel; the order
  // of the two tests does not matter because either match gives Int.
  if (StartsWith(key, "update", rest) &&
      (engine::ParseEnum<TypeThings>(rest) || engine::ParseEnum<UpdateThingsType>(rest)))
    return K::Int;
  if (StartsWith(key, "table", rest) && engine::ParseEnum<ObjectType>(rest)) return K::Int;
  // The number's form is checked, not its range: "breaked999" is an Int key whether or not such a
  // wall exists.
  if (StartsWith(key, "breaked", rest) && IsPlainNumber(rest)) return K::Int;
  if (StartsWith(key, "Placed", rest) && IsPlainNumber(rest)) return K::Flag;
  if (StartsWith(key, "Ore_", rest) && IsOreName(rest)) return K::Flag;
  if (StartsWith(key, "timeFlower", rest) && IsPlainNumber(rest)) return K::Float;
  return std::nullopt;
}

std::string_view KindName(KeyKind k) {
  switch (k) {
    case K::Int: return "int";
    case K::Float: return "float";
    case K::String: return "string";
    case K::Flag: return "flag";
  }
  // Reached only by a value outside the enumeration. Leaving out a default case lets compilers
  // warn when a new kind has no name here.
  return "?";
}

// The views point at string literals, so they stay valid after the vector is gone.
std::vector<std::string_view> KnownKeyPatterns() {
  std::vector<std::string_view> out;
  for (auto& [k, kind] : kExact) out.push_back(k);
  out.push_back(kAdsConfig.first);
  for (auto& [k, kind] : kRemoteConfig) out.push_back(k);
  for (auto& [k, kind] : kOwn) out.push_back(k);
  // Help text only; KindOfKey does not read these patterns.
  for (auto p : {"update<TypeThings|UpdateThingsType>", "table<ObjectType>", "breaked<N>", "Placed<N>", "Ore_<X>_<Y>_<Z>", "timeFlower<N>"})
    out.push_back(p);
  return out;
}

}  // namespace game
