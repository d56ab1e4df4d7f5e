#pragma once
// Which decoder a wallpaper file goes to, decided by its first bytes and never by its name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vistrel {

enum class ImageFormat {
  Unknown,
  Icon,                  // decoded by the platform's icon functions
  Bmp,                   // our own loader
  Jpeg,                  // libjpeg-turbo
  Jpeg2000File,          // JP2 box structure (or the bare old signature), OpenJPEG
  Jpeg2000Codestream,    // bare codestream, OpenJPEG
  Png,                   // libspng
  Cabinet,               // a theme pack: its wallpaper is shown (image/ThemePack.h)
};

using Bytes = std::span<const std::uint8_t>;

// The icon test comes first; the others follow in the order BMP, JPEG, JPEG 2000, PNG, cabinet.
ImageFormat RecogniseImageFormat(Bytes file);

// One image of an icon file, as the platform's icon functions want it: the bytes of that
// image (a DIB or a PNG) and its size in pixels.
struct IconImage {
  std::size_t offset = 0;
  std::size_t size = 0;
  int width = 0;
  int height = 0;
};

// The image of an icon file to show on the preview button, which does not scale icons: the
// largest one that fits 135 x 100 whole (more colours winning a tie), or the smallest one when
// none fits. Nothing for a directory that is empty or points outside the file.
std::optional<IconImage> ChooseIconImage(Bytes file);

}  // namespace vistrel
