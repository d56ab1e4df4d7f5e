#pragma once
// The extra-wallpaper texts of all themes while the settings program runs: one wallpaper list
// text per theme list row, indexed like the rows. The table has a fixed 1001 entries (0 to 1000)
// while the theme list has no limit: rows beyond the table have no extra wallpapers. Nothing is
// loaded or saved for them and the wallpaper dialog is not offered for them.
#include <array>
#include <string>

namespace vistrel {

inline constexpr int kWallpaperSlotCount = 1001;
inline constexpr int kLastWallpaperSlot = kWallpaperSlotCount - 1;

// True when theme list row `row` has an entry in the table.
constexpr bool HasWallpaperSlot(int row) { return row >= 0 && row < kWallpaperSlotCount; }

class WallpaperSlotTable {
 public:
  // The text of `row`; rows outside the table have none (the empty text).
  const std::string& Slot(int row) const;
  // Stores `text` for `row`; rows outside the table keep nothing.
  void SetSlot(int row, std::string text);

 private:
  friend void RemoveWallpaperSlot(WallpaperSlotTable& table, int position);
  std::array<std::string, kWallpaperSlotCount> entries_;
};

// Keeps the table in step after the theme at `position` left the theme list: the entries behind
// it move down by one. The last entry is copied down but also keeps its own text; a position at
// or beyond the last entry changes nothing. Callers removing several rows go from the highest
// position down, so each position passed is still valid.
void RemoveWallpaperSlot(WallpaperSlotTable& table, int position);

}  // namespace vistrel
