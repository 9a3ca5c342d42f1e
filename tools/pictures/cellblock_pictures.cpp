// Pictures of the cell block for people to look at: day and night from the cell, the corridor,
// the canteen and the window. Usage: cellblock_pictures OUT_DIR [WxH] (1280x720 by default).
#include "tools/pictures/PictureStage.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  int w = 1280, h = 720;
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2) {
    std::fprintf(stderr, "%s: size '%s' is not WxH\n", argv[0], argv[2]);
    return 2;
  }
  pictures::PictureStage stage(argc, argv, w, h);
  if (!stage.ok()) return 2;
  stage.Load(pictures::PictureStage::BuildCellBlock);
  bool all = true;
  for (const char* view : {"cell", "corridor", "canteen", "window"})
    for (float t : {0.5f, 1.f}) {
      stage.View(view);
      engine::RenderSettings::skybox->SetFloat("_time", t);
      stage.Frames(1);
      all &= stage.Shoot(std::string(view) + (t < 0.75f ? "-day.png" : "-night.png"));
    }
  return all ? 0 : 1;
}
