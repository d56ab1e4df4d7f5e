#include "settings/WallpaperSlots.h"

#include <utility>

namespace vistrel {

const std::string& WallpaperSlotTable::Slot(int row) const {
  static const std::string kNone;
  return HasWallpaperSlot(row) ? entries_[static_cast<std::size_t>(row)] : kNone;
}

void WallpaperSlotTable::SetSlot(int row, std::string text) {
  if (HasWallpaperSlot(row)) entries_[static_cast<std::size_t>(row)] = std::move(text);
}

void RemoveWallpaperSlot(WallpaperSlotTable& table, int position) {
  if (position < 0) return;
  for (int k = position + 1; k <= kLastWallpaperSlot; ++k) {
    table.entries_[static_cast<std::size_t>(k - 1)] = table.entries_[static_cast<std::size_t>(k)];
  }
}

}  // namespace vistrel
