#include "image/BmpDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageFixtures.h"

namespace vistrel {
namespace {

using fixtures::ByteVector;

// The picture every variant stores: 5 x 3 (an odd width, so rows need padding), made of four
// colours that every depth can hold exactly.
constexpr int kWidth = 5;
constexpr int kHeight = 3;
const Rgb kColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

int IndexAt(int x, int y, int colours) { return (x + 2 * y) % colours; }

RgbImage Expected(int colours) {
  RgbImage image = fixtures::MakeImage(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) fixtures::SetPixel(image, x, y, kColours[IndexAt(x, y, colours)]);
  return image;
}

void Put(ByteVector& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct Variant {
  Variant(std::string n, int header, int b, std::uint32_t c = 0, bool down = false,
          std::vector<std::uint32_t> m = {}, int palette = -1)
      : name(std::move(n)), headerSize(header), bits(b), compression(c), topDown(down), masks(std::move(m)),
        paletteSize(palette) {}
  std::string name;
  int headerSize;  // 12 (core), 40, 108 or 124
  int bits;
  std::uint32_t compression;
  bool topDown;
  std::vector<std::uint32_t> masks;  // for bit fields
  int paletteSize;                   // -1: 2^bits for indexed depths
};

std::uint32_t Pack(Rgb c, const std::vector<std::uint32_t>& masks) {
  std::uint32_t value = 0;
  const std::uint8_t channel[3] = {c.red, c.green, c.blue};
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t mask = masks[i];
    const int shift = __builtin_ctz(mask);
    const std::uint32_t top = mask >> shift;
    value |= ((channel[i] * top + 127) / 255) << shift;
  }
  return value;
}

// A BMP file: headers, palette or masks, then the given pixel bytes (already laid out).
ByteVector BuildBmp(const Variant& v, int width, int height, const ByteVector& pixels) {
  ByteVector header;
  const bool core = v.headerSize == 12;
  const int indexed = v.bits <= 8 ? (v.paletteSize < 0 ? 1 << v.bits : v.paletteSize) : 0;
  if (core) {
    Put(header, 12, 4);
    Put(header, width, 2);
    Put(header, height, 2);
    Put(header, 1, 2);
    Put(header, v.bits, 2);
  } else {
    Put(header, v.headerSize, 4);
    Put(header, width, 4);
    Put(header, v.topDown ? static_cast<std::uint32_t>(-height) : height, 4);
    Put(header, 1, 2);
    Put(header, v.bits, 2);
    Put(header, v.compression, 4);
    Put(header, static_cast<std::uint32_t>(pixels.size()), 4);
    Put(header, 2835, 4);
    Put(header, 2835, 4);
    Put(header, v.paletteSize < 0 ? 0 : v.paletteSize, 4);
    Put(header, 0, 4);
    for (std::uint32_t mask : v.masks) Put(header, mask, 4);  // after the header or inside it
    header.resize(v.masks.empty() || v.headerSize == 40 ? header.size() : v.headerSize, 0);
    if (v.headerSize > 40 && v.masks.empty()) header.resize(v.headerSize, 0);
  }
  for (int i = 0; i < indexed; ++i) {
    const Rgb c = kColours[i % 4];
    header.push_back(c.blue);
    header.push_back(c.green);
    header.push_back(c.red);
    if (!core) header.push_back(0);
  }
  ByteVector file = {'B', 'M'};
  Put(file, static_cast<std::uint32_t>(14 + header.size() + pixels.size()), 4);
  Put(file, 0, 4);
  Put(file, static_cast<std::uint32_t>(14 + header.size()), 4);
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// Uncompressed rows of the test picture in the variant's layout.
ByteVector UncompressedPixels(const Variant& v, int colours) {
  ByteVector pixels;
  const int stride = (kWidth * v.bits + 31) / 32 * 4;
  for (int row = 0; row < kHeight; ++row) {
    const int y = v.topDown ? row : kHeight - 1 - row;
    ByteVector line;
    if (v.bits <= 8) {
      line.assign(stride, 0);
      for (int x = 0; x < kWidth; ++x) {
        const int bit = x * v.bits;
        line[bit / 8] |= static_cast<std::uint8_t>(IndexAt(x, y, colours) << (8 - v.bits - bit % 8));
      }
    } else {
      for (int x = 0; x < kWidth; ++x) {
        const Rgb c = kColours[IndexAt(x, y, colours)];
        if (v.bits == 24) {
          line.insert(line.end(), {c.blue, c.green, c.red});
        } else {
          const std::vector<std::uint32_t> defaults =
              v.bits == 16 ? std::vector<std::uint32_t>{0x7C00, 0x3E0, 0x1F}
                           : std::vector<std::uint32_t>{0xFF0000, 0xFF00, 0xFF};
          Put(line, Pack(c, v.masks.empty() ? defaults : v.masks), v.bits / 8);
        }
      }
      line.resize(stride, 0);
    }
    pixels.insert(pixels.end(), line.begin(), line.end());
  }
  return pixels;
}

TEST(BmpDecoder, EveryUncompressedVariantGivesThePicture) {
  const Variant variants[] = {
      {"1 bit", 40, 1},
      {"4 bits", 40, 4},
      {"8 bits", 40, 8},
      {"8 bits, 4-colour palette", 40, 8, 0, false, {}, 4},
      {"8 bits, top-down", 40, 8, 0, true},
      {"16 bits 5-5-5", 40, 16},
      {"16 bits 5-6-5 bit fields", 40, 16, 3, false, {0xF800, 0x7E0, 0x1F}},
      {"24 bits", 40, 24},
      {"24 bits, top-down", 40, 24, 0, true},
      {"32 bits", 40, 32},
      {"32 bits, bit fields in a V5 header", 124, 32, 3, false, {0xFF, 0xFF00, 0xFF0000}},
      {"32 bits, 10-bit fields in a V4 header", 108, 32, 3, true, {0x3FF00000, 0xFFC00, 0x3FF}},
      {"core header, 8 bits", 12, 8},
      {"core header, 24 bits", 12, 24},
      {"core header, 1 bit", 12, 1},
  };
  for (const Variant& v : variants) {
    const int colours = v.bits == 1 ? 2 : 4;
    const ByteVector file = BuildBmp(v, kWidth, kHeight, UncompressedPixels(v, colours));
    const std::optional<RgbImage> image = ResampleBmp(file, kWidth, kHeight);
    ASSERT_TRUE(image) << v.name;
    EXPECT_EQ(image->pixels, Expected(colours).pixels) << v.name;
  }
}

// RLE streams for the 5 x 3 picture; rows are stored bottom-up.
TEST(BmpDecoder, RunLengthEncodedPictures) {
  struct Case {
    std::string name;
    int bits;
    ByteVector data;
    std::vector<int> indices;  // expected, top row first; skipped pixels show palette entry 0
  };
  const Case cases[] = {
      {"RLE8 runs and literal stretches",
       8,
       {5, 1, 0, 0,               // bottom row: five of index 1
        0, 3, 2, 3, 2, 0, 2, 1, 0, 0,  // literal 2 3 2 (padded), then a run of two 1s
        2, 3, 3, 2, 0, 0,         // top row: 3 3 2 2 2
        0, 1},
       {3, 3, 2, 2, 2, 2, 3, 2, 1, 1, 1, 1, 1, 1, 1}},
      {"RLE8 delta and early end of bitmap",
       8,
       {1, 3, 0, 2, 2, 1, 2, 2, 0, 1},  // index 3, move 2 right and 1 up, two 2s, end
       {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 0, 0, 0, 0}},
      {"RLE8 ends with the last row and no end-of-bitmap mark",
       8,
       {5, 1, 0, 0, 5, 2, 0, 0, 5, 3, 0, 0},
       {3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1}},
      {"RLE4 runs alternate two indices; literals hold nibbles",
       4,
       {5, 0x12, 0, 0,              // 1 2 1 2 1
        0, 5, 0x32, 0x10, 0x30, 0,  // literal 3 2 1 0 3 (3 bytes, padded to 4)
        0, 0, 4, 0x33, 0, 1},       // 3 3 3 3, end of line, end of bitmap
       {3, 3, 3, 3, 0, 3, 2, 1, 0, 3, 1, 2, 1, 2, 1}},
  };
  for (const Case& c : cases) {
    Variant v{c.name, 40, c.bits, c.bits == 8 ? 1u : 2u};
    v.paletteSize = 4;
    const std::optional<RgbImage> image = ResampleBmp(BuildBmp(v, kWidth, kHeight, c.data), kWidth, kHeight);
    ASSERT_TRUE(image) << c.name;
    RgbImage expected = fixtures::MakeImage(kWidth, kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i)
      fixtures::SetPixel(expected, i % kWidth, i / kWidth, kColours[c.indices[i]]);
    EXPECT_EQ(image->pixels, expected.pixels) << c.name;
  }
}

TEST(BmpDecoder, SkippedRowsOfAHugeRlePictureCostNoPixelWork) {
  // 16384 x 16384 (the largest area accepted) that ends at once: all palette entry 0.
  Variant v{"RLE8", 40, 8, 1};
  v.paletteSize = 4;
  const std::optional<RgbImage> image = ResampleBmp(BuildBmp(v, 16384, 16384, {0, 1}), 135, 100);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(0, 0), kColours[0]);
  EXPECT_EQ(image->At(134, 99), kColours[0]);
}

TEST(BmpDecoder, ShrinksToTheRequestedSize) {
  // 4 x 2, left half red and right half blue, to 2 x 1.
  Variant v{"24 bits", 40, 24};
  ByteVector pixels;
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 4; ++x) {
      if (x < 2) pixels.insert(pixels.end(), {0, 0, 255});
      else pixels.insert(pixels.end(), {255, 0, 0});
    }
  }
  const std::optional<RgbImage> image = ResampleBmp(BuildBmp(v, 4, 2, pixels), 2, 1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(image->At(1, 0), (Rgb{0, 0, 255}));
}

void SetDword(ByteVector& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(BmpDecoder, HostileFilesAreRefused) {
  const Variant eight{"8 bits", 40, 8};
  const ByteVector good = BuildBmp(eight, kWidth, kHeight, UncompressedPixels(eight, 4));
  ASSERT_TRUE(ResampleBmp(good, 135, 100));
  Variant rle{"RLE8", 40, 8, 1};
  rle.paletteSize = 4;

  std::vector<std::pair<std::string, ByteVector>> cases;
  for (std::size_t cut : {good.size() - 4, std::size_t{60}, std::size_t{54}, std::size_t{20}, std::size_t{2}})
    cases.push_back({"truncated to " + std::to_string(cut), ByteVector(good.begin(), good.begin() + cut)});
  {
    ByteVector huge = good;  // 65535 x 65535 claimed by a file of a hundred bytes
    SetDword(huge, 18, 65535);
    SetDword(huge, 22, 65535);
    cases.push_back({"65535 x 65535 uncompressed", huge});
    cases.push_back({"65535 x 65535 24 bits", BuildBmp({"24", 40, 24}, 65535, 65535, ByteVector(16, 0))});
    cases.push_back({"16384 x 16384 24 bits", BuildBmp({"24", 40, 24}, 16384, 16384, ByteVector(16, 0))});
    cases.push_back({"65535 x 65535 RLE8 that ends at once", BuildBmp(rle, 65535, 65535, {0, 1})});
    cases.push_back({"negative width", BuildBmp(eight, -5, 3, UncompressedPixels(eight, 4))});
    ByteVector mostNegative = good;
    SetDword(mostNegative, 22, 0x80000000u);
    cases.push_back({"height -2^31", mostNegative});
    cases.push_back({"zero height", BuildBmp(eight, 5, 0, {})});
  }
  {
    Variant small = eight;
    small.paletteSize = 2;  // indices 2 and 3 are beyond it
    cases.push_back({"palette index out of range", BuildBmp(small, kWidth, kHeight, UncompressedPixels(eight, 4))});
    cases.push_back({"RLE palette index out of range", BuildBmp(rle, kWidth, kHeight, {5, 4, 0, 1})});
  }
  cases.push_back({"RLE run past the right edge", BuildBmp(rle, kWidth, kHeight, {6, 1, 0, 1})});
  cases.push_back({"RLE runs past the top row", BuildBmp(rle, kWidth, kHeight, {5, 1, 0, 0, 5, 1, 0, 0, 5, 1, 0, 0, 1, 1})});
  cases.push_back({"RLE literal past the edge", BuildBmp(rle, kWidth, kHeight, {2, 1, 0, 4, 1, 1, 1, 1, 0, 1})});
  cases.push_back({"RLE delta past the edge", BuildBmp(rle, kWidth, kHeight, {0, 2, 6, 0, 0, 1})});
  cases.push_back({"RLE delta above the top", BuildBmp(rle, kWidth, kHeight, {0, 2, 0, 4, 0, 1})});
  cases.push_back({"RLE data cut short", BuildBmp(rle, kWidth, kHeight, {5, 1, 0, 0, 0, 3, 1})});
  cases.push_back({"RLE without end", BuildBmp(rle, kWidth, kHeight, {5, 1, 0, 0})});
  {
    Variant topDownRle = rle;
    topDownRle.topDown = true;
    cases.push_back({"top-down RLE", BuildBmp(topDownRle, kWidth, kHeight, {0, 1})});
    Variant rle4As8 = rle;
    rle4As8.compression = 2;  // RLE4 needs 4 bits per pixel
    cases.push_back({"RLE4 at 8 bits", BuildBmp(rle4As8, kWidth, kHeight, {0, 1})});
  }
  {
    ByteVector insideHeader = good;
    SetDword(insideHeader, 10, 30);
    cases.push_back({"pixel offset inside the header", insideHeader});
    ByteVector pastEnd = good;
    SetDword(pastEnd, 10, static_cast<std::uint32_t>(good.size() + 1));
    cases.push_back({"pixel offset past the end", pastEnd});
    ByteVector oddHeader = good;
    SetDword(oddHeader, 14, 64);
    cases.push_back({"unknown header size", oddHeader});
    ByteVector twoBits = good;
    twoBits[28] = 2;
    cases.push_back({"2 bits per pixel", twoBits});
    ByteVector embeddedPng = good;
    SetDword(embeddedPng, 30, 5);
    cases.push_back({"embedded PNG", embeddedPng});
    ByteVector fieldsAt8 = good;
    SetDword(fieldsAt8, 30, 3);
    cases.push_back({"bit fields at 8 bits", fieldsAt8});
  }
  for (const auto& [name, file] : cases) EXPECT_FALSE(ResampleBmp(file, 135, 100)) << name;
}

}  // namespace
}  // namespace vistrel
