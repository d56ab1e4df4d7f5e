#pragma once
// Shrinks (or enlarges) a picture to a fixed size by area averaging: every output pixel is the
// mean of the source area it covers, partly covered source pixels weighted by the part that
// falls inside. Rows are fed one at a time, in any order, and only the output is kept, so the
// memory needed does not depend on the source height and only a little on its width. The
// arithmetic is exact integer arithmetic, rounded once at the end.
#include <cstdint>
#include <vector>

#include "image/RgbImage.h"

namespace vistrel {

class AreaResampler {
 public:
  // Source and output sizes must be at least 1 x 1; a source side may be up to 65535 pixels
  // and the source area up to 2^28 pixels (see the decoders' caps).
  AreaResampler(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight);

  // Source samples that stand for areas shifted left by shift/denominator of a sample (in both
  // directions); the first and last areas reach to the picture's edges. A JPEG 2000 picture at
  // a reduced resolution is such a source. denominator may be at most 256.
  struct Shift {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;
  };
  AreaResampler(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight, Shift shift);

  int SourceWidth() const { return sourceWidth_; }
  int SourceHeight() const { return sourceHeight_; }

  // One source row of sourceWidth RGB pixels. Rows not fed count as black.
  void AddRow(int y, const std::uint8_t* rgb);
  // Only the pixels firstX, firstX + stepX, ... of a row (the others count as black, and
  // their bytes are not read). The sums are linear, so a row may be fed in such parts, each
  // pixel once: an interlaced picture's passes.
  void AddRowPart(int y, const std::uint8_t* rgb, int firstX, int stepX);
  // count rows of one colour, starting at row y, without touching each pixel.
  void AddUniformRows(int y, int count, Rgb colour);

  RgbImage Finish() const;

 private:
  // One overlap between a source cell and an output cell, in units of 1/(source * output).
  struct Span {
    std::uint32_t source;
    std::uint32_t output;
    std::uint32_t weight;
  };
  static std::vector<Span> Overlaps(int sourceSize, int outputSize, Shift shift);
  void AddHorizontalSums(int y, const std::uint32_t* sums);

  int sourceWidth_;
  int sourceHeight_;
  int outputWidth_;
  int outputHeight_;
  Shift shift_;
  std::vector<Span> columns_;
  std::vector<Span> rows_;
  std::vector<std::uint32_t> firstRowSpan_;     // per source row: its first entry in rows_, plus end
  std::vector<std::uint32_t> firstColumnSpan_;  // per source column: its first entry in columns_, plus end
  std::vector<std::uint32_t> rowSums_;       // one output row's horizontal sums, 3 per pixel
  std::vector<std::uint64_t> totals_;        // the whole output, 3 per pixel
};

}  // namespace vistrel
