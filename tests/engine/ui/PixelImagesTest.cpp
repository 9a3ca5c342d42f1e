/*
 * Checks that a named picture is stored only when both sizes are positive and its bytes number
 * exactly width * height * 4, and that storing another under the same name replaces it with a
 * higher version.
 */
#include "engine/ui/PixelImages.h"

#include <gtest/gtest.h>

namespace {

TEST(PixelImages, APictureThatDoesNotFillItsSizeIsRefusedAndAReplacementIsANewVersion) {
  using engine::ui::FindPixels;
  using engine::ui::PutPixels;
  const std::string name = "test:pixels";
  struct {
    int w, h;
    // A 2x2 picture needs 16 bytes, so 15 and 17 each miss by one.
    size_t bytes;
  } bad[] = {{2, 2, 15}, {0, 2, 0}, {2, -1, 8}, {2, 2, 17}};
  for (auto& b : bad) {
    SCOPED_TRACE(b.bytes);
    EXPECT_FALSE(PutPixels(name, b.w, b.h, std::vector<std::uint8_t>(b.bytes, 255)));
    EXPECT_EQ(FindPixels(name), nullptr) << "nothing half-made is kept";
  }
  ASSERT_TRUE(PutPixels(name, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}));
  const auto* first = FindPixels(name);
  ASSERT_NE(first, nullptr);
  const auto version = first->version;
  EXPECT_EQ(first->rgba[4], 5);
  ASSERT_TRUE(PutPixels(name, 1, 1, {9, 9, 9, 9}));
  EXPECT_GT(FindPixels(name)->version, version) << "the renderer uploads it again";
  EXPECT_EQ(FindPixels(name)->width, 1);
  engine::ui::DropPixels(name);
  EXPECT_EQ(FindPixels(name), nullptr);
}

}  // namespace
