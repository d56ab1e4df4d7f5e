#pragma once
// The picture on the preview button, made from the bytes of a wallpaper file: recognised by
// content, decoded at the smallest size that still covers the button, and area-averaged to
// exactly 135 x 100 pixels (the proportions are not kept). Icons are the exception: the
// platform decodes them (see ImageFormat.h).
#include <cstdint>
#include <optional>
#include <vector>

#include "image/ByteSource.h"
#include "image/ImageFormat.h"
#include "image/RgbImage.h"
#include "image/StopRequest.h"

namespace vistrel {

// A theme pack (a cabinet) gives the picture of its wallpaper (image/ThemePack.h).
// Nothing when the file is an icon, is in no format the preview knows, or cannot be decoded.
// Nothing too when `stop` asks the decoder to give up.
std::optional<RgbImage> MakePreviewPixels(Bytes file, const StopRequest& stop = {});

// The same, to any output size.
std::optional<RgbImage> ResampleImageFile(Bytes file, int width, int height, const StopRequest& stop = {});

// The same for a file read through `file` as the decoder needs it; nothing too when a read
// fails. A JPEG is read as far as its decoder goes, a pack as its entries need, any other
// picture whole.
std::optional<RgbImage> ResampleImageSource(ByteSource& file, int width, int height, const StopRequest& stop = {});

// The first bytes of a file, enough for RecogniseImageFormat; nothing when the read fails.
std::optional<std::vector<std::uint8_t>> ReadFormatBytes(ByteSource& file);

}  // namespace vistrel
