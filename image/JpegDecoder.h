#pragma once
// JPEG wallpapers through libjpeg-turbo, decoded from memory. The decoder lets libjpeg's DCT
// scaling do most of the shrinking: at 1/8 each decoded sample is the mean of its 8 x 8 block,
// which is what the area resampler would have made of it.
#include <optional>

#include "image/ByteSource.h"
#include "image/ImageFormat.h"
#include "image/PreviewSize.h"
#include "image/RgbImage.h"
#include "image/StopRequest.h"

namespace vistrel {

// The scale in eighths (1, 2, 4 or 8) that libjpeg should decode at: the smallest whose
// picture is still at least twice the target in both directions, or 8. Only 1/8 gives exact
// block means; the smaller the margin, the more output pixels average blocks that they cover
// only in part, as if those blocks were flat. Twice the target keeps photographs within half a
// level of the full decode and costs about a tenth more than 1/8 where it matters (1920 x
// 1080); the odd scales (3/8, ...) are less faithful than the next power of two.
int ChooseJpegScale(int width, int height, int targetWidth, int targetHeight);

// The picture averaged to width x height, or nothing for a file that libjpeg rejects, that is
// truncated or damaged in its entropy-coded data, that lies beyond the caps of PreviewSize.h,
// or whose colour space is neither grey, YCbCr/RGB nor CMYK/YCCK. Nothing either once `stop`
// says so: it is asked with every batch of rows and every row of blocks that libjpeg reads.
std::optional<RgbImage> ResampleJpeg(Bytes file, int width, int height, const StopRequest& stop = {});

// The same for a file read as it is needed: a progressive file only up to the end of its DC
// scans, any other a chunk at a time as libjpeg decodes it, never held whole. Nothing too when
// a read fails or the file ends before its picture does.
std::optional<RgbImage> ResampleJpeg(ByteSource& file, int width, int height, const StopRequest& stop = {});

// How libjpeg decodes: the scale in eighths for a picture of that size and that target, and
// the memory libjpeg may take. The preview's own by default.
struct JpegScaling {
  int (*eighths)(int width, int height, int targetWidth, int targetHeight) = ChooseJpegScale;
  long maxMemory = kMaxJpegPreviewMemory;
};

// The picture through libjpeg alone (never the DC path), scaled as `scaling` says and averaged
// to width x height; nothing in the same cases as ResampleJpeg.
std::optional<RgbImage> ResampleJpegByLibjpeg(Bytes file, int width, int height, const JpegScaling& scaling,
                                              const StopRequest& stop = {});

}  // namespace vistrel
