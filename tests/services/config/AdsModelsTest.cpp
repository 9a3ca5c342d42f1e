// The ad layer's three models read from their texts: members matched whatever their case,
// defaults kept for what is missing, and the rules for empty, null and malformed texts.
#include "services/config/AdsModels.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace services::config {
namespace {

TEST(AdsModels, MediationMembersMatchWhateverTheirCaseAndMissingOnesKeepDefaults) {
  // Each key is spelled in a different case from its field, at the top level and inside nested
  // objects and list entries, so the match has to ignore case at every depth. The unknown array
  // must be skipped without failing the parse.
  auto p = ParseMediation(R"({
    "typemediation": 1, "MAXSDKKEY": "key", "idFa": "fa", "TimeDelayLoad": 2.5, "unknown": [1, 2],
    "dataadmobautofloorfa": {"listmanualid": [{"id": "a", "value": 3}, {"ID": "b", "VALUE": -1}], "IdHi": "hi"},
    "ListIDAddValueRW": [{"Id": "r", "Value": 1.5}], "BenchmarkFA": {"id": "bench", "value": 9},
    "IdRW": null
  })");
  ASSERT_TRUE(p.model) << p.error;
  const DataAdsMediationConfig& m = *p.model;
  EXPECT_EQ(m.TypeMediation, 1);
  EXPECT_EQ(m.MaxSDKKey, "key");
  EXPECT_EQ(m.IdFA, "fa");
  EXPECT_EQ(m.IdRW, "");  // null keeps the default
  EXPECT_EQ(m.TypeOpenAds, 0);
  EXPECT_FLOAT_EQ(m.TimeDelayLoad, 2.5f);
  // The second entry is written with ID and VALUE in capitals, so finding "b" at index 1 shows
  // that list elements go through the same matching.
  ASSERT_EQ(m.DataAdmobAutoFloorFA.ListManualID.size(), 2u);
  EXPECT_EQ(m.DataAdmobAutoFloorFA.ListManualID[1].Id, "b");
  EXPECT_EQ(m.DataAdmobAutoFloorFA.IdHi, "hi");
  EXPECT_EQ(m.DataAdmobAutoFloorFA.IdMe, "");
  ASSERT_EQ(m.ListIDAddValueRW.size(), 1u);
  EXPECT_FLOAT_EQ(m.ListIDAddValueRW[0].Value, 1.5f);
  EXPECT_EQ(m.BenchmarkFA.Id, "bench");
  EXPECT_TRUE(m.ListManualIDBN.empty());
}

TEST(AdsModels, StructIdOrdersByValueAndIsUsableWithAnIdAndAValueOtherThanMinusOne) {
  // Two entries share the value 1, so only a stable sort guarantees that "a" stays ahead of "a2":
  // c3, a1, b2, a2 1 becomes a, a2, b, c.
  std::vector<StructID> ids{{"c", 3}, {"a", 1}, {"b", 2}, {"a2", 1}};
  std::stable_sort(ids.begin(), ids.end());
  EXPECT_EQ(ids[0].Id, "a");
  EXPECT_EQ(ids[1].Id, "a2");
  EXPECT_EQ(ids.back().Id, "c");
  // Equality follows the ordering and looks at the value alone, so different ids with equal values
  // compare equal. Don't use it to tell whether two entries are the same ad unit.
  EXPECT_TRUE((StructID{"x", 1} == StructID{"y", 1}));
  EXPECT_GT((StructID{"x", 2}), (StructID{"y", 1}));
  struct {
    StructID id;
    // Only exactly -1 marks a value as unset: 0 and even -0.5 are usable, while an empty id is
    // not, whatever its value.
    bool usable;
  } cases[] = {{{"id", 0}, true}, {{"id", -1}, false}, {{"", 5}, false}, {{"id", -0.5f}, true}};
  for (auto& c : cases) EXPECT_EQ(c.id.usable(), c.usable) << c.id.Id << " " << c.id.Value;
}

TEST(AdsModels, MalformedTextsGiveNoModelAndSayWhy) {
  // The first text is broken JSON; the others are valid JSON with a wrong type at the root, in a
  // member, in a list element or in a nested object. One wrong type anywhere costs the whole
  // model.
  const char* texts[] = {"{bad", "[1]", "5", R"({"TypeMediation": "one"})", R"({"ListIDAddValueFA": [1]})",
                         R"({"BenchmarkRW": {"Value": "high"}})", R"({"DataAdmobAutoFloorRW": []})"};
  for (const char* t : texts) {
    auto p = ParseMediation(t);
    EXPECT_FALSE(p.model) << t;
    EXPECT_TRUE(p.malformed()) << t;
    EXPECT_FALSE(p.isNull) << t;
  }
  // A null text is a third outcome, neither a model nor malformed, which lets the resolver fall
  // back on it.
  auto n = ParseMediation("null");
  EXPECT_TRUE(n.isNull);
  EXPECT_FALSE(n.model);
  EXPECT_FALSE(n.malformed());
}

TEST(AdsModels, MediationFallsBackOnEmptyOrNullAndNeverOnMalformed) {
  // Each source carries its own TypeMediation, so the number in the result tells which text was
  // used: 1 remote, 2 stored, 0 built-in.
  const std::string good = R"({"TypeMediation": 1})", stored = R"({"TypeMediation": 2})", builtIn = R"({"TypeMediation": 0})";
  struct {
    std::string remote;
    std::optional<std::string> stored;
    std::string builtIn;
    int type;  // -1: no model
    std::string from;
    bool stores;
  } cases[] = {
      {good, stored, builtIn, 1, "remote", true},
      {"", stored, builtIn, 2, "stored", false},
      {"", std::nullopt, builtIn, 0, "built-in", false},
      {"", std::nullopt, "", -1, "built-in", false},  // no default text: no ads
      {"null", stored, builtIn, 2, "stored", false},
      {"null", std::nullopt, builtIn, 0, "built-in", false},
      {"{bad", stored, builtIn, -1, "remote", false},
  };
  for (auto& c : cases) {
    auto r = ResolveMediation(c.remote, c.stored, c.builtIn);
    EXPECT_EQ(r.model ? r.model->TypeMediation : -1, c.type) << c.remote;
    EXPECT_EQ(r.from, c.from) << c.remote;
    // Only a remote text that parsed is handed back for storing, unchanged, so a bad or empty
    // answer can't replace the stored one.
    EXPECT_EQ(r.store.has_value(), c.stores) << c.remote;
    if (c.stores) {
      EXPECT_EQ(*r.store, c.remote);
    }
  }
  EXPECT_NE(ResolveMediation("{bad", stored, builtIn).error, "");
}

TEST(AdsModels, PlacementsAreEmptyUnlessTheTextParses) {
  std::string why;
  auto cfg = ResolvePlacements(
      R"({"configbanner": {"isshow": true, "TimeShow": 4}, "StructAds": {"btnSell": {"IsShow": true, "TimeShow": 30}, "btnStart": {}}})",
      &why);
  EXPECT_EQ(why, "");
  EXPECT_TRUE(cfg.ConfigBanner.IsShow);
  EXPECT_FLOAT_EQ(cfg.ConfigBanner.TimeShow, 4);
  ASSERT_EQ(cfg.StructAds.size(), 2u);
  EXPECT_TRUE(cfg.StructAds.at("btnSell").IsShow);
  EXPECT_FALSE(cfg.StructAds.at("btnStart").IsShow);
  EXPECT_EQ(cfg.StructAds.count("btnsell"), 0u);  // placement names keep their case
  // The last two texts are valid JSON with a wrong shape; a single bad placement empties the whole
  // result instead of being skipped.
  for (const char* t : {"", "null", "{bad", R"({"StructAds": null})", R"({"StructAds": {"btnSell": 3}})"}) {
    std::string err;
    auto empty = ResolvePlacements(t, &err);
    EXPECT_FALSE(empty.ConfigBanner.IsShow) << t;
    EXPECT_TRUE(empty.StructAds.empty()) << t;
  }
}

TEST(AdsModels, NativeConfigIsNoneWhenEmptyOrUnreadable) {
  std::string why;
  auto n = ResolveNative(R"({"isenable": true, "TimeDestroy": 60, "ListId": ["n1", "n2"]})", &why);
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->IsEnable);
  EXPECT_FLOAT_EQ(n->TimeDestroy, 60);
  EXPECT_EQ(n->ListId, (std::vector<std::string>{"n1", "n2"}));
  // A number where an id string belongs rejects the whole config, just as an empty text does.
  for (const char* t : {"", "null", "{bad", R"({"ListId": [1]})"}) EXPECT_FALSE(ResolveNative(t, &why)) << t;
}

}  // namespace
}  // namespace services::config
