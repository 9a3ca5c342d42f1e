#pragma once
// The kind of every preference key the game stores, exact or composed ("breaked" + a wall
// number, "table" + an ore name...). Tools that write keys from outside (--pref) use it to
// store a value under the right kind; an unknown key is refused rather than guessed.
#include <optional>
#include <string_view>
#include <vector>

namespace game {

enum class KeyKind { Int, Float, String, Flag };

std::optional<KeyKind> KindOfKey(std::string_view key);
std::string_view KindName(KeyKind k);
// The exact keys and the composed patterns ("breaked<N>", "table<ObjectType>"), for help texts.
std::vector<std::string_view> KnownKeyPatterns();

}  // namespace game
