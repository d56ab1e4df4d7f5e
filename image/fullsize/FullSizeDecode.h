#pragma once
// The straightforward decodes that the preview's faster paths are measured against: each
// picture decoded at its full size first (every JPEG 2000 level, JPEG at 8/8 with the larger
// memory cap, PNG whole), then averaged to width x height by the same area resampler. The
// results differ from the preview's only by the rounding of the smaller decodes. Not part of
// the programs: the tests, the benchmark and the preview tool link them.
#include <optional>

#include "image/ImageFormat.h"
#include "image/RgbImage.h"
#include "image/StopRequest.h"

namespace vistrel {

std::optional<RgbImage> ResampleJpegFullSize(Bytes file, int width, int height);
std::optional<RgbImage> ResampleJpeg2000FullSize(Bytes file, bool codestream, int width, int height);
std::optional<RgbImage> ResamplePngFullSize(Bytes file, int width, int height);

// Any picture as ResampleImageFile recognises it, a theme pack's too, decoded at full size;
// nothing in the same cases.
std::optional<RgbImage> ResampleImageFileFullSize(Bytes file, int width, int height, const StopRequest& stop = {});

// The same at the preview's size (135 x 100).
std::optional<RgbImage> MakeFullSizePixels(Bytes file);

}  // namespace vistrel
