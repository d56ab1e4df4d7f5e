#include "image/fullsize/FullSizeDecode.h"
#include "image/Jpeg2000Decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ImageFixtures.h"
#include "image/ImageFormat.h"

namespace vistrel {
namespace {

using fixtures::ByteVector;

TEST(Jpeg2000Decoder, ReductionKeepsTwiceTheTargetWithinTheLevelsThereAre) {
  struct Case { std::uint32_t width, height; int levels, reduction; };
  const Case cases[] = {
      {3840, 2160, 6, 3},  // 480 x 270
      {3840, 2160, 3, 2},  // only levels 0 to 2 exist
      {7680, 4320, 6, 4}, {1920, 1080, 6, 2}, {1077, 800, 6, 2},  // ceil(1077 / 4) = 270
      {1076, 800, 6, 1},  {1080, 797, 6, 2},  {1080, 796, 6, 1},  {539, 400, 6, 1},
      {538, 400, 6, 0},   {270, 200, 6, 0},   {100, 100, 6, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseJpeg2000Reduction(c.width, c.height, 270, 200, c.levels), c.reduction)
        << c.width << " x " << c.height;
}

TEST(Jpeg2000Decoder, FilesAndCodestreamsDecodeToThePicture) {
  RgbImage picture = fixtures::MakeImage(96, 64, {255, 255, 255});
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 48; ++x) fixtures::SetPixel(picture, x, y, {200, 40, 10});
  for (bool codestream : {false, true}) {
    fixtures::Jpeg2000Options options;
    options.codestream = codestream;
    options.lossless = true;
    const ByteVector file = fixtures::EncodeJpeg2000(picture, options);
    EXPECT_EQ(RecogniseImageFormat(file), codestream ? ImageFormat::Jpeg2000Codestream : ImageFormat::Jpeg2000File);
    const std::optional<RgbImage> image = ResampleJpeg2000(file, codestream, 96, 64);
    ASSERT_TRUE(image) << codestream;
    EXPECT_EQ(image->pixels, picture.pixels);
    const std::optional<Jpeg2000Size> size = ReadJpeg2000Size(file, codestream);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 96u);
    EXPECT_EQ(size->height, 64u);
    EXPECT_EQ(size->tiles, 1u);
    EXPECT_EQ(size->components, 3);
  }
}

// Tolerance of the reduced decode against the full one, as mean absolute difference per
// channel / largest difference: photographs 0.75 / 6, sharp patterns 6 / 48 (see the JPEG
// test for why sharp patterns differ more).
TEST(Jpeg2000Decoder, ReducedDecodeMatchesTheFullDecode) {
  struct Case {
    std::string name;
    RgbImage picture;
    fixtures::Jpeg2000Options options;
    double meanTolerance;
    int largestTolerance;
  };
  fixtures::Jpeg2000Options tiled;
  tiled.tileSize = 256;
  fixtures::Jpeg2000Options lossless;
  lossless.lossless = true;
  const Case cases[] = {
      {"photo 1280 x 720 (1 level dropped)", fixtures::MakePhotoLike(1280, 720, 4), {}, 0.75, 6},
      {"photo 1200 x 900, 256 x 256 tiles (2 levels)", fixtures::MakePhotoLike(1200, 900, 5), tiled, 0.75, 6},
      {"sharp patterns 1280 x 800, lossless (2 levels)", fixtures::MakeSharpPattern(1280, 800), lossless, 6, 48},
  };
  for (const Case& c : cases) {
    const ByteVector file = fixtures::EncodeJpeg2000(c.picture, c.options);
    const std::optional<RgbImage> reduced = ResampleJpeg2000(file, false, 135, 100);
    const std::optional<RgbImage> full = ResampleJpeg2000FullSize(file, false, 135, 100);
    ASSERT_TRUE(reduced && full) << c.name;
    const fixtures::Difference d = fixtures::Compare(*reduced, *full);
    EXPECT_LE(d.mean, c.meanTolerance) << c.name;
    EXPECT_LE(d.largest, c.largestTolerance) << c.name;
    std::printf("%s: mean %.2f, largest %d\n", c.name.c_str(), d.mean, d.largest);
  }
}

void PutBigEndian32(ByteVector& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

TEST(Jpeg2000Decoder, HostileFilesAreRefused) {
  fixtures::Jpeg2000Options codestreamOptions;
  codestreamOptions.codestream = true;
  const RgbImage picture = fixtures::MakePhotoLike(320, 240);
  const ByteVector file = fixtures::EncodeJpeg2000(picture);
  const ByteVector codestream = fixtures::EncodeJpeg2000(picture, codestreamOptions);
  ASSERT_TRUE(ResampleJpeg2000(file, false, 135, 100));
  ASSERT_TRUE(ResampleJpeg2000(codestream, true, 135, 100));

  // SIZ follows SOC: Xsiz at +8, Ysiz at +12, XTsiz at +24, YTsiz at +28, Csiz at +40.
  auto withSiz = [&](std::size_t field, std::uint32_t value) {
    ByteVector changed = codestream;
    PutBigEndian32(changed, field, value);
    return changed;
  };
  std::vector<std::tuple<std::string, ByteVector, bool>> cases = {
      {"65535 x 65535 claimed", [&] { ByteVector c = withSiz(8, 65535); PutBigEndian32(c, 12, 65535); return c; }(), true},
      {"16384 x 16384 claimed by a small file", [&] { ByteVector c = withSiz(8, 16384); PutBigEndian32(c, 12, 16384); return c; }(), true},
      {"one-pixel tiles", [&] { ByteVector c = withSiz(24, 1); PutBigEndian32(c, 28, 1); return c; }(), true},
      {"zero-sized tiles", withSiz(24, 0), true},
      {"zero width", withSiz(8, 0), true},
      {"truncated codestream", ByteVector(codestream.begin(), codestream.begin() + codestream.size() * 2 / 3), true},
      {"truncated in the header", ByteVector(codestream.begin(), codestream.begin() + 30), true},
      {"truncated file", ByteVector(file.begin(), file.begin() + file.size() / 2), false},
      {"only the signature box", ByteVector(file.begin(), file.begin() + 12), false},
      {"old short signature", {0x0D, 0x0A, 0x87, 0x0A, 0, 0, 0, 0}, false},
  };
  {
    ByteVector fiveComponents = codestream;
    fiveComponents[40] = 0;
    fiveComponents[41] = 5;
    cases.push_back({"five components", fiveComponents, true});
    ByteVector hugeBox = file;
    PutBigEndian32(hugeBox, 12, 0xFFFFFFF0u);  // the box after the signature claims 4 GB
    cases.push_back({"box longer than the file", hugeBox, false});
  }
  for (const auto& [name, bytes, isCodestream] : cases)
    EXPECT_FALSE(ResampleJpeg2000(bytes, isCodestream, 135, 100)) << name;
}

}  // namespace
}  // namespace vistrel
