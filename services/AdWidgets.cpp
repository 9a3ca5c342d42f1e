/*
 * Offers ad widgets two helpers: a search of both scenes for a visible modal panel, and a house
 * picture made on first use.
 */
#include "services/AdWidgets.h"

#include "engine/ui/PixelImages.h"

#include <fmt/format.h>

namespace services::widgets {

bool AnyDialogShown(engine::Runtime& rt) {
  bool shown = false;
  for (engine::Scene* s : {&rt.persistentScene(), rt.activeScene()})
    if (s) s->Each<engine::ui::ModalPanel>([&](engine::ui::ModalPanel* m) { shown = shown || m->gameObject()->activeInHierarchy(); });
  return shown;
}

std::string CreativePicture(const ads::HouseCreative& c, int w, int h) {
  // The size is part of the name, so one creative can be kept at several sizes.
  const std::string name = fmt::format("ad:{}@{}x{}", c.id, w, h);
  if (!engine::ui::FindPixels(name)) engine::ui::PutPixels(name, w, h, ads::RenderCreative(c, w, h));
  return name;
}

}  // namespace services::widgets
