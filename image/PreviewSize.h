#pragma once
// The size of the preview button's picture, and the limits that keep a hostile or absurd
// wallpaper from costing unbounded time or memory. A file beyond a limit is treated like any
// other file that cannot be shown.
#include <cstdint>

namespace vistrel {

inline constexpr int kPreviewWidth = 135;
inline constexpr int kPreviewHeight = 100;
// Where the fallback picture's caption starts.
inline constexpr int kCaptionX = 30;
inline constexpr int kCaptionY = 45;

// Sides and area of a picture that the preview decodes: 65535 is the largest side that BMP
// (in practice), JPEG and common JPEG 2000 writers produce; 2^28 pixels (16384 x 16384) is
// well above a 16K wallpaper (15360 x 8640) and keeps the work of one preview below about a
// second even when a few bytes claim that size.
inline constexpr int kMaxImageSide = 65535;
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 28;
// The largest file the preview looks at (it is mapped, not read whole). The largest picture
// accepted, 2^28 pixels as a 32-bit BMP, takes 1 GiB; no larger file can hold anything the
// decoders would show.
inline constexpr std::uint64_t kMaxWallpaperFileBytes = (std::uint64_t{1} << 30) + (std::uint64_t{1} << 20);

// libjpeg's own working memory. A sequential JPEG needs a few rows; only multi-scan files keep
// every coefficient (2 bytes per sample), which is what this bounds. The preview keeps any
// picture within 32 MB beyond its mapped file: ordinary progressive files take the DC path
// (JpegDcDecoder.h), and the rare multi-scan files left to libjpeg (arithmetic coding, CMYK,
// separate scans per component) fit up to about 9 megapixels at 4:2:0; larger ones show the
// fallback. The full-size decode, kept for comparisons, has the old room of 256 MB (an 8K
// progressive photo needs about 100 MB).
inline constexpr long kMaxJpegPreviewMemory = 28L * 1024 * 1024;
inline constexpr long kMaxJpegMemory = 256L * 1024 * 1024;
// Progressive JPEGs with absurd numbers of scans are a known way to burn time.
inline constexpr int kMaxJpegScans = 500;

// JPEG 2000: more tiles or components than any wallpaper has would only cost memory for
// bookkeeping before the first byte of picture data is looked at.
inline constexpr std::uint64_t kMaxJpeg2000Tiles = 65536;
inline constexpr int kMaxJpeg2000Components = 4;

inline bool IsWithinImageCaps(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMaxImagePixels;
}

}  // namespace vistrel
