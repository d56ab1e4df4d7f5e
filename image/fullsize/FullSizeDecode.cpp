#include "image/fullsize/FullSizeDecode.h"

#include <spng.h>

#include <new>
#include <vector>

#include "image/AreaResampler.h"
#include "image/BmpDecoder.h"
#include "image/Jpeg2000Decoder.h"
#include "image/JpegDecoder.h"
#include "image/PngReading.h"
#include "image/PreviewSize.h"
#include "image/ThemePack.h"

namespace vistrel {

std::optional<RgbImage> ResampleJpegFullSize(Bytes file, int width, int height) {
  const JpegScaling whole{[](int, int, int, int) { return 8; }, kMaxJpegMemory};
  return ResampleJpegByLibjpeg(file, width, height, whole);
}

std::optional<RgbImage> ResampleJpeg2000FullSize(Bytes file, bool codestream, int width, int height) {
  return ResampleJpeg2000Reduced(file, codestream, width, height,
                                 [](const Jpeg2000Size&, int, int, int) { return 0; });
}

std::optional<RgbImage> ResamplePngFullSize(Bytes file, int width, int height) {
  std::optional<png_reading::Opened> png = png_reading::Open(file);
  if (!png) return std::nullopt;
  spng_ctx* context = png->context.get();
  const int format = png->alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  std::size_t size = 0;
  if (spng_decoded_image_size(context, format, &size)) return std::nullopt;
  std::vector<std::uint8_t> pixels(size);
  if (spng_decode_image(context, pixels.data(), pixels.size(), format, SPNG_DECODE_TRNS)) return std::nullopt;
  const int sourceWidth = static_cast<int>(png->header.width);
  const int sourceHeight = static_cast<int>(png->header.height);
  const std::size_t count = static_cast<std::size_t>(sourceWidth) * sourceHeight;
  if (png->alpha) png_reading::OverBlack(pixels.data(), count);
  AreaResampler resampler(sourceWidth, sourceHeight, width, height);
  for (int y = 0; y < sourceHeight; ++y)
    resampler.AddRow(y, pixels.data() + static_cast<std::size_t>(y) * sourceWidth * 3);
  return resampler.Finish();
}

std::optional<RgbImage> ResampleImageFileFullSize(Bytes file, int width, int height, const StopRequest& stop) {
  try {
    switch (RecogniseImageFormat(file)) {
      case ImageFormat::Bmp:
        return ResampleBmp(file, width, height, stop);  // read whole by the preview too
      case ImageFormat::Jpeg:
        return ResampleJpegFullSize(file, width, height);
      case ImageFormat::Jpeg2000File:
        return ResampleJpeg2000FullSize(file, false, width, height);
      case ImageFormat::Jpeg2000Codestream:
        return ResampleJpeg2000FullSize(file, true, width, height);
      case ImageFormat::Png:
        return ResamplePngFullSize(file, width, height);
      case ImageFormat::Cabinet: {
        MemorySource pack(file);
        return ReadPackPreview(pack, width, height, stop, ResampleImageFileFullSize).picture;
      }
      case ImageFormat::Icon:
      case ImageFormat::Unknown:
        break;
    }
  } catch (const std::bad_alloc&) {
  }
  return std::nullopt;
}

std::optional<RgbImage> MakeFullSizePixels(Bytes file) {
  return ResampleImageFileFullSize(file, kPreviewWidth, kPreviewHeight);
}

}  // namespace vistrel
