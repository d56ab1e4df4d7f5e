#pragma once
// JPEG 2000 wallpapers (JP2 files and bare codestreams) through OpenJPEG, from memory. Only
// the resolution levels needed for the preview are decoded: each level halves both sides, and
// the lower levels are themselves smoothed images of the whole picture.
#include <cstdint>
#include <optional>

#include "image/ImageFormat.h"
#include "image/RgbImage.h"
#include "image/StopRequest.h"

namespace vistrel {

// The main facts of a codestream's SIZ segment, read by us before OpenJPEG sees the file, so
// that absurd sizes are refused before any memory is spent on them.
struct Jpeg2000Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t tiles = 0;
  int components = 0;
};
std::optional<Jpeg2000Size> ReadJpeg2000Size(Bytes file, bool codestream);

// How many resolution levels to drop (each halves the sides, rounding up) so that the decoded
// picture is still at least targetWidth x targetHeight, given how many levels the file has.
int ChooseJpeg2000Reduction(std::uint32_t width, std::uint32_t height, int targetWidth,
                            int targetHeight, int levels);

// The picture averaged to width x height, or nothing for a file that OpenJPEG rejects, that is
// truncated, or that lies beyond the caps of PreviewSize.h. `stop` is asked before the decode,
// at every read of the stream and between tiles; OpenJPEG offers no way in while it decodes
// one tile.
std::optional<RgbImage> ResampleJpeg2000(Bytes file, bool codestream, int width, int height,
                                         const StopRequest& stop = {});

// How many levels to drop for a picture of `size` averaged to width x height, given how many
// levels the file has.
using Jpeg2000Reduction = int (*)(const Jpeg2000Size& size, int width, int height, int levels);

// The same with the levels dropped that `reduction` chooses (ResampleJpeg2000: twice the
// target, see there).
std::optional<RgbImage> ResampleJpeg2000Reduced(Bytes file, bool codestream, int width, int height,
                                                Jpeg2000Reduction reduction, const StopRequest& stop = {});

}  // namespace vistrel
