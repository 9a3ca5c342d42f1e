/*
 * Keeps run-time pictures in one map keyed by name, shared by putting, finding and dropping; a put
 * is checked against its dimensions before it replaces anything.
 */
#include "engine/ui/PixelImages.h"

#include "engine/core/Log.h"

#include <unordered_map>

namespace engine::ui {
namespace {

std::unordered_map<std::string, PixelImage>& Store() {
  static std::unordered_map<std::string, PixelImage> images;
  return images;
}

}  // namespace

bool PutPixels(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    log::Error("ui: picture '{}' of {}x{} has {} bytes; it is not shown", name, width, height, rgba.size());
    return false;
  }
  // One counter serves all names, so a picture dropped and put back under its old name still gets
  // a new version.
  static std::uint64_t versions = 0;
  Store()[name] = PixelImage{width, height, std::move(rgba), ++versions};
  return true;
}

// The pointer aims into the map: a later put under this name changes the picture behind it, and a
// drop leaves it dangling.
const PixelImage* FindPixels(const std::string& name) {
  auto it = Store().find(name);
  return it == Store().end() ? nullptr : &it->second;
}

void DropPixels(const std::string& name) { Store().erase(name); }

}  // namespace engine::ui
