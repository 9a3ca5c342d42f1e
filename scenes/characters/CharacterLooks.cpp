/*
 * Turns JSON entries into looks laid over the built-in ones. GuardLook and PrisonerLook load the
 * data on each call, pick an entry and hand it to ReadLook, which copies the fallback and lets a
 * Reader overwrite member by member. The Reader gathers the names of members it objects to, so one
 * entry gives one warning however many are wrong. Nothing is cached but the two built-in looks.
 */
#include "scenes/characters/CharacterLooks.h"

#include "engine/core/Log.h"
#include "scenes/SceneData.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace scenes {
namespace {

using nlohmann::json;

// Collects the members that could not be used, for the entry's single log line.
struct Reader {
  // Held by reference, so the entry must outlive the Reader; the callers keep the loaded document
  // in a local until ReadLook has returned its copy.
  const json& j;
  std::vector<std::string> bad;

  void Color(const char* key, glm::vec3& out) {
    // An absent member is no mistake. The test must also come first, because operator[] on a const
    // json needs the key to exist.
    if (!j.contains(key)) return;
    const json& v = j[key];
    // A fourth component is accepted but not read.
    bool ok = v.is_array() && (v.size() == 3 || v.size() == 4) &&
              std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); });
    if (!ok) return bad.push_back(key);
    glm::vec3 c(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    // Out of range is reported yet still used, clamped: [1.2, 0.5, 0] is listed and gives (1, 0.5,
    // 0).
    if (glm::any(glm::lessThan(c, glm::vec3(0.f))) || glm::any(glm::greaterThan(c, glm::vec3(1.f)))) bad.push_back(key);
    out = glm::clamp(c, glm::vec3(0.f), glm::vec3(1.f));
  }
  void Number(const char* key, float& out, float lo, float hi) {
    if (!j.contains(key)) return;
    const json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<float>())) return bad.push_back(key);
    float f = v.get<float>();
    if (f < lo || f > hi) bad.push_back(key);
    // A height of 2.5 against 1.5 .. 2.1 is listed and becomes 2.1, while a string leaves `out`
    // alone.
    out = std::clamp(f, lo, hi);
  }
  void Choice(const char* key, std::string& out, std::initializer_list<const char*> names) {
    if (!j.contains(key)) return;
    const json& v = j[key];
    // The match is exact, case included, so "Cap" is listed as bad and the fallback stays.
    if (v.is_string())
      for (const char* n : names)
        if (v.get_ref<const std::string&>() == n) {
          out = n;
          return;
        }
    bad.push_back(key);
  }
  void Flag(const char* key, bool& out) {
    if (!j.contains(key)) return;
    if (!j[key].is_boolean()) return bad.push_back(key);
    out = j[key].get<bool>();
  }
};

CharacterLook MakeGuard() {
  CharacterLook g;
  g.skin = {0.86f, 0.68f, 0.55f};
  g.shirt = {0.12f, 0.17f, 0.32f};
  g.trousers = {0.09f, 0.12f, 0.22f};
  g.shoes = {0.05f, 0.05f, 0.05f};
  g.hair = {0.16f, 0.12f, 0.09f};
  g.accent = {0.9f, 0.76f, 0.25f};
  g.hat = "cap";
  // The belt also makes the torso wear a small badge instead of the number patches.
  g.belt = true;
  g.height = 1.84f;
  g.shoulders = 1.12f;
  g.belly = 0.3f;
  return g;
}

}  // namespace

const CharacterLook& BuiltInGuardLook() {
  static const CharacterLook g = MakeGuard();
  return g;
}

const CharacterLook& BuiltInPrisonerLook() {
  static const CharacterLook p;
  return p;
}

CharacterLook ReadLook(const json& entry, const CharacterLook& fallback, const std::string& what) {
  if (!entry.is_object()) {
    engine::log::Warn("characters: look '{}' is not an object; using the built-in look", what);
    return fallback;
  }
  CharacterLook l = fallback;
  Reader r{entry, {}};
  r.Color("skin", l.skin);
  r.Color("shirt", l.shirt);
  r.Color("trousers", l.trousers);
  r.Color("shoes", l.shoes);
  r.Color("hair", l.hair);
  r.Color("accent", l.accent);
  r.Choice("hairStyle", l.hairStyle, {"short", "buzz", "long", "bald"});
  r.Choice("hat", l.hat, {"none", "cap"});
  r.Choice("facialHair", l.facialHair, {"none", "beard", "moustache"});
  r.Choice("sleeves", l.sleeves, {"long", "rolled", "short"});
  r.Flag("belt", l.belt);
  r.Number("height", l.height, 1.5f, 2.1f);
  r.Number("shoulders", l.shoulders, 0.8f, 1.3f);
  r.Number("belly", l.belly, 0.f, 1.f);
  if (!r.bad.empty()) {
    std::string list;
    // Names join in the order they were read, such as "skin, height".
    for (auto& k : r.bad) list += (list.empty() ? "" : ", ") + k;
    engine::log::Warn("characters: look '{}' has unusable {}; those keep their built-in values", what, list);
  }
  return l;
}

CharacterLook GuardLook() {
  const json d = LoadData("characters.json");
  if (!d.contains("guard")) {
    // Empty data gives the built-in look without this warning.
    if (!d.empty()) engine::log::Warn("characters: no 'guard' look; using the built-in one");
    return BuiltInGuardLook();
  }
  return ReadLook(d["guard"], BuiltInGuardLook(), "guard");
}

int PrisonerLookCount() {
  const json d = LoadData("characters.json");
  auto it = d.find("prisoners");
  // At least 1 even without a list, since PrisonerLook then still yields the built-in look.
  return it != d.end() && it->is_array() && !it->empty() ? static_cast<int>(it->size()) : 1;
}

CharacterLook PrisonerLook(int i) {
  const json d = LoadData("characters.json");
  auto it = d.find("prisoners");
  if (it == d.end() || !it->is_array() || it->empty()) {
    if (!d.empty()) engine::log::Warn("characters: no 'prisoners' list; using the built-in look");
    return BuiltInPrisonerLook();
  }
  int n = static_cast<int>(it->size());
  // C++ keeps the sign of the dividend in %, hence the second step: with n = 3, i = -1 gives -1,
  // then 2, the last entry.
  int k = ((i % n) + n) % n;
  return ReadLook((*it)[k], BuiltInPrisonerLook(), "prisoners[" + std::to_string(k) + "]");
}

}  // namespace scenes
