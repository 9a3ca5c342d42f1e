/*
 * Turns a table of recipes into named clips. GenerateSound looks a name up, runs its recipe,
 * conditions the samples and wraps them in a clip; GenerateSoundSet does this for the whole table
 * in order, and SoundBank triggers it for a bank that lacks the set. The name list is copied from
 * the table, and both are built once, on first use, so they agree in content and order.
 */
#include "audio/SoundSet.h"

#include "audio/SoundRecipes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

#include <functional>

namespace game {
namespace {

using namespace engine::audio::synth;
using namespace game::sounds;

struct Recipe {
  const char* name;
  // Level handed to Normalize, which sets how loud this sound is against the others.
  float peak;
  std::function<Buf()> make;
};

const std::vector<Recipe>& Recipes() {
  static const std::vector<Recipe> r = {
      {"dig1", 0.85f, [] { return Dig(101, 1.0f); }},
      {"dig2", 0.85f, [] { return Dig(202, 0.85f); }},
      {"dig3", 0.85f, [] { return Dig(303, 1.15f); }},
      {"wallCrack", 0.9f, WallCrack},
      {"buy", 0.7f, [] { return Coin(false); }},
      {"sell", 0.7f, [] { return Coin(true); }},
      {"alert", 0.7f, Alert},
      {"warning", 0.75f, Warning},
      {"button", 0.6f, [] { return Click(1800, 0.06); }},
      {"click", 0.6f, [] { return Click(2400, 0.05); }},
      {"interact", 0.65f, Interact},
      {"step1", 0.6f, [] { return Step(401, 1.0f); }},
      {"step2", 0.6f, [] { return Step(402, 0.9f); }},
      {"door", 0.8f, Door},
      {"toilet", 0.75f, Toilet},
      {"die", 0.75f, Die},
      {"sodaSpawn", 0.8f, SodaSpawn},
      {"drink", 0.75f, Drink},
      {"dunk", 0.8f, Dunk},
      {"winGuest", 0.7f, [] { return Jingle({{0, .5f, 72}, {.5f, .5f, 76}, {1, .5f, 79}, {1.5f, 1.5f, 84}}, 200, 1.1, Wave::Square, 0.25f, 0); }},
      {"loseGuest", 0.7f, [] { return Jingle({{0, .6f, 64}, {.75f, .6f, 60}, {1.5f, 1.2f, 55}}, 180, 1.0, Wave::Square, 0.5f, 1.f); }},
      {"switchGuest", 0.6f, [] { return Swish(81, 0.25, 700, 3200); }},
      {"throw1", 0.7f, [] { return Swish(91, 0.4, 400, 2200); }},
      {"throw2", 0.7f, [] { return Swish(92, 0.35, 600, 2800); }},
      {"guardCall", 0.85f, Knock},
      {"BG1", 0.7f, Music},
  };
  return r;
}

}  // namespace

const std::vector<std::string>& SoundSetNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Recipe& r : Recipes()) n.emplace_back(r.name);
    return n;
  }();
  return names;
}

engine::audio::ClipPtr GenerateSound(std::string_view name) {
  // The first entry with the name wins, so a second entry under the same name would not be
  // reached.
  for (const Recipe& r : Recipes()) {
    if (name != r.name) continue;
    Buf b = r.make();
    const bool loop = std::string_view(r.name) == "BG1";
    // Pulse waves under an envelope carry a little DC that a mean alone would move into the
    // silence around them; a loop has no silence and its seam must not see a filter start up.
    if (!loop) HighPass(b, 15);
    // Comes after the filter, which can change the peak, and before the fade, which can only lower
    // it.
    Normalize(b, r.peak);
    if (!loop) Fade(b, 0.0005f, 0.005f);
    return engine::audio::MakeClip(r.name, std::move(b));
  }
  engine::log::Warn("audio: the sound set has no sound named '{}'", name);
  return nullptr;
}

void GenerateSoundSet(engine::audio::ClipBank& bank) {
  for (const std::string& n : SoundSetNames()) bank.Add(GenerateSound(n));
}

engine::audio::ClipBank& SoundBank() {
  static engine::audio::ClipBank spare;
  auto* sys = engine::audio::AudioSystem::current();
  engine::audio::ClipBank& bank = sys ? sys->bank() : spare;
  // Clips are added in table order, so the last name being present stands for the whole set. The
  // test runs on each call, so the bank of a new AudioSystem gets filled too.
  if (!bank.Has(SoundSetNames().back())) GenerateSoundSet(bank);
  return bank;
}

}  // namespace game
