#pragma once
// PNG wallpapers through libspng, decoded from memory a row at a time straight into the area
// resampler, so that the picture never exists at its full size. Every colour type and bit
// depth is read, tRNS transparency included; transparent pixels are drawn over black.
// Interlaced (Adam7) files are read pass by pass: each pass adds its pixels to the rows they
// belong to, which the resampler allows because its sums are linear.
#include <optional>

#include "image/ImageFormat.h"
#include "image/RgbImage.h"
#include "image/StopRequest.h"

namespace vistrel {

// The picture averaged to width x height, or nothing for a file that libspng rejects, that is
// cut short or damaged before its last row, or that lies beyond the caps of PreviewSize.h;
// nothing too once `stop` says so (asked before each row).
std::optional<RgbImage> ResamplePng(Bytes file, int width, int height, const StopRequest& stop = {});

}  // namespace vistrel
