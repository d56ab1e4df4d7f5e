#pragma once
// Progressive JPEGs for the preview, from their DC coefficients alone. At 1/8 scale a JPEG
// block is its DC coefficient, and a progressive file sends every block's DC in its first
// scans: reading those (and the DC refinement bits) gives the 1/8 picture without holding the
// whole coefficient buffer that libjpeg keeps for such files (2 bytes per coefficient of the
// whole picture: about 400 MB for a 16K wallpaper). The memory here is one 16-bit value per
// block and component, and reading stops once the DC of every component is complete.
//
// Only what this path can do exactly is taken: Huffman-coded progressive files with one (grey)
// or three (YCbCr or RGB) components of 8-bit samples whose sampling factors divide the
// largest. Everything else (baseline and other sequential files, arithmetic coding, CMYK,
// 12-bit) is left to libjpeg.
#include <cstdint>
#include <optional>

#include "image/ByteSource.h"
#include "image/ImageFormat.h"
#include "image/RgbImage.h"
#include "image/StopRequest.h"

namespace vistrel {

enum class JpegDcOutcome {
  NotForThisPath,  // not a file this path decodes; libjpeg's turn
  Broken,          // damaged, truncated before the DC is complete, or beyond the caps
  Decoded,
};

// The picture at 1/8 of its size, each side rounded up as libjpeg does, one pixel per block.
JpegDcOutcome DecodeJpegEighth(Bytes file, std::optional<RgbImage>& picture);

// The picture averaged to width x height through the 1/8 picture; NotForThisPath also when a
// 1/8 picture would be too small for that size (see ChooseJpegScale). Broken once `stop` says
// so (asked before each row of blocks of a scan).
JpegDcOutcome ResampleJpegByDc(Bytes file, int width, int height, std::optional<RgbImage>& picture,
                               const StopRequest& stop = {});
// The same, reading the file as the scans need it: a file whose DC is complete before its end
// is read no further. A read that fails is Broken.
JpegDcOutcome ResampleJpegByDc(ByteSource& file, int width, int height, std::optional<RgbImage>& picture,
                               const StopRequest& stop = {});

}  // namespace vistrel
