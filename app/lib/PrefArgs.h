#pragma once
#include "engine/prefs/PrefStore.h"

#include <string>

namespace app {

// Writes KEY=VALUE into the store under the kind the key table gives the key. An unknown key,
// or a value that does not fit the kind, writes nothing and returns false with one line in *error.
bool ApplyPref(engine::PrefStore& store, const std::string& key, const std::string& value, std::string* error);

}  // namespace app
