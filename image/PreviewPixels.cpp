/*
 * Picks a decoder by the file's content and returns the picture averaged to the requested size, or
 * nothing. ResampleImageFile works on bytes already in memory. ResampleImageSource reads only the
 * first bytes, sends JPEGs and packs to decoders that read as they go, and reads every other
 * recognised format whole before passing it to ResampleImageFile. A std::bad_alloc from any
 * decoder becomes nothing; other exceptions pass through.
 */
#include "image/PreviewPixels.h"

#include <new>

#include "image/BmpDecoder.h"
#include "image/Jpeg2000Decoder.h"
#include "image/JpegDecoder.h"
#include "image/PngDecoder.h"
#include "image/PreviewSize.h"
#include "image/ThemePack.h"

namespace vistrel {

std::optional<RgbImage> ResampleImageFile(Bytes file, int width, int height, const StopRequest& stop) {
  try {
    switch (RecogniseImageFormat(file)) {
      case ImageFormat::Bmp:
        return ResampleBmp(file, width, height, stop);
      case ImageFormat::Jpeg:
        return ResampleJpeg(file, width, height, stop);
      case ImageFormat::Jpeg2000File:
        return ResampleJpeg2000(file, false, width, height, stop);
      case ImageFormat::Jpeg2000Codestream:
        return ResampleJpeg2000(file, true, width, height, stop);
      case ImageFormat::Png:
        return ResamplePng(file, width, height, stop);
      case ImageFormat::Cabinet:
        return ResampleThemePack(file, width, height, stop);
      case ImageFormat::Icon:
      // Icons are left to the platform, so they end here with nothing, like unknown files.
      case ImageFormat::Unknown:
        break;
    }
  } catch (const std::bad_alloc&) {
    // Out of memory counts like any other picture that cannot be shown.
  }
  return std::nullopt;
}

std::optional<RgbImage> MakePreviewPixels(Bytes file, const StopRequest& stop) {
  return ResampleImageFile(file, kPreviewWidth, kPreviewHeight, stop);
}

std::optional<std::vector<std::uint8_t>> ReadFormatBytes(ByteSource& file) {
  // Every signature RecogniseImageFormat knows lies within these.
  std::vector<std::uint8_t> head(16);
  const std::optional<std::size_t> read = file.ReadAt(0, head);
  if (!read) return std::nullopt;
  // A file shorter than 16 bytes gives a shorter head, and only those bytes are matched.
  head.resize(*read);
  return head;
}

std::optional<RgbImage> ResampleImageSource(ByteSource& file, int width, int height, const StopRequest& stop) {
  try {
    const std::optional<std::vector<std::uint8_t>> head = ReadFormatBytes(file);
    if (!head) return std::nullopt;
    switch (RecogniseImageFormat(*head)) {
      case ImageFormat::Jpeg:
        return ResampleJpeg(file, width, height, stop);
      case ImageFormat::Cabinet:
        // The pack reader returns more than the picture; only the picture is used.
        return ReadPackPreview(file, width, height, stop).picture;
      case ImageFormat::Icon:
      case ImageFormat::Unknown:
        return std::nullopt;
      // BMP, PNG and JPEG 2000 decode only from memory, so they need the whole file.
      default:
        break;
    }
    const std::optional<std::vector<std::uint8_t>> whole = ReadWholeSource(file);
    // Reading the whole file can take long, so `stop` is checked again before decoding.
    if (!whole || IsStopRequested(stop)) return std::nullopt;
    return ResampleImageFile(*whole, width, height, stop);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace vistrel
