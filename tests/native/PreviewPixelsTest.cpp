#include "image/PreviewPixels.h"

#include <gtest/gtest.h>

#include "ImageFixtures.h"

namespace vistrel {
namespace {

using fixtures::ByteVector;

ByteVector TinyBmp(Rgb colour) {
  ByteVector file = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                     1, 0, 24, 0};
  file.resize(54, 0);
  file.insert(file.end(), {colour.blue, colour.green, colour.red, 0});
  return file;
}

TEST(PreviewPixels, EveryDecodedFormatGivesExactly135By100) {
  const RgbImage picture = fixtures::MakeImage(300, 20, {10, 120, 240});
  fixtures::Jpeg2000Options file;
  file.resolutions = 3;  // a 20-pixel side cannot be halved five times
  fixtures::Jpeg2000Options codestream = file;
  codestream.codestream = true;
  const std::pair<const char*, ByteVector> files[] = {
      {"BMP", TinyBmp({10, 120, 240})},
      {"JPEG", fixtures::EncodeJpeg(picture, {95, false, false})},
      {"JP2", fixtures::EncodeJpeg2000(picture, file)},
      {"J2K", fixtures::EncodeJpeg2000(picture, codestream)},
  };
  for (const auto& [name, bytes] : files) {
    const std::optional<RgbImage> image = MakePreviewPixels(bytes);
    ASSERT_TRUE(image) << name;
    EXPECT_EQ(image->width, 135) << name;
    EXPECT_EQ(image->height, 100) << name;
    EXPECT_EQ(image->pixels.size(), 135u * 100 * 3) << name;
    const Rgb middle = image->At(67, 50);
    EXPECT_NEAR(middle.red, 10, 3) << name;
    EXPECT_NEAR(middle.green, 120, 3) << name;
    EXPECT_NEAR(middle.blue, 240, 3) << name;
  }
}

TEST(PreviewPixels, OtherFilesGiveNothing) {
  const std::pair<const char*, ByteVector> files[] = {
      {"PNG cut short in its header", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}},
      {"cabinet cut short in its header", {'M', 'S', 'C', 'F', 0, 0, 0, 0, 0x40, 0}},
      {"empty", {}},
      {"icon (the platform decodes those)", {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0}},
      {"text", {'[', 'T', 'h', 'e', 'm', 'e', ']'}},
  };
  for (const auto& [name, file] : files) EXPECT_FALSE(MakePreviewPixels(file)) << name;
}

}  // namespace
}  // namespace vistrel
