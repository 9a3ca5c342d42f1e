/*
 * Turns the JSON description into a shared, read-only animator controller and checks it before a
 * character can play it. CharacterController asks its cache, then loads the file and passes the
 * member on; the build step returns the built-in controller when the description is no object,
 * cannot be read or fails the check. Binding pivots is a separate step on each character's own
 * animator.
 */
#include "scenes/characters/CharacterAnims.h"

#include "engine/anim/AnimatorJson.h"
#include "engine/core/Log.h"
#include "scenes/SceneData.h"

#include <algorithm>

namespace scenes {
namespace {

using namespace engine::anim;

constexpr char kLabel[] = "characters";
constexpr float kGiveLength = 1.6f;

// What the game needs of any character controller: the flags exist, and Give fires its three
// events in order, the last at its end.
bool Usable(const Controller& c, std::string* why) {
  for (const char* f : kCharacterFlags)
    if (int i = c.FindParam(f); i < 0 || c.parameters()[i].type != ParamType::Bool) {
      *why = std::string("no bool parameter '") + f + "'";
      return false;
    }
  int g = c.FindState("Give");
  if (g < 0) {
    *why = "no state 'Give'";
    return false;
  }
  const auto& give = c.states()[g];
  std::vector<std::string> names;
  for (const auto& e : give.events) names.push_back(e.name);
  // The names are compared first: once they match there are three events, so back() has one to
  // read. A clip of 1.6 s whose DoneGiving comes at 1.5 s is refused.
  if (names != std::vector<std::string>(std::begin(kGiveEvents), std::end(kGiveEvents)) || give.loop ||
      give.events.back().time < give.length) {
    *why = "state 'Give' must be one-shot with ShowGiveObj, HangGiving, DoneGiving (at its end) in order";
    return false;
  }
  return true;
}

// Every flag is declared although only "give" drives a transition, so setting the others still
// finds a parameter.
ControllerDesc FallbackDesc() {
  ControllerDesc d;
  for (const char* f : kCharacterFlags) d.parameters.push_back({f, ParamType::Bool, 0});
  d.parameters.push_back({"walkRate", ParamType::Float, 1});
  StateDesc idle{"Idle", {1.f, true, {}, {}}, 1, ""};
  StateDesc give{"Give", {kGiveLength, false, {{"ShowGiveObj", 0.3f}, {"HangGiving", 0.8f}, {"DoneGiving", kGiveLength}}, {}}, 1, ""};
  d.states = {idle, give};
  // Give can start from any state, while the way back to Idle lists no condition and so does not
  // depend on the flag.
  d.transitions = {{kAnyState, "Give", {{"give", ConditionMode::If, 0}}, false, 1},
                   {"Give", "Idle", {}, true, 1}};
  d.defaultState = "Idle";
  return d;
}

}  // namespace

std::shared_ptr<const Controller> FallbackCharacterController() {
  // Built on the first call; all users of the fallback share this one instance.
  static const auto c = Controller::Build(FallbackDesc(), "characters (built-in)");
  return c;
}

std::shared_ptr<const Controller> BuildCharacterController(const nlohmann::json& desc) {
  if (!desc.is_object()) {
    engine::log::Error("characters: no 'controller' object; the characters stand still");
    return FallbackCharacterController();
  }
  ControllerDesc d;
  try {
    d = desc.get<ControllerDesc>();
  } catch (const nlohmann::json::exception& e) {
    engine::log::Error("characters: the controller cannot be read ({}); the characters stand still", e.what());
    return FallbackCharacterController();
  }
  auto c = Controller::Build(d, kLabel);
  std::string why;
  if (!Usable(*c, &why)) {
    engine::log::Error("characters: the controller is unusable ({}); the characters stand still", why);
    return FallbackCharacterController();
  }
  return c;
}

std::shared_ptr<const Controller> CharacterController() {
  // One per asset folder, so tests that point UNDERCELL_ASSETS elsewhere get their own.
  static std::map<std::string, std::shared_ptr<const Controller>> cache;
  std::string dir = AssetDir().string();
  auto it = cache.find(dir);
  if (it != cache.end()) return it->second;
  nlohmann::json doc = LoadData("characters.json");
  // A document without the member passes a null json, which is rejected as not being an object.
  auto c = BuildCharacterController(doc.is_object() && doc.contains("controller") ? doc["controller"] : nlohmann::json());
  // The fallback is cached too, so a bad file is not read or logged again for this folder, even if
  // it changes while running.
  cache[dir] = c;
  return c;
}

void BindCharacterPivots(Animator& animator, const std::map<std::string, engine::GameObject*>& pivots) {
  for (const auto& [name, obj] : pivots) {
    animator.BindTransform(name, obj, TransformProperty::LocalEulerAngles);
    // The suffix keeps a pivot's position track apart from its rotation track.
    animator.BindTransform(name + ".position", obj, TransformProperty::LocalPosition);
  }
}

}  // namespace scenes
