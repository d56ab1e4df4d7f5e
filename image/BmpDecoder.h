#pragma once
// Our own BMP loader for the preview: the variants that Windows itself opens (1, 4, 8, 16, 24
// and 32 bits per pixel; uncompressed, bit fields, RLE4 and RLE8; bottom-up and top-down; the
// old core header as well as the info header and its later versions). Pixels go row by row
// into the area resampler, so nothing as large as the picture is ever allocated.
#include <optional>

#include "image/ImageFormat.h"
#include "image/RgbImage.h"
#include "image/StopRequest.h"

namespace vistrel {

// The picture averaged down (or up) to width x height, or nothing when the file is truncated,
// has a header that contradicts itself or the file, uses a palette index beyond its palette,
// has RLE runs or moves past the picture's edge, or is beyond the caps of PreviewSize.h; and
// nothing once `stop` says so (asked before each row).
std::optional<RgbImage> ResampleBmp(Bytes file, int width, int height, const StopRequest& stop = {});

}  // namespace vistrel
