/*
 * Finds the asset folder and reads data files from it, handing back a JSON object whatever state
 * the file is in, so callers can use value() on the result without a check.
 */
#include "scenes/SceneData.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace scenes {

std::filesystem::path AssetDir() {
  if (const char* env = std::getenv("UNDERCELL_ASSETS"); env && *env) return env;
  return UC_ASSET_DIR;
}

nlohmann::json LoadData(const std::string& fileName) {
  auto path = AssetDir() / "data" / fileName;
  std::ifstream in(path);
  if (!in) {
    engine::log::Error("scene data {} cannot be read; using built-in defaults", path.string());
    return nlohmann::json::object();
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, a syntax error gives a discarded value instead of a throw; valid JSON
  // with another top level, such as [1, 2], is refused as well.
  auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    engine::log::Error("scene data {} is not a valid JSON object; using built-in defaults", path.string());
    return nlohmann::json::object();
  }
  return doc;
}

}  // namespace scenes
