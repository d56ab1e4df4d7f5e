#include "settings/WallpaperSlots.h"

#include <gtest/gtest.h>

#include <vector>

namespace vistrel {
namespace {

std::vector<std::string> FirstSlots(const WallpaperSlotTable& table, int count) {
  std::vector<std::string> slots;
  slots.reserve(count);
  for (int i = 0; i < count; ++i) slots.push_back(table.Slot(i));
  return slots;
}

TEST(WallpaperSlots, RemovalMovesTheTextsBehindThePositionDown) {
  struct Case { int position; std::vector<std::string> expected; };
  const Case cases[] = {
      {0, {"T1", "T2", "", ""}},
      {1, {"T0", "T2", "", ""}},
      {2, {"T0", "T1", "", ""}},   // the empty entry 3 moves down
      {3, {"T0", "T1", "T2", ""}},
      {-1, {"T0", "T1", "T2", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    WallpaperSlotTable table;
    for (int i = 0; i < 3; ++i) table.SetSlot(i, "T" + std::to_string(i));
    RemoveWallpaperSlot(table, c.position);
    EXPECT_EQ(FirstSlots(table, 4), c.expected);
  }
}

TEST(WallpaperSlots, LastEntryIsCopiedDownAndKept) {
  struct Case { int position; const char* slot999; const char* slot1000; };
  const Case cases[] = {
      {999, "T1000", "T1000"}, {0, "T1000", "T1000"}, {1000, "T999", "T1000"}, {1001, "T999", "T1000"},
      {5000, "T999", "T1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    WallpaperSlotTable table;
    table.SetSlot(999, "T999");
    table.SetSlot(1000, "T1000");
    RemoveWallpaperSlot(table, c.position);
    EXPECT_EQ(table.Slot(999), c.slot999);
    EXPECT_EQ(table.Slot(1000), c.slot1000);
  }
}

TEST(WallpaperSlots, RowsOutsideTheTableHaveNoText) {
  WallpaperSlotTable table;
  for (int row : {-1, 1001, 1 << 30}) {
    table.SetSlot(row, "X");
    EXPECT_EQ(table.Slot(row), "") << row;
    EXPECT_FALSE(HasWallpaperSlot(row));
  }
  EXPECT_TRUE(HasWallpaperSlot(0));
  EXPECT_TRUE(HasWallpaperSlot(1000));
  EXPECT_EQ(FirstSlots(table, 1), std::vector<std::string>{""});
  EXPECT_EQ(table.Slot(1000), "");
}

}  // namespace
}  // namespace vistrel
