#include "services/AdWidgets.h"

#include "engine/ui/PixelImages.h"

#include <fmt/format.h>

namespace services::widgets {

std::string CreativePicture(const ads::HouseCreative& c, int w, int h) {
  const std::string name = fmt::format("ad:{}@{}x{}", c.id, w, h);
  if (!engine::ui::FindPixels(name)) engine::ui::PutPixels(name, w, h, ads::RenderCreative(c, w, h));
  return name;
}

}  // namespace services::widgets
