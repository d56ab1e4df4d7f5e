#pragma once
// Theme packs made inside the tests: cabinets with the names, encodings, compression and sizes
// a case needs, so that no fixture file has to be kept for each.
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "image/RgbImage.h"

namespace vistrel::fixtures {

using ByteVector = std::vector<std::uint8_t>;

struct PackFile {
  std::string name;  // UTF-8 when utf8Name, else stored as it is (Windows-1252)
  ByteVector data;
  bool utf8Name = true;
};

// One folder, uncompressed (as makecab stores files that do not shrink) or MSZIP, blocks of
// 32 KiB as Windows writes them.
ByteVector MakeCabinet(const std::vector<PackFile>& files, bool mszip = false);

// An uncompressed cabinet written to `out` block by block, its entries' bytes made by `fill`
// (offset in the entry, the bytes to fill), so that a pack of hundreds of megabytes never
// exists in memory.
struct StreamedFile {
  std::string name;
  std::uint32_t length = 0;
  std::function<void(std::uint64_t at, std::span<std::uint8_t> into)> fill;
};
void WriteStoredCabinet(std::ostream& out, const std::vector<StreamedFile>& files);

// A 2 x 2 BMP of one colour.
ByteVector OneColourBmp(Rgb colour);

// A theme file as Windows writes it (CRLF), naming `wallpaper` unless it is empty; as UTF-8
// bytes, or UTF-16 LE with its byte-order mark.
ByteVector ThemeFile(const std::string& wallpaperUtf8, bool utf16 = false);

}  // namespace vistrel::fixtures
