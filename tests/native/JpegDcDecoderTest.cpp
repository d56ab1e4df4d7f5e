#include "image/JpegDcDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "ImageFixtures.h"

namespace vistrel {
namespace {

using fixtures::ByteVector;

// libjpeg's own picture at 1/8, for comparison.
RgbImage LibjpegEighth(const ByteVector& file) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  info.scale_num = 1;
  info.scale_denom = 8;
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  RgbImage image = fixtures::MakeImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &image.pixels[static_cast<std::size_t>(info.output_scanline) * image.width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

// Where the scans start (their SOS markers): inside entropy-coded data a 0xFF is always
// followed by 0x00 or a restart marker.
std::vector<std::size_t> ScanOffsets(const ByteVector& file) {
  std::vector<std::size_t> offsets;
  for (std::size_t i = 2; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xDA) offsets.push_back(i);
  }
  return offsets;
}

// Colour that changes slowly, over hundreds of pixels, without grain.
RgbImage SmoothPicture(int width, int height) {
  RgbImage image = fixtures::MakeImage(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      fixtures::SetPixel(image, x, y,
                         {static_cast<std::uint8_t>(128 + 100 * std::sin(x / 400.0)),
                          static_cast<std::uint8_t>(128 + 100 * std::cos(y / 350.0)),
                          static_cast<std::uint8_t>(128 + 90 * std::sin((x + y) / 500.0))});
    }
  }
  return image;
}

ByteVector Cut(const ByteVector& file, std::size_t size) { return ByteVector(file.begin(), file.begin() + size); }

// Against libjpeg's 1/8 decode of the same file. Where every component has full resolution the
// two agree exactly: both take the DC alone. With 4:2:0, libjpeg sharpens the chroma at 1/8
// by a 2 x 2 inverse DCT of each chroma block, where this path spreads its DC: on a smooth
// picture the two stay close.
TEST(JpegDcDecoder, ProgressiveFilesGiveLibjpegsEighthPicture) {
  struct Case {
    std::string name;
    fixtures::JpegOptions options;
    int width, height;
    double meanTolerance;
    int largestTolerance;
    bool smooth = false;
  };
  const Case cases[] = {
      {"4:4:4", {90, true, false}, 800, 600, 0, 0},
      {"4:4:4, odd size, restart every 5 MCUs", {85, true, false, false, 5}, 1001, 777, 0, 0},
      {"grey", {90, true, false, true}, 803, 611, 0, 0},
      {"grey, restart every MCU", {90, true, false, true, 1}, 640, 480, 0, 0},
      {"4:4:4, DC scan per component, refined after the AC scans", {90, true, false, false, 0, true}, 720, 560, 0, 0},
      {"4:2:0", {90, true, true}, 1000, 760, 0.75, 3, true},
      {"4:2:0, restart every 7 MCUs", {90, true, true, false, 7}, 999, 761, 0.75, 3, true},
      {"4:2:0, DC scan per component, restart every 3", {90, true, true, false, 3, true}, 1024, 768, 0.75, 3, true},
  };
  for (const Case& c : cases) {
    const ByteVector file = fixtures::EncodeJpeg(
        c.smooth ? SmoothPicture(c.width, c.height) : fixtures::MakePhotoLike(c.width, c.height, 5), c.options);
    std::optional<RgbImage> ours;
    ASSERT_EQ(DecodeJpegEighth(file, ours), JpegDcOutcome::Decoded) << c.name;
    const RgbImage reference = LibjpegEighth(file);
    ASSERT_EQ(ours->width, reference.width) << c.name;
    ASSERT_EQ(ours->height, reference.height) << c.name;
    const fixtures::Difference d = fixtures::Compare(*ours, reference);
    EXPECT_LE(d.mean, c.meanTolerance) << c.name;
    EXPECT_LE(d.largest, c.largestTolerance) << c.name;
    std::printf("%s: mean %.3f, largest %d\n", c.name.c_str(), d.mean, d.largest);
  }
}

TEST(JpegDcDecoder, OtherFilesAreLeftToLibjpeg) {
  std::optional<RgbImage> picture;
  EXPECT_EQ(DecodeJpegEighth(fixtures::EncodeJpeg(fixtures::MakePhotoLike(320, 240)), picture),
            JpegDcOutcome::NotForThisPath) << "baseline";
  const std::uint8_t ink[4] = {10, 20, 30, 40};
  EXPECT_EQ(DecodeJpegEighth(fixtures::EncodeCmykJpeg(64, 64, ink, fixtures::CmykStorage::AdobeInverted), picture),
            JpegDcOutcome::NotForThisPath) << "CMYK";
  // The preview of a progressive file too small for 1/8 goes to libjpeg's larger scales.
  const ByteVector small = fixtures::EncodeJpeg(fixtures::MakePhotoLike(1920, 1080), {90, true});
  EXPECT_EQ(ResampleJpegByDc(small, 135, 100, picture), JpegDcOutcome::NotForThisPath);
  const ByteVector large = fixtures::EncodeJpeg(fixtures::MakePhotoLike(2400, 1700), {90, true});
  EXPECT_EQ(ResampleJpegByDc(large, 135, 100, picture), JpegDcOutcome::Decoded);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 135);
  EXPECT_EQ(picture->height, 100);
}

// Reading stops once every component's DC is complete: what follows may be cut off or broken.
// Before that, a file that ends or breaks shows nothing.
TEST(JpegDcDecoder, TruncatedAndDamagedFiles) {
  const ByteVector file = fixtures::EncodeJpeg(fixtures::MakePhotoLike(800, 600, 9), {90, true, true, false, 4});
  const std::vector<std::size_t> scans = ScanOffsets(file);
  // libjpeg's simple progression: the DC of all components first, its last bit in scan 7.
  ASSERT_EQ(scans.size(), 10u);
  std::optional<RgbImage> whole;
  ASSERT_EQ(DecodeJpegEighth(file, whole), JpegDcOutcome::Decoded);

  ByteVector garbledTail = file;
  for (std::size_t i = scans[7] + 20; i < garbledTail.size(); ++i) garbledTail[i] = static_cast<std::uint8_t>(i * 7);
  const std::pair<std::string, ByteVector> complete[] = {
      {"cut in the scan after the DC's last bit", Cut(file, scans[7] + 20)},
      {"garbage after the DC's last bit", garbledTail},
  };
  for (const auto& [name, bytes] : complete) {
    std::optional<RgbImage> picture;
    ASSERT_EQ(DecodeJpegEighth(bytes, picture), JpegDcOutcome::Decoded) << name;
    EXPECT_EQ(picture->pixels, whole->pixels) << name;
  }

  std::vector<std::pair<std::string, ByteVector>> broken = {
      {"cut in the first DC scan", Cut(file, (scans[0] + scans[1]) / 2)},
      {"cut before the DC's last bit", Cut(file, scans[6])},
      {"cut after the frame header", Cut(file, scans[0])},
      {"only start and end markers", {0xFF, 0xD8, 0xFF, 0xD9}},
  };
  ByteVector wrongRestart = file;
  for (std::size_t i = scans[0]; i + 1 < wrongRestart.size(); ++i) {
    if (wrongRestart[i] == 0xFF && wrongRestart[i + 1] == 0xD0) {
      wrongRestart[i + 1] = 0xD3;
      break;
    }
  }
  broken.push_back({"restart marker out of turn", wrongRestart});
  ByteVector noTables = file;
  for (std::size_t i = 2; i + 1 < scans[0]; ++i) {
    if (noTables[i] == 0xFF && noTables[i + 1] == 0xC4) noTables[i + 1] = 0xEF;  // DHT becomes APP15
  }
  broken.push_back({"no Huffman tables", noTables});
  ByteVector badTable = file;
  for (std::size_t i = 2; i + 5 < scans[0]; ++i) {
    if (badTable[i] == 0xFF && badTable[i + 1] == 0xC4) {
      badTable[i + 5] = 3;  // three codes of one bit
      break;
    }
  }
  broken.push_back({"a Huffman table with more codes than bits", badTable});
  for (const auto& [name, bytes] : broken) {
    std::optional<RgbImage> picture;
    EXPECT_EQ(DecodeJpegEighth(bytes, picture), JpegDcOutcome::Broken) << name;
    EXPECT_FALSE(picture) << name;
  }
}

}  // namespace
}  // namespace vistrel
