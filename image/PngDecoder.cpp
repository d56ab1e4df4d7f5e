#include "image/PngDecoder.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "image/AreaResampler.h"
#include "image/PngReading.h"
#include "image/PreviewSize.h"

namespace vistrel {
namespace {

// Chunks the preview does not use never reach libspng, which would read text, XMP, Exif and
// ICC profiles whole (inflating compressed ones) and give up at its limits on chunk size and
// count: a picture with a large XMP packet or thousands of text chunks would show nothing.
// These limits only bound what could still be kept of what passes.
constexpr std::size_t kMaxPngChunkBytes = 4u * 1024 * 1024;
constexpr std::size_t kMaxPngChunkCache = 8u * 1024 * 1024;

bool IsKept(const std::uint8_t* type) {
  const bool critical = (type[0] & 0x20) == 0;
  return critical || std::memcmp(type, "tRNS", 4) == 0;
}

void MapChunks(png_reading::ChunkStream& stream) {
  const Bytes file = stream.file;
  std::size_t at = std::min<std::size_t>(8, file.size());
  stream.spans.push_back({0, at});
  while (file.size() - at >= 12) {
    const std::uint8_t* header = file.data() + at;
    const std::uint64_t length = std::uint64_t{header[0]} << 24 | header[1] << 16 | header[2] << 8 | header[3];
    if (length > file.size() - at - 12) break;
    const std::size_t whole = static_cast<std::size_t>(length) + 12;
    if (IsKept(header + 4)) {
      if (!stream.spans.empty() && stream.spans.back().first + stream.spans.back().second == at) {
        stream.spans.back().second += whole;
      } else {
        stream.spans.push_back({at, whole});
      }
    }
    at += whole;
  }
  if (at < file.size()) stream.spans.push_back({at, file.size() - at});
}

int ReadChunks(spng_ctx*, void* user, void* into, std::size_t length) {
  auto& stream = *static_cast<png_reading::ChunkStream*>(user);
  auto* out = static_cast<std::uint8_t*>(into);
  while (length > 0) {
    if (stream.span >= stream.spans.size()) return SPNG_IO_EOF;
    const auto [offset, size] = stream.spans[stream.span];
    const std::size_t count = std::min(length, size - stream.at);
    std::memcpy(out, stream.file.data() + offset + stream.at, count);
    out += count, length -= count, stream.at += count;
    if (stream.at == size) stream.span += 1, stream.at = 0;
  }
  return 0;
}

}  // namespace

namespace png_reading {

// Neither the chunks' CRCs nor the image data's Adler-32 are checked: they guard against
// damage in transit, not against harm. zlib and libspng are safe on any bytes, a damaged file
// then shows a damaged picture, and the checks cost a sixth of the decode of a large picture.
std::optional<Opened> Open(Bytes file) {
  Opened png;
  png.stream = std::make_unique<ChunkStream>();
  png.stream->file = file;
  MapChunks(*png.stream);
  png.context.reset(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
  spng_ctx* context = png.context.get();
  if (!context || spng_set_crc_action(context, SPNG_CRC_USE, SPNG_CRC_USE) ||
      spng_set_png_stream(context, ReadChunks, png.stream.get()) ||
      spng_set_image_limits(context, kMaxImageSide, kMaxImageSide) ||
      spng_set_chunk_limits(context, kMaxPngChunkBytes, kMaxPngChunkCache) ||
      spng_get_ihdr(context, &png.header) || !IsWithinImageCaps(png.header.width, png.header.height))
    return std::nullopt;
  spng_trns transparency{};
  png.alpha = png.header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
              png.header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
              spng_get_trns(context, &transparency) == 0;
  return png;
}

// RGBA pixels first, first + step, ... drawn over black, in place: pixel x becomes RGB at
// x * 3 of the same buffer (going up, a pixel is never overwritten before it is read).
// Rounded like the area resampler, to the nearest level.
void OverBlack(std::uint8_t* pixels, std::size_t count, std::size_t first, std::size_t step) {
  for (std::size_t x = first; x < count; x += step) {
    const std::uint8_t* in = pixels + x * 4;
    std::uint8_t* out = pixels + x * 3;
    const unsigned alpha = in[3];
    out[0] = static_cast<std::uint8_t>((in[0] * alpha + 127) / 255);
    out[1] = static_cast<std::uint8_t>((in[1] * alpha + 127) / 255);
    out[2] = static_cast<std::uint8_t>((in[2] * alpha + 127) / 255);
  }
}

}  // namespace png_reading

namespace {

// Where each Adam7 pass puts its pixels in a row: the first column and the step.
constexpr int kPassFirstX[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassStepX[7] = {8, 8, 4, 4, 2, 2, 1};

}  // namespace

std::optional<RgbImage> ResamplePng(Bytes file, int width, int height, const StopRequest& stop) {
  std::optional<png_reading::Opened> png = png_reading::Open(file);
  if (!png) return std::nullopt;
  spng_ctx* context = png->context.get();
  const int format = png->alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  if (spng_decode_image(context, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
    return std::nullopt;
  const int sourceWidth = static_cast<int>(png->header.width);
  const int sourceHeight = static_cast<int>(png->header.height);
  const std::size_t pixelBytes = png->alpha ? 4 : 3;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(sourceWidth) * pixelBytes);
  AreaResampler resampler(sourceWidth, sourceHeight, width, height);
  const bool interlaced = png->header.interlace_method != SPNG_INTERLACE_NONE;
  for (;;) {
    if (IsStopRequested(stop)) return std::nullopt;
    spng_row_info info{};
    const int state = spng_get_row_info(context, &info);
    if (state == SPNG_EOI) break;  // an interlaced picture whose last passes are empty
    if (state != 0) return std::nullopt;
    // An Adam7 pass writes its pixels where they belong in the row and leaves the others
    // alone; only those are added.
    const int pass = interlaced && info.pass >= 0 && info.pass < 7 ? info.pass : 6;
    const int result = spng_decode_row(context, row.data(), row.size());
    if (result != 0 && result != SPNG_EOI) return std::nullopt;
    if (png->alpha)
      png_reading::OverBlack(row.data(), static_cast<std::size_t>(sourceWidth), kPassFirstX[pass], kPassStepX[pass]);
    if (pass == 6) {
      resampler.AddRow(static_cast<int>(info.row_num), row.data());
    } else {
      resampler.AddRowPart(static_cast<int>(info.row_num), row.data(), kPassFirstX[pass], kPassStepX[pass]);
    }
    if (result == SPNG_EOI) break;
  }
  return resampler.Finish();
}

}  // namespace vistrel
