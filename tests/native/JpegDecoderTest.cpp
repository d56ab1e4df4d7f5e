#include "image/fullsize/FullSizeDecode.h"
#include "image/JpegDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ImageFixtures.h"

namespace vistrel {
namespace {

using fixtures::ByteVector;

TEST(JpegDecoder, ScaleIsTheSmallestPowerOfTwoKeepingTwiceTheTarget) {
  struct Case { int width, height, eighths; };
  const Case cases[] = {
      {7680, 4320, 1}, {3840, 2160, 1}, {2153, 1600, 1}, {2152, 1600, 2},  // 2152 / 8 < 270
      {1920, 1080, 2}, {1024, 768, 4},  {1080, 797, 2},  {1080, 796, 4},   // 796 / 4 < 200
      {539, 400, 4},   {538, 400, 8},   {135, 100, 8},   {16, 16, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseJpegScale(c.width, c.height, 135, 100), c.eighths) << c.width << " x " << c.height;
}

TEST(JpegDecoder, ColourAndGreyPictures) {
  RgbImage picture = fixtures::MakeImage(64, 48, {200, 30, 90});
  const std::optional<RgbImage> colour = ResampleJpeg(fixtures::EncodeJpeg(picture), 4, 3);
  ASSERT_TRUE(colour);
  EXPECT_LE(fixtures::Compare(*colour, fixtures::MakeImage(4, 3, {200, 30, 90})).largest, 3);

  fixtures::JpegOptions greyOptions;
  greyOptions.grey = true;
  const std::optional<RgbImage> grey = ResampleJpeg(fixtures::EncodeJpeg(picture, greyOptions), 4, 3);
  ASSERT_TRUE(grey);
  const Rgb g = grey->At(1, 1);
  EXPECT_EQ(g.red, g.green);
  EXPECT_EQ(g.green, g.blue);
  EXPECT_NEAR(g.red, 0.299 * 200 + 0.587 * 30 + 0.114 * 90, 3);
}

TEST(JpegDecoder, CmykAndYcckBecomeTheRightColour) {
  // Ink amounts (C, M, Y, K) and the RGB they make: R = (1 - C)(1 - K) and so on.
  struct Ink { std::uint8_t ink[4]; Rgb rgb; };
  const Ink inks[] = {
      {{0, 255, 255, 0}, {255, 0, 0}},
      {{255, 0, 255, 0}, {0, 255, 0}},
      {{0, 0, 0, 255}, {0, 0, 0}},
      {{0, 0, 0, 0}, {255, 255, 255}},
      {{51, 102, 153, 51}, {163, 122, 82}},
  };
  const std::pair<fixtures::CmykStorage, const char*> storages[] = {
      {fixtures::CmykStorage::AdobeInverted, "Adobe CMYK"},
      {fixtures::CmykStorage::AdobeInvertedYcck, "Adobe YCCK"},
      {fixtures::CmykStorage::PlainNoAdobeMarker, "CMYK without Adobe marker"},
  };
  for (const auto& [storage, name] : storages) {
    for (const Ink& ink : inks) {
      const std::optional<RgbImage> image = ResampleJpeg(fixtures::EncodeCmykJpeg(32, 16, ink.ink, storage), 2, 1);
      ASSERT_TRUE(image) << name;
      const Rgb got = image->At(0, 0);
      EXPECT_NEAR(got.red, ink.rgb.red, 3) << name;
      EXPECT_NEAR(got.green, ink.rgb.green, 3) << name;
      EXPECT_NEAR(got.blue, ink.rgb.blue, 3) << name;
    }
  }
}

TEST(JpegDecoder, SqueezedWithoutKeepingProportions) {
  // 1920 x 1080 with a red left third and a blue top band of a quarter: after squeezing to
  // 135 x 100 the third ends at x = 45 and the band at y = 25.
  RgbImage picture = fixtures::MakeImage(1920, 1080, {255, 255, 255});
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) {
      if (y < 270) fixtures::SetPixel(picture, x, y, {0, 0, 255});
      else if (x < 640) fixtures::SetPixel(picture, x, y, {255, 0, 0});
    }
  const std::optional<RgbImage> image = ResampleJpeg(fixtures::EncodeJpeg(picture, {95}), 135, 100);
  ASSERT_TRUE(image);
  auto near = [](Rgb a, Rgb b) { return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) <= 12; };
  EXPECT_TRUE(near(image->At(10, 10), {0, 0, 255}));
  EXPECT_TRUE(near(image->At(130, 23), {0, 0, 255}));
  EXPECT_TRUE(near(image->At(10, 27), {255, 0, 0}));
  EXPECT_TRUE(near(image->At(43, 98), {255, 0, 0}));
  EXPECT_TRUE(near(image->At(47, 50), {255, 255, 255}));
  EXPECT_TRUE(near(image->At(134, 99), {255, 255, 255}));
}

// The scaled decode is the fast path; the full decode is the reference. Tolerance, as mean
// absolute difference per channel / largest difference of one channel: photographs 0.75 / 6 (1.5 / 12 for a
// progressive 4:2:0 one, whose chroma comes from its DC alone);
// sharp patterns 6 / 48. Sharp patterns are far worse because only whole 8 x 8 blocks are
// known at 1/8, and output pixels that cover a block in part take it as flat: thin lines
// every 5 and 7 pixels beat against the block grid (about 7 levels off there), and under
// 4:2:0 the full decode itself is that far from the source on those red and blue lines.
TEST(JpegDecoder, ScaledDecodeMatchesTheFullDecode) {
  struct Case {
    std::string name;
    RgbImage picture;
    fixtures::JpegOptions options;
    double meanTolerance;
    int largestTolerance;
  };
  const Case cases[] = {
      {"photo 1920 x 1080 (scale 2/8)", fixtures::MakePhotoLike(1920, 1080), {90}, 0.75, 6},
      {"photo 2160 x 1600, 4:4:4, progressive (1/8)", fixtures::MakePhotoLike(2160, 1600, 7), {85, true, false}, 0.75, 6},
      // From the DC scans alone: the chroma of each 16 x 16 block is its mean.
      {"photo 2400 x 1600, 4:2:0, progressive (1/8)", fixtures::MakePhotoLike(2400, 1600, 11), {90, true}, 1.5, 12},
      {"photo 1000 x 750 (4/8)", fixtures::MakePhotoLike(1000, 750, 3), {90}, 0.75, 6},
      {"sharp patterns 1920 x 1080 (2/8)", fixtures::MakeSharpPattern(1920, 1080), {95}, 6, 48},
      {"sharp patterns 1366 x 768, 4:4:4 (4/8)", fixtures::MakeSharpPattern(1366, 768), {95, false, false}, 6, 48},
  };
  for (const Case& c : cases) {
    const ByteVector file = fixtures::EncodeJpeg(c.picture, c.options);
    const std::optional<RgbImage> scaled = ResampleJpeg(file, 135, 100);
    const std::optional<RgbImage> full = ResampleJpegFullSize(file, 135, 100);
    ASSERT_TRUE(scaled && full) << c.name;
    const fixtures::Difference d = fixtures::Compare(*scaled, *full);
    EXPECT_LE(d.mean, c.meanTolerance) << c.name;
    EXPECT_LE(d.largest, c.largestTolerance) << c.name;
    std::printf("%s: mean %.2f, largest %d\n", c.name.c_str(), d.mean, d.largest);
  }
}

TEST(JpegDecoder, DamagedFilesAreRefused) {
  const ByteVector good = fixtures::EncodeJpeg(fixtures::MakePhotoLike(320, 240), {90});
  ASSERT_TRUE(ResampleJpeg(good, 135, 100));
  fixtures::JpegOptions progressive{90, true};
  const ByteVector goodProgressive = fixtures::EncodeJpeg(fixtures::MakePhotoLike(320, 240), progressive);
  ASSERT_TRUE(ResampleJpeg(goodProgressive, 135, 100));

  std::vector<std::pair<std::string, ByteVector>> cases;
  for (std::size_t cut : {good.size() / 2, good.size() - 3, std::size_t{400}, std::size_t{2}})
    cases.push_back({"truncated to " + std::to_string(cut), ByteVector(good.begin(), good.begin() + cut)});
  cases.push_back({"progressive truncated",
                   ByteVector(goodProgressive.begin(), goodProgressive.begin() + goodProgressive.size() * 2 / 3)});
  // The frame header claims 65500 x 65500 (and 16000 x 16000, inside the area cap) but the
  // data is that of 320 x 240.
  for (int side : {65500, 16000}) {
    for (const ByteVector* source : {&good, &goodProgressive}) {
      ByteVector lying = *source;
      for (std::size_t i = 2; i + 8 < lying.size(); ++i) {
        if (lying[i] == 0xFF && (lying[i + 1] == 0xC0 || lying[i + 1] == 0xC2)) {
          lying[i + 5] = static_cast<std::uint8_t>(side >> 8);
          lying[i + 6] = static_cast<std::uint8_t>(side);
          lying[i + 7] = static_cast<std::uint8_t>(side >> 8);
          lying[i + 8] = static_cast<std::uint8_t>(side);
          break;
        }
      }
      cases.push_back({std::to_string(side) + " square claimed" + (source == &good ? "" : ", progressive"), lying});
    }
  }
  {
    ByteVector garbled = good;  // entropy-coded data overwritten in the middle
    for (std::size_t i = garbled.size() / 2; i < garbled.size() / 2 + 64; ++i) garbled[i] = 0xFF;
    cases.push_back({"garbled data", garbled});
  }
  cases.push_back({"only a start marker", {0xFF, 0xD8, 0xFF, 0xD9}});
  for (const auto& [name, file] : cases) EXPECT_FALSE(ResampleJpeg(file, 135, 100)) << name;
}

}  // namespace
}  // namespace vistrel
