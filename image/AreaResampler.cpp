/*
 * Resamples an RGB picture by area averaging, so that each output pixel is the mean of the source
 * area it covers, weighted with exact integers. The constructor turns both axes into lists of
 * overlaps between source and output cells and indexes them by source. Each row fed in through
 * AddRow, AddRowPart or AddUniformRows is summed across into the shared scratch rowSums_ and then
 * added down into the 64-bit totals_ of every output row it overlaps. Rows may come in any order,
 * and Finish divides each total by the area of one output cell.
 */
#include "image/AreaResampler.h"

#include <algorithm>

namespace vistrel {

// Both axes are measured in units of 1/(source * output * denominator): an output cell is
// source * denominator units long, and a source cell output * denominator units (shifted by
// the numerator, except at the two edges). Walking both partitions at once gives every
// overlap; there are at most source + output of them.
std::vector<AreaResampler::Span> AreaResampler::Overlaps(int sourceSize, int outputSize, Shift shift) {
  std::vector<Span> spans;
  spans.reserve(static_cast<std::size_t>(sourceSize) + outputSize);
  const std::uint64_t denominator = shift.denominator;
  const std::uint64_t end = static_cast<std::uint64_t>(sourceSize) * outputSize * denominator;
  // The last source cell ends exactly at the end, so the first cell is numerator * output units
  // short and the last is that much long.
  auto sourceEnd = [&](std::uint32_t source) -> std::uint64_t {
    if (source + 1 >= static_cast<std::uint32_t>(sourceSize)) return end;
    return ((source + 1) * denominator - shift.numerator) * outputSize;
  };
  std::uint64_t at = 0;
  std::uint32_t source = 0;
  std::uint32_t output = 0;
  // Example: 3 source cells and 2 output cells with denominator 1 give end 6, source bounds 2, 4,
  // 6 and output bounds 3, 6, so the spans are (0,0,2), (1,0,1), (1,1,1), (2,1,2), and each output
  // gets weight 3.
  while (at < end) {
    const std::uint64_t nextSource = sourceEnd(source);
    const std::uint64_t nextOutput = (output + 1) * static_cast<std::uint64_t>(sourceSize) * denominator;
    const std::uint64_t next = std::min(nextSource, nextOutput);
    // When both bounds meet, next equals at on the following step, and that empty overlap is
    // skipped.
    if (next > at) spans.push_back({source, output, static_cast<std::uint32_t>(next - at)});
    at = next;
    if (next == nextSource) ++source;
    if (next == nextOutput) ++output;
  }
  return spans;
}

AreaResampler::AreaResampler(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight)
    : AreaResampler(sourceWidth, sourceHeight, outputWidth, outputHeight, Shift{}) {}

// A shift with a zero or too large denominator, or with a numerator not below it, is replaced by
// the default Shift.
AreaResampler::AreaResampler(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight,
                             Shift shift)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      outputWidth_(outputWidth),
      outputHeight_(outputHeight),
      shift_(shift.denominator == 0 || shift.denominator > 256 || shift.numerator >= shift.denominator
                 ? Shift{}
                 : shift),
      columns_(Overlaps(sourceWidth, outputWidth, shift_)),
      rows_(Overlaps(sourceHeight, outputHeight, shift_)),
      firstRowSpan_(static_cast<std::size_t>(sourceHeight) + 1, 0),
      firstColumnSpan_(static_cast<std::size_t>(sourceWidth) + 1, 0),
      rowSums_(static_cast<std::size_t>(outputWidth) * 3),
      totals_(static_cast<std::size_t>(outputWidth) * outputHeight * 3) {
  // rows_ and columns_ are ordered by source; remember where each one's overlaps begin.
  auto index = [](const std::vector<Span>& spans, std::vector<std::uint32_t>& first) {
    std::uint32_t at = 0;
    // first has one entry more than there are sources, so entry s + 1 bounds the spans of source
    // s, and the last entry is spans.size().
    for (std::size_t source = 0; source < first.size(); ++source) {
      while (at < spans.size() && spans[at].source < source) ++at;
      first[source] = at;
    }
  };
  index(rows_, firstRowSpan_);
  index(columns_, firstColumnSpan_);
}

// rgb must hold sourceWidth * 3 bytes, and a row outside the source is ignored.
void AreaResampler::AddRow(int y, const std::uint8_t* rgb) {
  if (y < 0 || y >= sourceHeight_) return;
  // A horizontal sum is at most 255 * sourceWidth * denominator, inside 32 bits.
  std::fill(rowSums_.begin(), rowSums_.end(), 0u);
  std::uint32_t* sums = rowSums_.data();
  for (const Span& span : columns_) {
    const std::uint8_t* pixel = rgb + static_cast<std::size_t>(span.source) * 3;
    std::uint32_t* sum = sums + static_cast<std::size_t>(span.output) * 3;
    sum[0] += pixel[0] * span.weight;
    sum[1] += pixel[1] * span.weight;
    sum[2] += pixel[2] * span.weight;
  }
  AddHorizontalSums(y, sums);
}

// Only the pixels firstX, firstX + stepX and so on are added. Each one visits just its own spans
// through firstColumnSpan_, and the skipped columns add nothing to this row.
void AreaResampler::AddRowPart(int y, const std::uint8_t* rgb, int firstX, int stepX) {
  if (y < 0 || y >= sourceHeight_ || firstX < 0 || stepX < 1) return;
  std::fill(rowSums_.begin(), rowSums_.end(), 0u);
  std::uint32_t* sums = rowSums_.data();
  for (int x = firstX; x < sourceWidth_; x += stepX) {
    const std::uint8_t* pixel = rgb + static_cast<std::size_t>(x) * 3;
    for (std::uint32_t i = firstColumnSpan_[x]; i < firstColumnSpan_[x + 1]; ++i) {
      const Span& span = columns_[i];
      std::uint32_t* sum = sums + static_cast<std::size_t>(span.output) * 3;
      sum[0] += pixel[0] * span.weight;
      sum[1] += pixel[1] * span.weight;
      sum[2] += pixel[2] * span.weight;
    }
  }
  AddHorizontalSums(y, sums);
}

// The range of rows is clipped to the source, and a count of zero or less adds nothing.
void AreaResampler::AddUniformRows(int y, int count, Rgb colour) {
  const int end = std::min(sourceHeight_, y + std::max(count, 0));
  y = std::max(y, 0);
  if (y >= end) return;
  // Every output cell spans sourceWidth * denominator units of the row.
  const std::uint32_t width = static_cast<std::uint32_t>(sourceWidth_) * shift_.denominator;
  for (int x = 0; x < outputWidth_; ++x) {
    rowSums_[x * 3 + 0] = colour.red * width;
    rowSums_[x * 3 + 1] = colour.green * width;
    rowSums_[x * 3 + 2] = colour.blue * width;
  }
  for (; y < end; ++y) AddHorizontalSums(y, rowSums_.data());
}

// The caller must pass y within the source height, since firstRowSpan_[y + 1] is read.
void AreaResampler::AddHorizontalSums(int y, const std::uint32_t* sums) {
  const std::size_t rowLength = static_cast<std::size_t>(outputWidth_) * 3;
  for (std::uint32_t i = firstRowSpan_[y]; i < firstRowSpan_[y + 1]; ++i) {
    const Span& span = rows_[i];
    std::uint64_t* total = totals_.data() + span.output * rowLength;
    for (std::size_t k = 0; k < rowLength; ++k)
      total[k] += static_cast<std::uint64_t>(sums[k]) * span.weight;
  }
}

// Finish does not clear totals_, so it can be called again and gives the same picture.
RgbImage AreaResampler::Finish() const {
  RgbImage image;
  image.width = outputWidth_;
  image.height = outputHeight_;
  image.pixels.resize(totals_.size());
  // Each output cell holds (sourceWidth * denominator) * (sourceHeight * denominator) units.
  const std::uint64_t area = static_cast<std::uint64_t>(sourceWidth_) * shift_.denominator *
                             sourceHeight_ * shift_.denominator;
  // Adding half the area rounds to nearest. A row that was never added leaves its share at zero,
  // which darkens the result.
  for (std::size_t i = 0; i < totals_.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>((totals_[i] + area / 2) / area);
  return image;
}

}  // namespace vistrel
