#include "image/PreviewPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "image/PreviewSize.h"

#include "ImageFixtures.h"
#include "PackFixtures.h"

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

// A 24-bit bottom-up BMP of the picture.
ByteVector EncodeBmp(const RgbImage& image) {
  const std::uint32_t stride = (image.width * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54 + stride * image.height;
  ByteVector file(size, 0);
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  file[0] = 'B', file[1] = 'M';
  put32(2, size), put32(10, 54), put32(14, 40), put32(18, image.width), put32(22, image.height);
  file[26] = 1, file[28] = 24;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgb p = image.At(x, y);
      std::uint8_t* out = &file[54 + stride * (image.height - 1 - y) + x * 3];
      out[0] = p.blue, out[1] = p.green, out[2] = p.red;
    }
  return file;
}

// Files whose decoding takes many steps: rows, rows of blocks, scans, tiles.
std::vector<std::pair<const char*, ByteVector>> FilesOfManySteps() {
  const RgbImage picture = fixtures::MakePhotoLike(640, 480);
  fixtures::Jpeg2000Options tiled;
  tiled.tileSize = 128;
  fixtures::Jpeg2000Options codestream;
  codestream.codestream = true;
  fixtures::JpegOptions progressive;
  progressive.progressive = true;
  std::vector<std::uint16_t> samples;
  for (const std::uint8_t value : picture.pixels) samples.push_back(value);
  fixtures::PngOptions interlaced;
  interlaced.interlaced = true;
  // A pack whose picture the search finds after entries that are no picture.
  std::vector<fixtures::PackFile> pack = {{"Probe.theme", fixtures::ThemeFile("")}};
  for (int i = 0; i < 50; ++i) pack.push_back({"DesktopBackground\\" + std::to_string(i) + ".txt", ByteVector(5000, 'x')});
  pack.push_back({"DesktopBackground\\Bild.jpg", fixtures::EncodeJpeg(picture)});
  return {
      {"BMP", EncodeBmp(picture)},
      {"PNG", fixtures::EncodePng(picture.width, picture.height, samples, {})},
      {"interlaced PNG", fixtures::EncodePng(picture.width, picture.height, samples, interlaced)},
      {"uncompressed theme pack", fixtures::MakeCabinet(pack)},
      {"MSZIP theme pack", fixtures::MakeCabinet(pack, true)},
      {"baseline JPEG", fixtures::EncodeJpeg(picture)},
      {"progressive JPEG", fixtures::EncodeJpeg(picture, progressive)},
      {"tiled JP2", fixtures::EncodeJpeg2000(picture, tiled)},
      {"J2K in one tile", fixtures::EncodeJpeg2000(picture, codestream)},
  };
}

// The decoders ask whether to stop as they go, and a yes at any of those questions, the first,
// one in the middle or the last, gives no picture at all rather than a part of one.
TEST(PreviewPixels, AStopRequestAtAnyQuestionGivesNothing) {
  for (const auto& [name, file] : FilesOfManySteps()) {
    int questions = 0;
    ASSERT_TRUE(MakePreviewPixels(file, [&] {
      ++questions;
      return false;
    })) << name;
    EXPECT_GE(questions, 2) << name;
    for (const int stopAt : {1, (questions + 1) / 2, questions}) {
      int asked = 0;
      EXPECT_FALSE(MakePreviewPixels(file, [&] { return ++asked == stopAt; }))
          << name << ", stop at question " << stopAt << " of " << questions;
      EXPECT_EQ(asked, stopAt) << name << ": asked again after the stop";
    }
  }
}

// A medium that fails as a share that dropped does: every read that reaches `failFrom` or
// beyond fails. It also remembers how far into the file anyone asked.
class FailingSource final : public ByteSource {
 public:
  FailingSource(Bytes bytes, std::uint64_t failFrom) : bytes_(bytes), failFrom_(failFrom) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    const std::uint64_t end = std::min<std::uint64_t>(offset + into.size(), bytes_.size());
    furthest_ = std::max(furthest_, end);
    if (end > failFrom_) return std::nullopt;
    return MemorySource(bytes_).ReadAt(offset, into);
  }
  std::uint64_t Furthest() const { return furthest_; }

 private:
  Bytes bytes_;
  std::uint64_t failFrom_;
  std::uint64_t furthest_ = 0;
};

std::vector<std::pair<const char*, ByteVector>> FilesOfEveryFormat() {
  std::vector<std::pair<const char*, ByteVector>> files = FilesOfManySteps();
  const RgbImage picture = fixtures::MakePhotoLike(320, 240, 3);
  std::vector<std::uint16_t> samples(picture.pixels.begin(), picture.pixels.end());
  files.push_back({"PNG", fixtures::EncodePng(picture.width, picture.height, samples, {})});
  return files;
}

// Read through a source, each format gives what it gives from memory; a read that fails
// anywhere it is needed, at the first byte, in the header or near the end, gives nothing.
TEST(PreviewPixels, ReadThroughASourceAndAReadThatFails) {
  for (const auto& [name, file] : FilesOfEveryFormat()) {
    const std::optional<RgbImage> expected = MakePreviewPixels(file);
    ASSERT_TRUE(expected) << name;
    FailingSource sound(file, file.size());
    const std::optional<RgbImage> read = ResampleImageSource(sound, kPreviewWidth, kPreviewHeight);
    ASSERT_TRUE(read) << name;
    EXPECT_EQ(read->pixels, expected->pixels) << name;
    for (const std::uint64_t failFrom : {std::uint64_t{0}, std::uint64_t{8}, std::uint64_t{100},
                                         std::uint64_t{file.size() / 2}, std::uint64_t{file.size() - 1}}) {
      FailingSource failing(file, failFrom);
      EXPECT_FALSE(ResampleImageSource(failing, kPreviewWidth, kPreviewHeight))
          << name << ", reads failing from byte " << failFrom;
    }
  }
}

// A progressive file's preview needs its DC scans only: the rest is never read, which is what
// keeps a large wallpaper cheap on a slow share.
TEST(PreviewPixels, AProgressiveJpegIsReadOnlyToItsDcScans) {
  fixtures::JpegOptions progressive;
  progressive.progressive = true;
  progressive.quality = 95;
  progressive.subsampleChroma = false;
  // The smallest picture whose 1/8 is still twice the preview: smaller ones go to libjpeg whole.
  const ByteVector file = fixtures::EncodeJpeg(fixtures::MakePhotoLike(2160, 1600, 5), progressive);
  // libjpeg's simple progression sends the DC's last bit in its 8th scan; the decoder stops
  // at the marker after it.
  std::vector<std::size_t> scans;
  for (std::size_t i = 2; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xDA) scans.push_back(i);
  }
  ASSERT_GE(scans.size(), 9u);
  constexpr std::size_t kOneReadAhead = std::size_t{1} << 18;
  ASSERT_GT(file.size(), scans[8] + kOneReadAhead) << "the fixture is too small to show it";
  const std::optional<RgbImage> expected = MakePreviewPixels(file);
  ASSERT_TRUE(expected);
  FailingSource source(file, file.size());
  const std::optional<RgbImage> read = ResampleImageSource(source, kPreviewWidth, kPreviewHeight);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pixels, expected->pixels);
  EXPECT_LE(source.Furthest(), scans[8] + kOneReadAhead);
  // And the AC data it never read may fail.
  FailingSource failingLate(file, scans[8] + kOneReadAhead);
  EXPECT_TRUE(ResampleImageSource(failingLate, kPreviewWidth, kPreviewHeight));
}

}  // namespace
}  // namespace vistrel
