/*
 * Checks how saved keys behave: what a fresh store loads, that currency and inventory saves
 * survive a reopen, and how composed keys are spelled and classified. For each test the fixture
 * opens a store in its own temporary directory and installs it as the global prefs, which is how
 * the static PlayerPrefsManager calls reach it. Reopen swaps in a new store over the same
 * directory, so later loads see only what was persisted.
 */
#include "game/state/KeyTable.h"
#include "game/state/Param.h"
#include "game/state/PlayerPrefsManager.h"

#include "engine/prefs/PrefStore.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace game;

class SavedKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    store = engine::PrefStore::Open(dir.path(), &err);
    ASSERT_TRUE(store) << err;
    engine::SetPrefs(store.get());
  }
  void TearDown() override { engine::SetPrefs(nullptr); }
  // The global pointer is cleared before its store is destroyed, and the old store is gone before
  // the directory is opened again, so two stores never share it. Pointers taken from `store`
  // earlier are invalid afterwards.
  void Reopen() {
    engine::SetPrefs(nullptr);
    store.reset();
    std::string err;
    store = engine::PrefStore::Open(dir.path(), &err);
    ASSERT_TRUE(store) << err;
    engine::SetPrefs(store.get());
  }
  // Declared before `store` so that it is destroyed after it: members go in reverse order, and the
  // directory must outlast the store using it.
  testing_support::TempDir dir;
  std::unique_ptr<engine::PrefStore> store;
};

TEST_F(SavedKeys, FreshInstallDefaults) {
  EXPECT_EQ(PlayerPrefsManager::LoadCurrency(), 20);
  EXPECT_EQ(PlayerPrefsManager::LoadDollar(), 0);
  // The map starts with a stale count of 99 for one kind, so the test also shows that loading
  // overwrites old entries as well as adding the other kinds.
  std::map<ObjectType, int> inv{{ObjectType::can, 99}};
  int count = -1, capacity = -1;
  PlayerPrefsManager::LoadInventory(inv, count, capacity);
  EXPECT_EQ(inv.size(), 10u);
  for (auto& [kind, n] : inv) EXPECT_EQ(n, 0) << engine::NameOf(kind);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(capacity, 3);
}

TEST_F(SavedKeys, CurrencyAndInventorySavesAreDurableAtOnce) {
  PlayerPrefsManager::SaveCurrency(35);
  PlayerPrefsManager::SaveDollar(4);
  PlayerPrefsManager::SaveInventory({{ObjectType::duck, 2}, {ObjectType::zippo, 1}}, 7, 5);
  Reopen();  // without a flush of our own: the saves flushed
  EXPECT_EQ(PlayerPrefsManager::LoadCurrency(), 35);
  EXPECT_EQ(PlayerPrefsManager::LoadDollar(), 4);
  // Read directly from the store: a kind's count is saved under the kind's own name.
  EXPECT_EQ(store->GetInt("zippo", -1), 1);
  std::map<ObjectType, int> inv;
  int count = 0, capacity = 0;
  PlayerPrefsManager::LoadInventory(inv, count, capacity);
  EXPECT_EQ(inv[ObjectType::duck], 2);
  EXPECT_EQ(inv[ObjectType::boot], 0) << "a missing kind loads as 0";
  EXPECT_EQ(count, 7) << "taken as stored, though the kinds sum to 3";
  EXPECT_EQ(capacity, 5);
}

TEST_F(SavedKeys, ComposedKeysAndTheirKinds) {
  EXPECT_EQ(Param::UpdateKey(TypeThings::shovel), "updateshovel");
  EXPECT_EQ(Param::UpdateKey(UpdateThingsType::shovel), Param::UpdateKey(TypeThings::shovel))
      << "the upgrade screen and the trader share one level";
  EXPECT_EQ(Param::UpdateKey(UpdateThingsType::fill_energy), "updatefill_energy");
  EXPECT_EQ(ComposedKey("breaked", 2), "breaked2");
  EXPECT_EQ(ComposedKey("table", ObjectType::duck), "tableduck");

  struct {
    const char* key;
    std::optional<KeyKind> kind;
  } cases[] = {
      {"Speed", KeyKind::Float},       {"speed", std::nullopt},          {"shovelSpeed", KeyKind::Float},
      {"DAY", KeyKind::Int},           {"FirstRate", KeyKind::Flag},     {"SpawnedObjects", KeyKind::String},
      {"updatebag", KeyKind::Int},     {"updatemax_energy", KeyKind::Int}, {"updatefoo", std::nullopt},
      {"tablecoin", KeyKind::Int},     {"tableCoin", std::nullopt},      {"breaked12", KeyKind::Int},
      {"breaked02", std::nullopt},     {"breaked", std::nullopt},        {"Placed3", KeyKind::Flag},
      {"timeFlower0", KeyKind::Float}, {"data_adsconfig_default", KeyKind::String}, {"", std::nullopt},
  };
  // Matching is case-sensitive, and a numbered key needs its index in plain form: "breaked12" is
  // known, while "breaked02" and the bare "breaked" are not.
  for (auto& c : cases) EXPECT_EQ(KindOfKey(c.key), c.kind) << c.key;
}

}  // namespace
