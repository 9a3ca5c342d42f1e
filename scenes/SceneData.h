#pragma once
// Reading scene data files (assets/data/*.json). A file that is missing or not valid JSON is
// logged as an error and read as an empty document, so every value falls back to the default
// the component starts with; a value of the wrong type is logged and replaced the same way.
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace scenes {

// The asset folder: $UNDERCELL_ASSETS if set, else the source tree's assets/.
std::filesystem::path AssetDir();

nlohmann::json LoadData(const std::string& fileName);

template <typename T>
T Value(const nlohmann::json& obj, const char* key, T fallback) {
  if (!obj.is_object()) return fallback;
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  try {
    return it->template get<T>();
  } catch (const nlohmann::json::exception&) {
    engine::log::Error("scene data: '{}' has the wrong type ({}); using the default", key, it->dump());
    return fallback;
  }
}

}  // namespace scenes
