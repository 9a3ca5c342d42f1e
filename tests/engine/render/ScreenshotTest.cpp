// Pictures of the cell block for people to look at: written only when UC_SCREENSHOT_DIR names a
// folder (day and night from the cell, the corridor and the canteen).
#include "RenderFixture.h"

#include <cstdlib>
#include <filesystem>

namespace render_test {
namespace {

class CellBlockPictures : public RenderTest {};

TEST_F(CellBlockPictures, DayAndNightFromThreePlaces) {
  const char* dir = std::getenv("UC_SCREENSHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "set UC_SCREENSHOT_DIR to write the pictures";
  int w = 1280, h = 720;
  if (const char* s = std::getenv("UC_SCREENSHOT_SIZE")) std::sscanf(s, "%dx%d", &w, &h);
  renderer_->SetSize(w, h);
  Load(BuildCellBlock);
  for (const char* view : {"cell", "corridor", "canteen", "window"})
    for (float t : {0.5f, 1.f}) {
      View(view);
      engine::RenderSettings::skybox->SetFloat("_time", t);
      rt_->Frame(1.f / 60.f);
      auto path = std::filesystem::path(dir) / (std::string(view) + (t < 0.75f ? "-day.png" : "-night.png"));
      EXPECT_TRUE(renderer_->SavePng(path));
      const auto& st = renderer_->stats();
      std::printf("%s: %d draw calls, %d triangles, %d culled\n", path.c_str(), st.drawCalls, st.triangles, st.meshesCulled);
    }
}

}  // namespace
}  // namespace render_test
