#include "image/ImageFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace vistrel {
namespace {

using ByteVector = std::vector<std::uint8_t>;

TEST(ImageFormat, RecognisedByContentInOrder) {
  const std::pair<ByteVector, ImageFormat> cases[] = {
      {{0, 0, 1, 0, 1, 0}, ImageFormat::Icon},
      {{0, 0, 2, 0, 1, 0}, ImageFormat::Unknown},  // a cursor is not an icon
      {{'B', 'M', 9, 9, 9, 9, 0, 0, 0, 0, 54, 0}, ImageFormat::Bmp},
      {{'B', 'M', 9, 9, 9, 9, 0, 1, 0, 0, 54, 0}, ImageFormat::Unknown},  // reserved word set
      {{'B', 'M', 9, 9, 9, 9, 0, 0}, ImageFormat::Unknown},              // too short for both
      {{0xFF, 0xD8, 0xFF, 0xE0}, ImageFormat::Jpeg},
      {{0xFF, 0xD8}, ImageFormat::Jpeg},
      {{0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A, 0, 0}, ImageFormat::Jpeg2000File},
      {{0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0B}, ImageFormat::Unknown},
      {{0x0D, 0x0A, 0x87, 0x0A, 0}, ImageFormat::Jpeg2000File},
      {{0xFF, 0x4F, 0xFF, 0x51, 0}, ImageFormat::Jpeg2000Codestream},
      {{0xFF, 0x4F, 0xFF}, ImageFormat::Unknown},
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ImageFormat::Png},
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, ImageFormat::Unknown},
      {{'M', 'S', 'C', 'F', 0, 0, 0, 0, 9}, ImageFormat::Cabinet},
      {{'M', 'S', 'C', 'F', 1, 0, 0, 0, 9}, ImageFormat::Unknown},  // reserved field set
      {{'G', 'I', 'F', '8', '9', 'a'}, ImageFormat::Unknown},
      {{}, ImageFormat::Unknown},
  };
  for (const auto& [bytes, format] : cases)
    EXPECT_EQ(RecogniseImageFormat(bytes), format) << testing::PrintToString(bytes);
}

// An icon directory with the given entries (width, height, bits), each image 40 bytes long.
ByteVector IconDirectory(std::initializer_list<std::array<int, 3>> entries) {
  ByteVector file = {0, 0, 1, 0, static_cast<std::uint8_t>(entries.size()), 0};
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (const auto& [width, height, bits] : entries) {
    const std::uint8_t entry[16] = {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height), 0, 0, 1, 0,
                                    static_cast<std::uint8_t>(bits), 0, 40, 0, 0, 0,
                                    static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8), 0, 0};
    file.insert(file.end(), entry, entry + 16);
    offset += 40;
  }
  file.resize(offset);
  return file;
}

TEST(ImageFormat, IconImageIsTheLargestThatFitsTheButton) {
  struct Case {
    ByteVector file;
    int width;
    int height;
    std::size_t offset;
  };
  const Case cases[] = {
      {IconDirectory({{16, 16, 32}, {48, 48, 8}, {32, 32, 32}}), 48, 48, 6 + 48 + 40},
      {IconDirectory({{48, 48, 8}, {48, 48, 32}}), 48, 48, 6 + 32 + 40},   // more colours win a tie
      {IconDirectory({{0, 0, 32}, {48, 48, 32}}), 48, 48, 6 + 32 + 40},    // 256 x 256 is too big
      {IconDirectory({{0, 0, 32}, {200, 200, 32}}), 200, 200, 6 + 32 + 40},  // none fits: smallest
      {IconDirectory({{0, 0, 32}}), 256, 256, 6 + 16},
  };
  for (const Case& c : cases) {
    const std::optional<IconImage> image = ChooseIconImage(c.file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->offset, c.offset);
    EXPECT_EQ(image->size, 40u);
  }
}

TEST(ImageFormat, IconDirectoryPointingOutsideTheFileHasNoImage) {
  ByteVector empty = IconDirectory({});
  EXPECT_FALSE(ChooseIconImage(empty));
  ByteVector cut = IconDirectory({{32, 32, 32}});
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(ChooseIconImage(cut));
  ByteVector missingEntries = IconDirectory({{32, 32, 32}});
  missingEntries[4] = 200;  // claims 200 images
  const std::optional<IconImage> image = ChooseIconImage(missingEntries);
  ASSERT_TRUE(image);  // the one real entry is still found; the rest lies past the end
  EXPECT_EQ(image->width, 32);
}

}  // namespace
}  // namespace vistrel
