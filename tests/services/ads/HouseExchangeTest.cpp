/*
 * Drives an in-process ad exchange from its JSON catalog up to the network that loads through it.
 * Requests come from the OpenRTB writer and answers go back through the OpenRTB parser, so both
 * halves of the codec are exercised together. Pictures are drawn from a creative's colours and
 * checked at chosen pixels. The last test puts the same exchange behind a network whose
 * completions wait for a poll and whose notices are kept in a list.
 */
#include "services/ads/HouseExchange.h"
#include "services/ads/HouseNetwork.h"
#include "services/ads/OpenRtb.h"
#include "scenes/SceneData.h"

#include <fstream>
#include <sstream>

namespace services::ads {
namespace {

HouseCatalog Catalog() {
  // Each bad entry breaks one rule: a price given as text, a fill rate above 1, a creative with no
  // id. The default rule fills at 1.0, so the tests can count on an answer for an unlisted tag
  // whose floor lies below 1.0.
  return ReadHouseCatalog(R"({
    "default": {"price": 1.0, "fill": 1.0},
    "tags": {"rich": {"price": 8.0, "fill": 0.25}, "bad": {"price": "x"}, "over": {"fill": 2}},
    "creatives": [
      {"id": "a", "title": "A", "background": "#102030", "accent": "#ff8000"},
      {"id": "b", "title": "B", "accent": "red"},
      {"title": "no id"}
    ]})");
}

std::string Request(const std::string& tag, double floor, const std::string& id = "r1") {
  rtb::RequestSpec s;
  s.id = id;
  s.tagid = tag;
  s.floor = floor;
  s.native = true;
  return rtb::BuildRequest(s);
}

TEST(HouseExchange, ReadsItsCatalogAndSkipsBadEntries) {
  const HouseCatalog c = Catalog();
  EXPECT_EQ(c.tags.size(), 1u);  // "bad" and "over" are not rules
  ASSERT_EQ(c.creatives.size(), 2u);
  EXPECT_EQ(c.creatives[0].background.g, 0x20);
  EXPECT_EQ(c.creatives[1].accent.r, HouseCreative{}.accent.r);  // "red" is not #rrggbb: default kept
  EXPECT_EQ(ReadHouseCatalog("not json").creatives.size(), 1u);  // the built-in catalog

  // The shipped catalog reads cleanly.
  std::ifstream in(scenes::AssetDir() / "data" / "house_ads.json");
  std::stringstream text;
  text << in.rdbuf();
  // Capture has to be on before the read, and goes off again afterwards so that later tests log as
  // usual.
  engine::log::EnableCapture(true);
  const HouseCatalog shipped = ReadHouseCatalog(text.str());
  EXPECT_TRUE(engine::log::TakeCaptured().empty());
  engine::log::EnableCapture(false);
  EXPECT_GE(shipped.creatives.size(), 3u);
  EXPECT_GE(shipped.tags.size(), 6u);
}

TEST(HouseExchange, AnswersWithItsPricesFillRatesAndFloorsTheSameWayForTheSameSeed) {
  HouseExchange a(Catalog(), 42), b(Catalog(), 42);
  int filled = 0;
  const int n = 400;
  for (int i = 0; i < n; ++i) {
    // Both exchanges get one request per round, which keeps their draws in step; an extra request
    // to either would part the two sequences.
    const HttpAnswer x = a.Answer(Request("rich", 0)), y = b.Answer(Request("rich", 0));
    ASSERT_EQ(x.status, y.status);
    ASSERT_EQ(x.body, y.body);
    if (x.status == 200) {
      ++filled;
      // The parser checks an answer against the spec it is given, so the spec needs the id the
      // request was sent with, r1.
      const rtb::ParseResult p = rtb::ParseResponse(x.status, x.body, [] { rtb::RequestSpec s; s.id = "r1"; return s; }());
      ASSERT_TRUE(p.bid) << p.reason;
      EXPECT_DOUBLE_EQ(p.bid->price, 8.0);
      EXPECT_NE(a.CreativeForUrl(p.bid->creative.imageUrl), nullptr);
      EXPECT_FALSE(p.bid->creative.title.empty());
    }
  }
  // Of 400 requests about 100 should fill; the tolerance accepts 72 to 128. The seed is fixed, so
  // the count does not change between runs.
  EXPECT_NEAR(filled / double(n), 0.25, 0.07);
  // A floor above the tag's price is never met; an unknown tag takes the default rule.
  EXPECT_EQ(a.Answer(Request("rich", 8.5)).status, 204);
  EXPECT_EQ(a.Answer(Request("unknown", 0.5)).status, 200);
  EXPECT_EQ(a.Answer("{not json").status, 400);
  EXPECT_EQ(a.Answer(R"({"id":"x","imp":[]})").status, 400);
}

TEST(HouseExchange, ItsCreativesArePicturesMadeFromTheirDescription) {
  const HouseCreative c{"a", "A", {100, 50, 20}, {250, 200, 10}, {255, 255, 255}};
  const std::vector<std::uint8_t> px = RenderCreative(c, 64, 32);
  ASSERT_EQ(px.size(), 64u * 32 * 4);
  EXPECT_EQ(px[0], 250);  // the frame is the accent colour
  EXPECT_EQ(px[3], 255);  // opaque
  // Rows of 64 pixels, four bytes each, red first: (24, 16) is at byte (16 * 64 + 24) * 4 = 4192.
  auto red = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * 64 + x) * 4]; };
  EXPECT_LT(red(24, 16), 100);                // the shaded background
  EXPECT_GT(red(20, 16), red(24, 16));        // a band, tinted towards the accent
  EXPECT_LT(red(20, 16), 250);
  EXPECT_EQ(red(32, 24), 250);                // the call-to-action bar
  EXPECT_GT(red(24, 4), red(25, 27));         // darker towards the bottom
  EXPECT_EQ(RenderCreative(c, 64, 32), px);
  EXPECT_EQ(RenderCreative(c, 0, -5).size(), 4u);  // clamped to one pixel
}

TEST(HouseNetwork, LoadsThroughTheCodecAndAnswersAtThePollNotDuringTheLoad) {
  HouseExchange ex(Catalog(), 3);
  HouseNetwork net(&ex, {"com.example.undercell", "Undercell", ""});
  std::vector<LoadOutcome> got;
  // The default price of 1.0 meets the first floor, 0.5, but not the second, 3.0: one load fills
  // and the other ends without a bid.
  net.Load({AdFormat::Rewarded, "unknown", 0.5}, [&](LoadOutcome o) { got.push_back(std::move(o)); });
  net.Load({AdFormat::Rewarded, "unknown", 3.0}, [&](LoadOutcome o) { got.push_back(std::move(o)); });
  EXPECT_TRUE(got.empty());
  net.Poll();
  ASSERT_EQ(got.size(), 2u);
  ASSERT_TRUE(got[0].ad) << got[0].reason;
  EXPECT_EQ(got[0].ad->network, "house");
  EXPECT_DOUBLE_EQ(got[0].ad->cpm, 1.0);
  EXPECT_EQ(got[1].reason, "no bid");
  got[0].ad->Notify(Notice::Win);
  got[0].ad->Notify(Notice::Loss, kLossExpired);
  ASSERT_EQ(net.notices().size(), 2u);
  // "house:creative/" is 15 characters long, so the rest of the image address is the creative's
  // id. Taking it from the ad leaves the exchange free to pick either creative.
  EXPECT_EQ(net.notices()[0], "house:notice/win?auction=house-1&tag=unknown&crid=" + got[0].ad->creative.imageUrl.substr(15) +
                                  "&price=1");
  EXPECT_TRUE(net.notices()[1].ends_with("&reason=2"));
}

}  // namespace
}  // namespace services::ads
