#pragma once
// Small pictures made inside the tests, and encoders that turn them into the file formats the
// preview reads, so that each fixture shows exactly the case under test.
#include <cstdint>
#include <string>
#include <vector>

#include "image/RgbImage.h"

namespace vistrel::fixtures {

using ByteVector = std::vector<std::uint8_t>;

RgbImage MakeImage(int width, int height, Rgb fill = {});
void SetPixel(RgbImage& image, int x, int y, Rgb colour);

// A deterministic stand-in for a photograph: smooth structure at several scales plus grain.
RgbImage MakePhotoLike(int width, int height, unsigned seed = 1);

// Patterns that are hard for a shortcut: one-pixel checkerboard, thin lines, hard edges that
// fall between 8 x 8 blocks, small saturated details.
RgbImage MakeSharpPattern(int width, int height);

// Mean absolute difference per channel, and the largest single difference.
struct Difference {
  double mean = 0;
  int largest = 0;
};
Difference Compare(const RgbImage& a, const RgbImage& b);

// JPEG through libjpeg: quality, optional progressive mode, and 4:4:4 or 4:2:0 sampling.
// separateDcScans: progressive with the DC of each component in a scan of its own, the
// luminance DC sent in two steps whose second comes after all AC scans.
struct JpegOptions {
  int quality = 90;
  bool progressive = false;
  bool subsampleChroma = true;
  bool grey = false;
  int restartInterval = 0;  // in MCUs; 0: none
  bool separateDcScans = false;
};
ByteVector EncodeJpeg(const RgbImage& image, const JpegOptions& options = {});

// A CMYK or YCCK JPEG of one colour given as ink amounts (0 = none, 255 = full), stored the
// way the chosen writer stores it.
enum class CmykStorage { AdobeInverted, AdobeInvertedYcck, PlainNoAdobeMarker };
ByteVector EncodeCmykJpeg(int width, int height, const std::uint8_t ink[4], CmykStorage storage);

// JPEG 2000 through OpenJPEG: a JP2 file or a bare codestream.
struct Jpeg2000Options {
  bool codestream = false;
  int resolutions = 6;
  int tileSize = 0;  // 0: one tile
  bool lossless = false;
  float rate = 20;   // compression ratio when lossy
};
ByteVector EncodeJpeg2000(const RgbImage& image, const Jpeg2000Options& options = {});

// PNG through libspng's encoder. samples holds each pixel's channels (1 grey or palette index,
// 2 grey and alpha, 3 RGB, 4 RGBA) at their stored depth, row by row.
struct PngOptions {
  int colourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  // The empty braces let a test name only the leading fields without -Wmissing-field-initializers.
  std::vector<Rgb> palette{};
  std::vector<std::uint8_t> paletteAlpha{};  // tRNS of a palette picture
  std::vector<std::uint16_t> transparentKey{};  // tRNS of a grey (1 value) or RGB (3) picture
};
ByteVector EncodePng(int width, int height, const std::vector<std::uint16_t>& samples, const PngOptions& options);

}  // namespace vistrel::fixtures
