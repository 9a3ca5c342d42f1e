#pragma once
// Reading scene data files (assets/data/*.json). A file that is missing or not valid JSON is
// logged as an error and read as an empty document, so every value falls back to the default
// the component starts with; a value of the wrong type is logged and replaced the same way.
#include "engine/core/Log.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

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

inline glm::vec2 Vec2(const nlohmann::json& j, const char* key, glm::vec2 fallback) {
  auto v = Value<std::vector<float>>(j, key, {});
  return v.size() == 2 ? glm::vec2(v[0], v[1]) : fallback;
}
inline glm::vec3 Vec3(const nlohmann::json& j, const char* key, glm::vec3 fallback) {
  auto v = Value<std::vector<float>>(j, key, {});
  return v.size() == 3 ? glm::vec3(v[0], v[1], v[2]) : fallback;
}
inline glm::vec4 Vec4(const nlohmann::json& j, const char* key, glm::vec4 fallback) {
  auto v = Value<std::vector<float>>(j, key, {});
  return v.size() == 4 ? glm::vec4(v[0], v[1], v[2], v[3]) : fallback;
}

}  // namespace scenes
