#pragma once
// The picture on the preview button, made from the bytes of a wallpaper file: recognised by
// content, decoded at the smallest size that still covers the button, and area-averaged to
// exactly 135 x 100 pixels (the proportions are not kept). Icons are the exception: the
// platform decodes them (see ImageFormat.h).
#include <optional>

#include "image/ImageFormat.h"
#include "image/RgbImage.h"
#include "image/StopRequest.h"

namespace vistrel {

// A theme pack (a cabinet) gives the picture of its wallpaper (image/ThemePack.h).
// Nothing when the file is an icon, is in no format the preview knows, or cannot be decoded.
// fullSize decodes JPEG and JPEG 2000 at their full size first (the straightforward way, for
// comparisons); the result differs only by the rounding of the smaller decode. Nothing too
// when `stop` asks the decoder to give up.
std::optional<RgbImage> MakePreviewPixels(Bytes file, bool fullSize = false, const StopRequest& stop = {});

// The same, to any output size.
std::optional<RgbImage> ResampleImageFile(Bytes file, int width, int height, bool fullSize = false,
                                          const StopRequest& stop = {});

}  // namespace vistrel
