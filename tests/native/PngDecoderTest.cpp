#include "image/fullsize/FullSizeDecode.h"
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
    const std::optional<RgbImage> full = MakeFullSizePixels(file);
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


// A chunk as PNG stores it: length, type, data and (unless told otherwise) its right CRC.
ByteVector Chunk(const char* type, const std::string& data, bool rightCrc = true) {
  ByteVector chunk;
  const auto length = static_cast<std::uint32_t>(data.size());
  for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<std::uint8_t>(length >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  if (!rightCrc) crc ^= 0x5A5A5A5A;
  for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
  return chunk;
}

std::string Deflated(std::size_t bytes) {
  const std::string zeros(bytes, '\0');
  uLongf size = compressBound(static_cast<uLong>(bytes));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(zeros.data()),
            static_cast<uLong>(bytes), 1);
  out.resize(size);
  return out;
}

// Metadata as image editors, cameras and desktops write it, however large or many: the
// picture is the same as without it. libspng alone gives up at its limits on most of these.
TEST(PngDecoder, MetadataNeverHidesThePicture) {
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) samples.push_back(Sample(x, y, c, 8));
  const ByteVector plain = fixtures::EncodePng(64, 48, samples, {});
  const std::optional<RgbImage> expected = ResamplePng(plain, 135, 100);
  ASSERT_TRUE(expected);
  constexpr std::size_t kMiB = 1024 * 1024;
  const std::size_t headerEnd = 33, endAt = plain.size() - 12;  // after IHDR; IEND
  using Chunks = std::vector<ByteVector>;
  Chunks manyTexts, unknown;
  for (int i = 0; i < 2000; ++i) manyTexts.push_back(Chunk("tEXt", "Comment" + std::string(1, '\0') + std::to_string(i)));
  for (int i = 0; i < 40; ++i) unknown.push_back(Chunk("vpAg", std::string(kMiB / 2, static_cast<char>(i))));
  struct Case {
    const char* what;
    Chunks before;  // after IHDR
    Chunks after;   // before IEND
  };
  const std::string z(1, '\0');
  const std::string inflatesTo64MiB = Deflated(64 * kMiB);
  const Case cases[] = {
      {"8 MB XMP packet", {Chunk("iTXt", "XML:com.adobe.xmp" + z + z + z + z + z + std::string(8 * kMiB, '<'))}, {}},
      {"2,000 text chunks", manyTexts, {}},
      {"2,000 text chunks after the image data", {}, manyTexts},
      {"12 MB text chunk", {Chunk("tEXt", "Comment" + z + std::string(12 * kMiB, 'x'))}, {}},
      {"compressed text of 64 MB", {Chunk("zTXt", "Comment" + z + z + inflatesTo64MiB)}, {}},
      {"ICC profile of 64 MB", {Chunk("iCCP", "Profil" + z + z + inflatesTo64MiB)}, {}},
      {"Exif of 6 MB", {Chunk("eXIf", "MM" + z + "*" + std::string(6 * kMiB, 'e'))}, {}},
      {"unknown ancillary chunks of 20 MB", unknown, {}},
      {"damaged Exif", {Chunk("eXIf", "no Exif at all")}, {}},
      {"wrong CRC of a text chunk", {Chunk("tEXt", "Comment" + z + "x", false)}, {}},
      {"a second IHDR-like text", {Chunk("tEXt", "IHDR" + z + "IDAT IEND")}, {}},
  };
  for (const Case& c : cases) {
    ByteVector file(plain.begin(), plain.begin() + headerEnd);
    for (const ByteVector& chunk : c.before) file.insert(file.end(), chunk.begin(), chunk.end());
    file.insert(file.end(), plain.begin() + headerEnd, plain.begin() + static_cast<std::ptrdiff_t>(endAt));
    for (const ByteVector& chunk : c.after) file.insert(file.end(), chunk.begin(), chunk.end());
    file.insert(file.end(), plain.begin() + static_cast<std::ptrdiff_t>(endAt), plain.end());
    const std::optional<RgbImage> image = ResamplePng(file, 135, 100);
    ASSERT_TRUE(image) << c.what;
    EXPECT_EQ(image->pixels, expected->pixels) << c.what;
    const std::optional<RgbImage> preview = MakePreviewPixels(file);
    ASSERT_TRUE(preview) << c.what;
  }
}

// The image data's CRC and Adler-32 are not checked (PngDecoder.cpp says why): a file damaged
// only there shows its picture. An unknown critical chunk still makes the file unreadable.
TEST(PngDecoder, ChecksumsAreNotCheckedButCriticalChunksAre) {
  const std::vector<std::uint16_t> samples(64 * 48 * 3, 140);
  const ByteVector plain = fixtures::EncodePng(64, 48, samples, {});
  const std::optional<RgbImage> expected = ResamplePng(plain, 135, 100);
  ASSERT_TRUE(expected);
  const std::size_t idatAt = 33;
  ASSERT_EQ(std::string(plain.begin() + idatAt + 4, plain.begin() + idatAt + 8), "IDAT");
  const std::size_t idatLength = plain[idatAt] << 24 | plain[idatAt + 1] << 16 | plain[idatAt + 2] << 8 | plain[idatAt + 3];
  const std::size_t crcAt = idatAt + 8 + idatLength;
  ByteVector badCrc = plain;
  badCrc[crcAt] ^= 0xFF;
  ByteVector badAdler = plain;
  badAdler[crcAt - 1] ^= 0xFF;  // the last byte of the zlib stream
  for (const auto& [what, file] : {std::pair<const char*, ByteVector>{"IDAT CRC", badCrc}, {"Adler-32", badAdler}}) {
    const std::optional<RgbImage> image = ResamplePng(file, 135, 100);
    ASSERT_TRUE(image) << what;
    EXPECT_EQ(image->pixels, expected->pixels) << what;
  }
  ByteVector unknownCritical(plain.begin(), plain.begin() + idatAt);
  const ByteVector chunk = Chunk("ABCD", "must be understood");
  unknownCritical.insert(unknownCritical.end(), chunk.begin(), chunk.end());
  unknownCritical.insert(unknownCritical.end(), plain.begin() + idatAt, plain.end());
  EXPECT_FALSE(ResamplePng(unknownCritical, 135, 100));
}

}  // namespace
}  // namespace vistrel
