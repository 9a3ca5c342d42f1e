/*
 * Checks picture decoding by itself, then a decoder that takes submissions and hands results back
 * when polled, and last the reading of route tables given as text. The pictures are encoded by the
 * test, so a decoded one can be compared byte by byte, and the broken inputs are cut or patched
 * from such files or written by hand.
 */
#include "services/ads/ImageDecoder.h"
#include "services/ads/NetworkRoute.h"
#include "tools/ad_exchange/PngWrite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace services::ads {
namespace {

std::vector<std::uint8_t> Pixels(int w, int h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  // Steps of 7 repeat only after 256 bytes, so a shifted row or swapped channels would show in the
  // comparison. Alpha varies too, which would reveal colours multiplied by it.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7);
  return px;
}

std::string Claiming(int w, int h) {
  std::string png = tools::EncodePng(1, 1, Pixels(1, 1));
  // In a PNG the width is at byte 16 and the height at byte 20, after the 8-byte signature and the
  // chunk's length and type, highest byte first. 20000 is 0x4E20 and becomes 00 00 4E 20. The file
  // still holds a single pixel.
  for (int i = 0; i < 2; ++i)
    for (int b = 0; b < 4; ++b) png[16 + i * 4 + b] = static_cast<char>(((i ? h : w) >> (24 - 8 * b)) & 0xFF);
  return png;
}

TEST(ImageDecoder, DecodesAPngExactlyAndRefusesWhatIsNoPictureOrTooBigBeforeDecoding) {
  const auto px = Pixels(33, 17);
  const DecodeResult ok = DecodeImage(tools::EncodePng(33, 17, px));
  ASSERT_TRUE(ok.picture) << ok.error;
  EXPECT_EQ(ok.picture->w, 33);
  EXPECT_EQ(ok.picture->h, 17);
  EXPECT_EQ(ok.picture->rgba, px);

  std::string cut = tools::EncodePng(33, 17, px);
  cut.resize(cut.size() / 2);
  // The length is given because the bytes contain a zero, which would end a plain C string. After
  // the start marker comes a frame header with 8-bit samples and 0x4E20, or 20000, for both height
  // and width.
  const std::string jpegHeader = std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x4E\x20\x4E\x20", 11);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"text", "<html>no picture</html>", "not a PNG or JPEG image"},
      {"empty", "", "not a PNG or JPEG image"},
      {"cut short", cut, "broken PNG"},
      {"a huge PNG header", Claiming(20000, 20000), "too large: 20000x20000"},
      {"a huge JPEG header", jpegHeader, "too large: 20000x20000"},
      {"no size", Claiming(0, 5), "PNG of no size"},
  };
  for (const Case& c : cases) {
    const DecodeResult r = DecodeImage(c.bytes);
    EXPECT_FALSE(r.picture) << c.name;
    EXPECT_TRUE(r.error.starts_with(c.error)) << c.name << ": " << r.error;
  }
}

TEST(ImageDecoder, HandsBackOnlyInPollAndDropsWhatIsPendingWhenItGoes) {
  std::vector<std::string> got;
  {
    ImageDecoder d;
    d.Submit(tools::EncodePng(8, 8, Pixels(8, 8)), [&](DecodeResult r) { got.push_back(r.picture ? "ok" : r.error); });
    d.Submit("junk", [&](DecodeResult r) { got.push_back(r.picture ? "ok" : r.error); });
    EXPECT_EQ(d.pending(), 2u);
    // The deadline keeps a decoder that never finishes from hanging the test; the comparison below
    // then fails instead.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (d.pending() > 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      d.Poll();
    }
    EXPECT_EQ(got, (std::vector<std::string>{"ok", "not a PNG or JPEG image"}));
    // Not polled again before the block ends, so the decoder is destroyed with this one pending.
    // The list is declared outside the block and outlives it.
    d.Submit(tools::EncodePng(8, 8, Pixels(8, 8)), [&](DecodeResult) { got.push_back("late"); });
  }
  EXPECT_EQ(got.size(), 2u) << "a decoder gone runs no completion";
}

TEST(NetworkRoute, AnyInterfaceButLoopbackIsARoute) {
  struct Case {
    const char* table;
    bool ipv6, route;
  } cases[] = {
      {"Iface\tDestination\tGateway\neth0\t00000000\t010200C0\n", false, true},
      {"Iface\tDestination\tGateway\nlo\t0000007F\t00000000\n", false, false},
      {"Iface\tDestination\tGateway\n", false, false},  // the header alone
      {"", false, false},
      {"fe80000000000000 40 0000 00 0000 00000100 00000001 00000000 00000001     wlan0\n", true, true},
      {"00000000000000000000000000000001 80 0000 00 0000 00000000 00000002 00000000 80200001 lo\n", true, false},
  };
  // The IPv4 table has a header line and starts each row with the interface; the IPv6 table has no
  // header and ends each row with it. The flag tells the reader which layout to expect.
  for (const Case& c : cases) EXPECT_EQ(TableHasRoute(c.table, c.ipv6), c.route) << c.table;
}

}  // namespace
}  // namespace services::ads
