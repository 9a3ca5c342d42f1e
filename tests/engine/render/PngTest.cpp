// The PNG writer: the file decodes back to the exact pixels (stored deflate blocks are read
// here by hand), CRCs and Adler-32 included; a bad target is refused without a stray file.
#include "engine/render/Png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

namespace {

uint32_t Be(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

uint32_t Crc(const uint8_t* p, size_t n) {
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xffffffffu;
}

TEST(Png, DecodesBackToThePixels) {
  // Wide enough that the data needs more than one stored block.
  const int w = 200, h = 90;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7 + i / 13);
  std::vector<uint8_t> f = engine::render::EncodePng(px.data(), w, h);
  ASSERT_GT(f.size(), 8u);
  EXPECT_EQ(0, std::memcmp(f.data(), "\x89PNG\r\n\x1a\n", 8));
  std::vector<uint8_t> zdata;
  size_t pos = 8;
  bool sawEnd = false;
  while (pos + 12 <= f.size()) {
    uint32_t len = Be(&f[pos]);
    std::string type(reinterpret_cast<const char*>(&f[pos + 4]), 4);
    ASSERT_LE(pos + 12 + len, f.size());
    EXPECT_EQ(Be(&f[pos + 8 + len]), Crc(&f[pos + 4], len + 4)) << type;
    if (type == "IHDR") {
      EXPECT_EQ(Be(&f[pos + 8]), static_cast<uint32_t>(w));
      EXPECT_EQ(Be(&f[pos + 12]), static_cast<uint32_t>(h));
    }
    if (type == "IDAT") zdata.insert(zdata.end(), &f[pos + 8], &f[pos + 8 + len]);
    if (type == "IEND") sawEnd = true;
    pos += 12 + len;
  }
  EXPECT_TRUE(sawEnd);
  EXPECT_EQ(pos, f.size());
  std::vector<uint8_t> raw;
  size_t z = 2;
  for (bool last = false; !last;) {
    ASSERT_LT(z + 5, zdata.size());
    last = zdata[z] & 1;
    size_t n = zdata[z + 1] | (zdata[z + 2] << 8);
    EXPECT_EQ(n ^ 0xffff, static_cast<size_t>(zdata[z + 3] | (zdata[z + 4] << 8)));
    raw.insert(raw.end(), &zdata[z + 5], &zdata[z + 5 + n]);
    z += 5 + n;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  EXPECT_EQ(Be(&zdata[z]), (b << 16) | a);
  ASSERT_EQ(raw.size(), static_cast<size_t>(w * 4 + 1) * h);
  for (int y = 0; y < h; ++y) {
    EXPECT_EQ(raw[static_cast<size_t>(y) * (w * 4 + 1)], 0);
    ASSERT_EQ(0, std::memcmp(&raw[static_cast<size_t>(y) * (w * 4 + 1) + 1], &px[static_cast<size_t>(y) * w * 4], w * 4)) << "row " << y;
  }
}

TEST(Png, RefusesBadInputAndUnwritablePaths) {
  uint8_t one[4] = {1, 2, 3, 4};
  auto dir = std::filesystem::temp_directory_path() / "uc_png_test";
  std::filesystem::create_directories(dir);
  EXPECT_FALSE(engine::render::WritePng(dir / "empty.png", nullptr, 0, 0));
  // A directory where the file should go: the write fails and leaves no temporary behind.
  std::filesystem::create_directories(dir / "taken.png");
  EXPECT_FALSE(engine::render::WritePng(dir / "taken.png", one, 1, 1));
  EXPECT_FALSE(std::filesystem::exists(dir / "taken.png.tmp"));
  EXPECT_TRUE(engine::render::WritePng(dir / "ok.png", one, 1, 1));
  EXPECT_GT(std::filesystem::file_size(dir / "ok.png"), 50u);
  std::filesystem::remove_all(dir);
}

}  // namespace
