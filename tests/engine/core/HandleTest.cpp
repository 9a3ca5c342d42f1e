#include "engine/core/Handle.h"

#include <gtest/gtest.h>

namespace {

TEST(SlotMap, StaleHandleFailsAfterSlotReuse) {
  engine::SlotMap<int> m;
  auto a = m.Insert(1);
  EXPECT_TRUE(m.Erase(a));
  auto b = m.Insert(2);
  EXPECT_EQ(a.index, b.index);  // the slot was reused...
  EXPECT_EQ(m.Get(a), nullptr);  // ...but the old handle no longer reaches it
  EXPECT_FALSE(m.Erase(a));
  ASSERT_NE(m.Get(b), nullptr);
  EXPECT_EQ(*m.Get(b), 2);
  EXPECT_FALSE(engine::SlotMap<int>::HandleType{});
}

}  // namespace
