// Arbitrary bytes as a theme pack: libmspack's cabinet reader over our memory files, the search
// for the theme file and the picture inside, and the preview of whatever picture comes out.
// Beyond "no crash, no sanitizer report, no leak": a picture that comes out is exactly
// 135 x 100, and libFuzzer's memory and time limits stand for the cap on decompressed data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/ThemePack.h"

using namespace vistrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes pack(data, size);
  ReadPackThemeFile(pack);
  if (const std::optional<RgbImage> image = ResampleThemePack(pack, 135, 100)) {
    if (image->width != 135 || image->height != 100 || image->pixels.size() != 135u * 100 * 3) std::abort();
  }
  return 0;
}
