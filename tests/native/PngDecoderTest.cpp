#include "image/PngDecoder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <array>
#include <functional>

#include "ImageFixtures.h"
#include "image/PreviewPixels.h"

namespace vistrel {
namespace {

using fixtures::ByteVector;
using fixtures::PngOptions;

// A sample of `depth` bits that changes from pixel to pixel and channel to channel.
std::uint16_t Sample(int x, int y, int channel, int depth) {
  const std::uint32_t mixed = (static_cast<std::uint32_t>(x) * 2654435761u) ^ (static_cast<std::uint32_t>(y) * 40503u) ^
                              (static_cast<std::uint32_t>(channel) * 2246822519u);
  return static_cast<std::uint16_t>((mixed >> 7) & ((1u << depth) - 1));
}

std::uint8_t To8Bits(std::uint16_t sample, int depth) {
  if (depth == 16) return static_cast<std::uint8_t>(sample >> 8);
  return static_cast<std::uint8_t>(sample * 255 / ((1 << depth) - 1));
}

std::uint8_t OverBlack(std::uint8_t colour, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((colour * alpha + 127) / 255);
}

struct PngKind {
  const char* name;
  PngOptions options;
  int channels;
  // The colour a pixel's stored samples stand for, drawn over black.
  std::function<Rgb(const std::uint16_t* samples)> expected;
};

const std::vector<Rgb> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {10, 20, 30},
                                   {200, 100, 50}, {0, 0, 0},   {128, 128, 128}, {1, 2, 3},     {250, 251, 252},
                                   {60, 0, 90}, {90, 60, 0},    {0, 90, 60},     {33, 66, 99},  {99, 66, 33},
                                   {77, 77, 0}};

std::vector<PngKind> Kinds() {
  std::vector<PngKind> kinds;
  for (int depth : {1, 2, 4, 8, 16}) {
    kinds.push_back({"grey", {0, depth}, 1, [depth](const std::uint16_t* s) {
                       const std::uint8_t g = To8Bits(s[0], depth);
                       return Rgb{g, g, g};
                     }});
  }
  for (int depth : {1, 2, 4, 8}) {
    PngOptions options{3, depth};
    options.palette.assign(kPalette.begin(), kPalette.begin() + std::min<std::size_t>(kPalette.size(), 1u << depth));
    kinds.push_back({"palette", options, 1, [](const std::uint16_t* s) { return kPalette[s[0]]; }});
  }
  PngOptions paletteAlpha{3, 4};
  paletteAlpha.palette = kPalette;
  paletteAlpha.paletteAlpha = {0, 128, 255, 64, 1};  // entries beyond the list stay opaque
  kinds.push_back({"palette with tRNS", paletteAlpha, 1, [](const std::uint16_t* s) {
                     const std::uint8_t alpha = s[0] < 5 ? std::array<std::uint8_t, 5>{0, 128, 255, 64, 1}[s[0]] : 255;
                     const Rgb c = kPalette[s[0]];
                     return Rgb{OverBlack(c.red, alpha), OverBlack(c.green, alpha), OverBlack(c.blue, alpha)};
                   }});
  for (int depth : {8, 16}) {
    kinds.push_back({"RGB", {2, depth}, 3, [depth](const std::uint16_t* s) {
                       return Rgb{To8Bits(s[0], depth), To8Bits(s[1], depth), To8Bits(s[2], depth)};
                     }});
    kinds.push_back({"grey + alpha", {4, depth}, 2, [depth](const std::uint16_t* s) {
                       const std::uint8_t g = OverBlack(To8Bits(s[0], depth), To8Bits(s[1], depth));
                       return Rgb{g, g, g};
                     }});
    kinds.push_back({"RGBA", {6, depth}, 4, [depth](const std::uint16_t* s) {
                       const std::uint8_t alpha = To8Bits(s[3], depth);
                       return Rgb{OverBlack(To8Bits(s[0], depth), alpha), OverBlack(To8Bits(s[1], depth), alpha),
                                  OverBlack(To8Bits(s[2], depth), alpha)};
                     }});
  }
  // A tRNS colour key: pixels of exactly that value are transparent. The samples are made so
  // that the key occurs (every value 0..3 in two bits is frequent).
  PngOptions greyKey{0, 2};
  greyKey.transparentKey = {1};
  kinds.push_back({"grey with tRNS key", greyKey, 1, [](const std::uint16_t* s) {
                     const std::uint8_t g = s[0] == 1 ? 0 : To8Bits(s[0], 2);
                     return Rgb{g, g, g};
                   }});
  return kinds;
}

// Each kind plain and interlaced, at a size where the Adam7 passes are uneven. Resampled to
// its own size, every output pixel is exactly one source pixel.
TEST(PngDecoder, EveryColourTypeAndDepthPlainAndInterlaced) {
  constexpr int kWidth = 13;
  constexpr int kHeight = 11;
  for (PngKind kind : Kinds()) {
    for (bool interlaced : {false, true}) {
      kind.options.interlaced = interlaced;
      std::vector<std::uint16_t> samples;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          for (int c = 0; c < kind.channels; ++c) {
            std::uint16_t s = Sample(x, y, c, kind.options.bitDepth);
            if (kind.options.colourType == 3) s %= static_cast<std::uint16_t>(kind.options.palette.size());
            samples.push_back(s);
          }
      const ByteVector file = fixtures::EncodePng(kWidth, kHeight, samples, kind.options);
      const std::string label = std::string(kind.name) + " " + std::to_string(kind.options.bitDepth) + " bit" +
                                (interlaced ? ", interlaced" : "");
      const std::optional<RgbImage> image = ResamplePng(file, kWidth, kHeight);
      ASSERT_TRUE(image) << label;
      int wrong = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const Rgb want = kind.expected(&samples[(static_cast<std::size_t>(y) * kWidth + x) * kind.channels]);
          if (image->At(x, y) != want && wrong++ == 0)
            ADD_FAILURE() << label << " at (" << x << ", " << y << ")";
        }
      EXPECT_EQ(wrong, 0) << label;
    }
  }
}

// Streaming the rows (and, interlaced, adding each pass's pixels) gives exactly what the full
// decode followed by the same averaging gives.
TEST(PngDecoder, StreamedRowsEqualTheFullDecode) {
  const RgbImage photo = fixtures::MakePhotoLike(301, 207);
  std::vector<std::uint16_t> samples;
  for (std::size_t i = 0; i < photo.pixels.size(); i += 3) {
    samples.insert(samples.end(), {photo.pixels[i], photo.pixels[i + 1], photo.pixels[i + 2]});
    samples.push_back(static_cast<std::uint16_t>((i / 3) % 256));  // alpha
  }
  for (bool interlaced : {false, true}) {
    PngOptions options{6, 8, interlaced};
    const ByteVector file = fixtures::EncodePng(photo.width, photo.height, samples, options);
    const std::optional<RgbImage> streamed = MakePreviewPixels(file);
    const std::optional<RgbImage> full = MakePreviewPixels(file, true);
    ASSERT_TRUE(streamed && full) << interlaced;
    EXPECT_EQ(streamed->pixels, full->pixels) << interlaced;
  }
}

TEST(PngDecoder, DamagedFilesGiveNothing) {
  const std::vector<std::uint16_t> samples(64 * 64 * 3, 77);
  const ByteVector good = fixtures::EncodePng(64, 64, samples, {});
  ASSERT_TRUE(ResamplePng(good, 135, 100));
  ByteVector cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  ByteVector huge = good;
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;  // width 65536
  const uLong crc = crc32(0, huge.data() + 12, 17);  // with a matching check sum
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  ByteVector noData = good;
  noData.resize(33);  // the header alone
  const std::pair<const char*, ByteVector> cases[] = {
      {"cut short in its data", cut}, {"wider than any picture shown", huge}, {"header alone", noData}};
  for (const auto& [name, file] : cases) EXPECT_FALSE(ResamplePng(file, 135, 100)) << name;
}

}  // namespace
}  // namespace vistrel
