// Arbitrary bytes as a wallpaper file, through the preview's whole image loader: recognition
// by content, the icon directory, our BMP loader, libjpeg-turbo, our reader of progressive
// JPEGs' DC scans (also straight, whatever size the file claims) and OpenJPEG from memory, and
// the area resampler; once from memory and once read through a source, as the settings program
// reads a wallpaper (libjpeg then reads as it goes). Beyond "no crash, no sanitizer report, no
// leak": a picture that comes out has exactly the size asked for. The sizes come from the
// input, a fraction of the picture's own from 1/48 to twice, so that enlarging, uneven ratios,
// every JPEG scale and the DC path are reached with small pictures (the settings program asks
// for other sizes than 135 x 100 too, at other display scales).
//
// The decoders' work grows with the size a header claims, not with the file: a few bytes can
// ask for 2^28 pixels, and a picture within the caps of PreviewSize.h still costs up to a
// second. As fuzzing projects do, pictures above kMaxFuzzPixels are not decoded (recognition
// and the icon directory still are); pictures beyond the caps are, since the decoders refuse
// them before any work and that refusal is worth checking. Every path of a decoder is reached
// below the bound; only more rows and blocks of the same would be gained above it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "image/ImageFormat.h"
#include "image/Jpeg2000Decoder.h"
#include "image/JpegDcDecoder.h"
#include "image/PreviewPixels.h"
#include "image/PreviewSize.h"

using namespace vistrel;

namespace {

constexpr std::uint64_t kMaxFuzzPixels = 512 * 512;
// The resampler holds 24 bytes of sums for every output pixel; at most 72 x 72 they stay in
// ASan's small-block allocator instead of a fresh mapping per call, which cost most of the
// time. Larger outputs take no other path.
constexpr int kMaxFuzzSide = 72;

struct DeclaredSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

unsigned Read16Be(const std::uint8_t* p) { return p[0] << 8 | p[1]; }
unsigned Read16Le(const std::uint8_t* p) { return p[1] << 8 | p[0]; }
std::uint32_t Read32Be(const std::uint8_t* p) { return std::uint32_t{Read16Be(p)} << 16 | Read16Be(p + 2); }
std::int32_t Read32Le(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{Read16Le(p + 2)} << 16 | Read16Le(p));
}

// The first frame header (SOFn) before the first scan.
DeclaredSize JpegSize(Bytes file) {
  std::size_t at = 2;
  while (at + 4 <= file.size()) {
    if (file[at] != 0xFF) {  // libjpeg skips bytes before a marker, with a warning
      ++at;
      continue;
    }
    const std::uint8_t marker = file[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return {};
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // no length follows
      at += 2;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && at + 9 <= file.size()) return {Read16Be(&file[at + 7]), Read16Be(&file[at + 5])};
    at += 2 + Read16Be(&file[at + 2]);
  }
  return {};
}

// The size a file claims, as its decoder will read it; zero when there is none to read.
DeclaredSize ClaimedSize(Bytes file) {
  switch (RecogniseImageFormat(file)) {
    case ImageFormat::Jpeg:
      return JpegSize(file);
    case ImageFormat::Png:
      if (file.size() < 24) return {};
      return {Read32Be(&file[16]), Read32Be(&file[20])};
    case ImageFormat::Bmp: {
      if (file.size() < 26) return {};
      if (Read32Le(&file[14]) == 12) return {Read16Le(&file[18]), Read16Le(&file[20])};
      return {Read32Le(&file[18]), std::abs(std::int64_t{Read32Le(&file[22])})};
    }
    case ImageFormat::Jpeg2000File:
    case ImageFormat::Jpeg2000Codestream:
      if (const auto size = ReadJpeg2000Size(file, RecogniseImageFormat(file) == ImageFormat::Jpeg2000Codestream))
        return {size->width, size->height};
      return {};
    default:
      return {};
  }
}

bool WorthDecoding(const DeclaredSize& size) {
  if (!IsWithinImageCaps(size.width, size.height)) return true;  // refused before any work
  return static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height) <= kMaxFuzzPixels;
}

struct OutputSize {
  int width = 0;
  int height = 0;
};

// A fraction of the claimed size in 48ths for each side (1/48, 1/24, 1/16, 5/48, 1/8, 7/48,
// 1/4, 1/3, 1/2, 37/48, 1 or 2); any size up to the bound when there is no claim to go by (a
// theme pack, or a header the decoder will refuse).
OutputSize ChooseOutputSize(const DeclaredSize& claimed, unsigned choice) {
  constexpr std::array<int, 12> kFortyEighths = {1, 2, 3, 5, 6, 7, 12, 16, 24, 37, 48, 96};
  if (claimed.width <= 0 || claimed.height <= 0)
    return {1 + static_cast<int>(choice % kMaxFuzzSide), 1 + static_cast<int>(choice / kMaxFuzzSide % kMaxFuzzSide)};
  auto side = [&](std::int64_t length, unsigned pick) {
    const std::int64_t scaled = length * kFortyEighths[pick % kFortyEighths.size()] / 48;
    return static_cast<int>(std::clamp<std::int64_t>(scaled, 1, kMaxFuzzSide));
  };
  return {side(claimed.width, choice), side(claimed.height, choice / 12)};
}

// Which size the input asks for: its length and a few of its bytes, so that every mutation of
// a file may try another (JPEG files all end alike).
unsigned OutputChoice(const std::uint8_t* data, std::size_t size, unsigned salt) {
  unsigned choice = static_cast<unsigned>(size) * 2654435761u + salt;
  for (const std::size_t at : {size - 1, size / 2, size / 3}) {
    if (at < size) choice = choice * 31 + data[at];
  }
  return choice;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes file(data, size);
  RecogniseImageFormat(file);
  if (const std::optional<IconImage> icon = ChooseIconImage(file)) {
    if (icon->offset > size || icon->size > size - icon->offset) std::abort();
  }
  const DeclaredSize claimed = ClaimedSize(file);
  if (!WorthDecoding(claimed)) return 0;

  std::optional<RgbImage> eighth;
  if (DecodeJpegEighth(file, eighth) == JpegDcOutcome::Decoded) {
    if (!eighth || eighth->pixels.size() != static_cast<std::size_t>(eighth->width) * eighth->height * 3) std::abort();
  } else if (eighth) {
    std::abort();
  }
  // Now and then the preview's own size, through its own entry point: the resampler's sums for
  // 135 x 100 take a fresh mapping under ASan, which would cost most of the time if every
  // input paid for it.
  const unsigned memoryChoice = OutputChoice(data, size, 0);
  const bool preview = memoryChoice % 16 == 0;
  const OutputSize fromMemory = preview ? OutputSize{kPreviewWidth, kPreviewHeight} : ChooseOutputSize(claimed, memoryChoice / 16);
  if (const std::optional<RgbImage> image = preview ? MakePreviewPixels(file)
                                                    : ResampleImageFile(file, fromMemory.width, fromMemory.height)) {
    if (image->width != fromMemory.width || image->height != fromMemory.height ||
        image->pixels.size() != static_cast<std::size_t>(fromMemory.width) * fromMemory.height * 3)
      std::abort();
  }
  const OutputSize read = ChooseOutputSize(claimed, OutputChoice(data, size, 1));
  MemorySource source(file);
  if (const std::optional<RgbImage> image = ResampleImageSource(source, read.width, read.height)) {
    if (image->width != read.width || image->height != read.height ||
        image->pixels.size() != static_cast<std::size_t>(read.width) * read.height * 3)
      std::abort();
  }
  return 0;
}
