// Arbitrary bytes as a wallpaper file, through the preview's whole image loader: recognition
// by content, the icon directory, our BMP loader, libjpeg-turbo, our reader of progressive
// JPEGs' DC scans (also straight, whatever size the file claims) and OpenJPEG from memory, and
// the area resampler. Beyond "no crash, no sanitizer report, no leak": a picture that comes
// out is exactly 135 x 100, and the first byte also picks a second, odd output size so that
// enlarging and uneven ratios are exercised too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "image/ImageFormat.h"
#include "image/JpegDcDecoder.h"
#include "image/PreviewPixels.h"

using namespace vistrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes file(data, size);
  RecogniseImageFormat(file);
  if (const std::optional<IconImage> icon = ChooseIconImage(file)) {
    if (icon->offset > size || icon->size > size - icon->offset) std::abort();
  }
  if (const std::optional<RgbImage> image = MakePreviewPixels(file)) {
    if (image->width != 135 || image->height != 100 || image->pixels.size() != 135u * 100 * 3) std::abort();
  }
  std::optional<RgbImage> eighth;
  if (DecodeJpegEighth(file, eighth) == JpegDcOutcome::Decoded) {
    if (!eighth || eighth->pixels.size() != static_cast<std::size_t>(eighth->width) * eighth->height * 3) std::abort();
  } else if (eighth) {
    std::abort();
  }
  if (size > 0) {
    const int width = 1 + data[0] % 7 * 40, height = 1 + data[0] / 7 % 5 * 50;
    if (const std::optional<RgbImage> image = ResampleImageFile(file, width, height)) {
      if (image->pixels.size() != static_cast<std::size_t>(width) * height * 3) std::abort();
    }
  }
  // Read through a source, as the settings program reads a wallpaper: libjpeg then reads as it goes.
  MemorySource source(file);
  if (const std::optional<RgbImage> image = ResampleImageSource(source, 135, 100)) {
    if (image->pixels.size() != 135u * 100 * 3) std::abort();
  }
  return 0;
}
