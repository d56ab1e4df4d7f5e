#include "image/BmpDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "image/AreaResampler.h"
#include "image/PreviewSize.h"

namespace vistrel {
namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;

std::uint32_t Word(Bytes file, std::size_t at) { return file[at] | file[at + 1] << 8; }

std::uint32_t Dword(Bytes file, std::size_t at) {
  return file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
         static_cast<std::uint32_t>(file[at + 3]) << 24;
}

// One colour channel of a 16- or 32-bit pixel, as given by its mask.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    bits = std::min(32 - shift - std::countl_zero(mask), 32);
  }
  std::uint8_t Of(std::uint32_t pixel) const {
    if (bits == 0) return 0;
    const std::uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
    const std::uint32_t top = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
  }
};

struct Layout {
  int width = 0;
  int height = 0;  // always positive; topDown says which way the rows run
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = kRgb;
  std::array<Channel, 3> channels;  // red, green, blue
  std::vector<Rgb> palette;
  std::size_t dataOffset = 0;
};

std::optional<Layout> ReadLayout(Bytes file) {
  if (file.size() < kFileHeaderSize + 4) return std::nullopt;
  const std::size_t headerSize = Dword(file, kFileHeaderSize);
  const std::size_t dataOffset = Dword(file, 10);
  Layout layout;
  std::size_t afterHeader = kFileHeaderSize + headerSize;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::size_t paletteEntrySize = 4;
  std::uint32_t colorsUsed = 0;
  if (headerSize == kCoreHeaderSize) {
    if (file.size() < afterHeader) return std::nullopt;
    width = Word(file, 18);
    height = Word(file, 20);
    layout.bitCount = static_cast<int>(Word(file, 24));
    paletteEntrySize = 3;
    if (layout.bitCount != 1 && layout.bitCount != 4 && layout.bitCount != 8 && layout.bitCount != 24)
      return std::nullopt;
  } else if (headerSize == kInfoHeaderSize || headerSize == 52 || headerSize == 56 ||
             headerSize == 108 || headerSize == 124) {
    if (file.size() < afterHeader) return std::nullopt;
    width = static_cast<std::int32_t>(Dword(file, 18));
    height = static_cast<std::int32_t>(Dword(file, 22));
    layout.bitCount = static_cast<int>(Word(file, 28));
    layout.compression = Dword(file, 30);
    colorsUsed = Dword(file, 46);
  } else {
    return std::nullopt;
  }
  layout.topDown = height < 0;
  height = height < 0 ? -height : height;
  if (!IsWithinImageCaps(width, height)) return std::nullopt;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);

  const int bits = layout.bitCount;
  switch (layout.compression) {
    case kRgb:
      if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;
      if (bits == 16) layout.channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F)};
      if (bits == 32) layout.channels = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF)};
      break;
    case kRle8:
    case kRle4:
      // Compressed pictures are always stored bottom-up.
      if (bits != (layout.compression == kRle8 ? 8 : 4) || layout.topDown) return std::nullopt;
      break;
    case kBitFields:
    case kAlphaBitFields: {
      if (bits != 16 && bits != 32) return std::nullopt;
      // The info header is followed by the masks; later headers hold them inside.
      const std::size_t masks = kFileHeaderSize + kInfoHeaderSize;
      if (headerSize == kInfoHeaderSize)
        afterHeader += layout.compression == kAlphaBitFields ? 16 : 12;
      if (file.size() < masks + 12) return std::nullopt;
      layout.channels = {Channel(Dword(file, masks)), Channel(Dword(file, masks + 4)),
                         Channel(Dword(file, masks + 8))};
      break;
    }
    default:
      return std::nullopt;  // embedded JPEG or PNG, or nothing Windows knows
  }

  // Pixels may overlap an oversized palette (Windows reads them the same way) but may not
  // start inside the headers nor past the end of the file.
  if (dataOffset < afterHeader || dataOffset > file.size()) return std::nullopt;
  layout.dataOffset = dataOffset;

  if (bits <= 8) {
    const std::uint32_t most = 1u << bits;
    const std::uint32_t count = colorsUsed == 0 ? most : std::min(colorsUsed, most);
    if (afterHeader + count * paletteEntrySize > file.size()) return std::nullopt;
    layout.palette.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = afterHeader + i * paletteEntrySize;
      layout.palette.push_back({file[at + 2], file[at + 1], file[at]});
    }
  }
  return layout;
}

// Uncompressed rows: each is padded to a multiple of 4 bytes; the very last row may lack
// its padding.
bool FeedUncompressed(Bytes file, const Layout& layout, AreaResampler& resampler, const StopRequest& stop) {
  const std::size_t rowBytes = (static_cast<std::size_t>(layout.width) * layout.bitCount + 7) / 8;
  const std::size_t stride = (rowBytes + 3) / 4 * 4;
  const std::size_t available = file.size() - layout.dataOffset;
  if (available < stride * (layout.height - 1) + rowBytes) return false;

  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(layout.width) * 3);
  const std::uint32_t paletteSize = static_cast<std::uint32_t>(layout.palette.size());
  for (int y = 0; y < layout.height; ++y) {
    if (IsStopRequested(stop)) return false;
    const int stored = layout.topDown ? y : layout.height - 1 - y;
    const std::uint8_t* row = file.data() + layout.dataOffset + stride * stored;
    std::uint8_t* out = rgb.data();
    switch (layout.bitCount) {
      case 1:
      case 4:
      case 8: {
        const int bits = layout.bitCount;
        const int perByte = 8 / bits;
        const std::uint32_t mask = (1u << bits) - 1;
        for (int x = 0; x < layout.width; ++x, out += 3) {
          const int shift = 8 - bits * (x % perByte + 1);
          const std::uint32_t index = (row[x / perByte] >> shift) & mask;
          if (index >= paletteSize) return false;
          const Rgb& colour = layout.palette[index];
          out[0] = colour.red;
          out[1] = colour.green;
          out[2] = colour.blue;
        }
        break;
      }
      case 24:
        for (int x = 0; x < layout.width; ++x, out += 3, row += 3) {
          out[0] = row[2];
          out[1] = row[1];
          out[2] = row[0];
        }
        break;
      case 16:
      case 32: {
        const int bytes = layout.bitCount / 8;
        const auto& [red, green, blue] = layout.channels;
        for (int x = 0; x < layout.width; ++x, out += 3, row += bytes) {
          const std::uint32_t pixel =
              bytes == 2 ? Word(Bytes(row, 2), 0) : Dword(Bytes(row, 4), 0);
          out[0] = red.Of(pixel);
          out[1] = green.Of(pixel);
          out[2] = blue.Of(pixel);
        }
        break;
      }
    }
    resampler.AddRow(y, rgb.data());
  }
  return true;
}

// RLE4 and RLE8 decode into one row of palette indices at a time. Pixels that the data skips
// (end of line, delta moves, end of bitmap) take palette entry 0; whole skipped rows are fed as
// uniform rows, so a few bytes that skip a huge picture cost no per-pixel work.
class RleRows {
 public:
  RleRows(const Layout& layout, AreaResampler& resampler)
      : layout_(layout), resampler_(resampler), indices_(layout.width), rgb_(layout.width * std::size_t{3}) {}

  // Stored row r (0 = bottom) is picture row height - 1 - r.
  void FlushRow() {
    if (row_ >= layout_.height) return;
    const int y = layout_.height - 1 - row_;
    if (!touched_) {
      resampler_.AddUniformRows(y, 1, layout_.palette[0]);
    } else {
      for (int x = 0; x < layout_.width; ++x) {
        const Rgb& colour = layout_.palette[indices_[x]];
        rgb_[x * 3] = colour.red;
        rgb_[x * 3 + 1] = colour.green;
        rgb_[x * 3 + 2] = colour.blue;
      }
      resampler_.AddRow(y, rgb_.data());
      std::fill(indices_.begin(), indices_.end(), 0);
      touched_ = false;
    }
    ++row_;
    x_ = 0;
  }
  // Rows that hold nothing at all, up to (not including) stored row `until`.
  void SkipRowsTo(int until) {
    until = std::min(until, layout_.height);
    if (until <= row_) return;
    const int count = until - row_;
    resampler_.AddUniformRows(layout_.height - until, count, layout_.palette[0]);
    row_ = until;
  }
  bool CanPut(int count) const { return row_ < layout_.height && count <= layout_.width - x_; }
  bool Put(std::uint32_t index) {
    if (index >= layout_.palette.size()) return false;
    indices_[x_++] = static_cast<std::uint8_t>(index);
    touched_ = true;
    return true;
  }
  bool Move(int dx, int dy) {
    if (dx > layout_.width - x_ || dy > layout_.height - row_) return false;
    const int x = x_ + dx;
    if (dy > 0) {
      FlushRow();
      SkipRowsTo(row_ + dy - 1);
    }
    x_ = x;
    return true;
  }
  int Row() const { return row_; }

 private:
  const Layout& layout_;
  AreaResampler& resampler_;
  std::vector<std::uint8_t> indices_;
  std::vector<std::uint8_t> rgb_;
  int row_ = 0;
  int x_ = 0;
  bool touched_ = false;
};

bool FeedRle(Bytes file, const Layout& layout, AreaResampler& resampler, const StopRequest& stop) {
  if (layout.palette.empty()) return false;
  const bool four = layout.compression == kRle4;
  RleRows rows(layout, resampler);
  std::size_t at = layout.dataOffset;
  const std::size_t end = file.size();
  while (at + 2 <= end) {
    const int count = file[at];
    const int value = file[at + 1];
    at += 2;
    if (count > 0) {  // a run of one index (RLE4: two indices alternating)
      if (!rows.CanPut(count)) return false;
      for (int i = 0; i < count; ++i) {
        const std::uint32_t index = four ? (i % 2 == 0 ? value >> 4 : value & 15) : value;
        if (!rows.Put(index)) return false;
      }
      continue;
    }
    switch (value) {
      case 0:  // end of line
        if (IsStopRequested(stop)) return false;
        rows.FlushRow();
        break;
      case 1:  // end of bitmap
        rows.FlushRow();
        rows.SkipRowsTo(layout.height);
        return true;
      case 2:  // delta
        if (at + 2 > end || !rows.Move(file[at], file[at + 1])) return false;
        at += 2;
        break;
      default: {  // a literal stretch of `value` indices, padded to a 16-bit boundary
        const std::size_t bytes = four ? (value + 1) / 2 : value;
        if (at + bytes > end || !rows.CanPut(value)) return false;
        for (int i = 0; i < value; ++i) {
          const std::uint8_t byte = file[at + (four ? i / 2 : i)];
          const std::uint32_t index = four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte;
          if (!rows.Put(index)) return false;
        }
        at += (bytes + 1) / 2 * 2;
        break;
      }
    }
  }
  // Data that ends without an end-of-bitmap mark is whole only if every row was ended.
  return rows.Row() >= layout.height;
}

}  // namespace

std::optional<RgbImage> ResampleBmp(Bytes file, int width, int height, const StopRequest& stop) {
  const std::optional<Layout> layout = ReadLayout(file);
  if (!layout) return std::nullopt;
  AreaResampler resampler(layout->width, layout->height, width, height);
  const bool compressed = layout->compression == kRle8 || layout->compression == kRle4;
  if (!(compressed ? FeedRle(file, *layout, resampler, stop) : FeedUncompressed(file, *layout, resampler, stop)))
    return std::nullopt;
  return resampler.Finish();
}

}  // namespace vistrel
