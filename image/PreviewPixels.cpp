#include "image/PreviewPixels.h"

#include <new>

#include "image/BmpDecoder.h"
#include "image/Jpeg2000Decoder.h"
#include "image/JpegDecoder.h"
#include "image/PngDecoder.h"
#include "image/PreviewSize.h"
#include "image/ThemePack.h"

namespace vistrel {

std::optional<RgbImage> ResampleImageFile(Bytes file, int width, int height, bool fullSize, const StopRequest& stop) {
  try {
    switch (RecogniseImageFormat(file)) {
      case ImageFormat::Bmp:
        return ResampleBmp(file, width, height, stop);
      case ImageFormat::Jpeg:
        return ResampleJpeg(file, width, height, fullSize, stop);
      case ImageFormat::Jpeg2000File:
        return ResampleJpeg2000(file, false, width, height, fullSize, stop);
      case ImageFormat::Jpeg2000Codestream:
        return ResampleJpeg2000(file, true, width, height, fullSize, stop);
      case ImageFormat::Png:
        return fullSize ? ResamplePngFullSize(file, width, height) : ResamplePng(file, width, height, stop);
      case ImageFormat::Cabinet:
        return ResampleThemePack(file, width, height, fullSize, stop);
      case ImageFormat::Icon:
      case ImageFormat::Unknown:
        break;
    }
  } catch (const std::bad_alloc&) {
    // Out of memory counts like any other picture that cannot be shown.
  }
  return std::nullopt;
}

std::optional<RgbImage> MakePreviewPixels(Bytes file, bool fullSize, const StopRequest& stop) {
  return ResampleImageFile(file, kPreviewWidth, kPreviewHeight, fullSize, stop);
}

}  // namespace vistrel
