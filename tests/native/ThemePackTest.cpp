#include "image/ThemePack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "FakeFileStorage.h"
#include "image/Cabinet.h"
#include "image/PreviewPixels.h"
#include "image/PreviewSize.h"
#include "settings/ThemeInspection.h"

namespace vistrel {
namespace {

using ByteVector = std::vector<std::uint8_t>;

ByteVector ReadPack(const std::string& name) {
  std::ifstream in(std::string(VISTREL_TEST_DATA_DIR) + "/packs/" + name, std::ios::binary);
  return ByteVector(std::istreambuf_iterator<char>(in), {});
}

std::string AsText(const ByteVector& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::uint32_t Dword(const ByteVector& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The fixtures (made by tests/data/packs/make-packs.sh) and what their preview shows.
TEST(ThemePack, PictureChosenByTheThemeOrTheFolder) {
  struct Case {
    const char* pack;
    std::optional<Rgb> colour;
    const char* style;
  };
  const Case cases[] = {
      {"named.themepack", Rgb{0, 0xC0, 0}, "Aero"},           // named in another case, not first
      {"first.deskthemepack", Rgb{0, 0, 0xE0}, "AeroLite"},   // first picture of DesktopBackground
      {"nopicture.themepack", std::nullopt, "Plai"},
  };
  for (const Case& c : cases) {
    const ByteVector pack = ReadPack(c.pack);
    ASSERT_FALSE(pack.empty()) << c.pack;
    EXPECT_EQ(RecogniseImageFormat(pack), ImageFormat::Cabinet) << c.pack;
    const std::optional<RgbImage> preview = MakePreviewPixels(pack);
    ASSERT_EQ(preview.has_value(), c.colour.has_value()) << c.pack;
    if (preview) {
      EXPECT_EQ(preview->At(0, 0), *c.colour) << c.pack;
      EXPECT_EQ(preview->At(134, 99), *c.colour) << c.pack;
    }
    // The status bar's name comes from the theme inside, with the same rules as on disk.
    testing::FakeFileStorage storage;
    storage.files["C:\\Themes\\Pack.themepack"] = AsText(pack);
    EXPECT_EQ(ReadVisualStyleName(storage, "C:\\Themes\\Pack.themepack", [](const std::string& t) { return t; }),
              c.style)
        << c.pack;
    EXPECT_EQ(storage.openHandles, 0) << c.pack;
    // The preview's one pass gives the same picture and the theme the name is read from.
    const PackPreview onePass = ReadPackPreview(pack, kPreviewWidth, kPreviewHeight);
    ASSERT_EQ(onePass.picture.has_value(), preview.has_value()) << c.pack;
    if (preview) {
      EXPECT_EQ(onePass.picture->pixels, preview->pixels) << c.pack;
    }
    EXPECT_EQ(onePass.themeFile, ReadPackThemeFile(pack)) << c.pack;
    EXPECT_EQ(VisualStyleNameOfPackTheme(onePass.themeFile, [](const std::string& t) { return t; }), c.style)
        << c.pack;
  }
}

// Packs that are damaged or claim too much give no picture and no theme, without a crash or a
// long wait (the sanitizer build and the fuzz target watch the rest).
TEST(ThemePack, DamagedOrOversizedPacksGiveNothing) {
  const ByteVector good = ReadPack("named.themepack");
  ASSERT_TRUE(ReadPackThemeFile(good));
  ByteVector cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() - 200));
  // Every file claims 300 MiB, beyond what a cabinet may decompress.
  ByteVector huge = good;
  std::size_t entry = Dword(good, 16);  // the first file entry
  for (int file = 0; file < 3; ++file) {
    huge[entry + 2] = 0xC0, huge[entry + 3] = 0x12;  // about 300 MiB
    entry += 16;
    while (huge[entry] != 0) ++entry;
    ++entry;
  }
  ByteVector noData = good;
  noData.resize(Dword(good, 16));  // the header and folder table, nothing after
  ByteVector badBlock = good;
  for (std::size_t i = badBlock.size() - 100; i < badBlock.size(); ++i) badBlock[i] ^= 0x5A;
  const std::pair<const char*, ByteVector> cases[] = {
      {"cut short", cut},
      {"claims 300 MiB per file", huge},
      {"no file table", noData},
      {"damaged data", badBlock},
      // Found by the fuzz target: a data block that says it continues in a next cabinet, which
      // does not exist; libmspack then reads the folder's next file through a null handle.
      {"block continued in a missing cabinet", ReadPack("continued-nowhere.themepack")}};
  for (const auto& [name, pack] : cases) {
    ASSERT_FALSE(pack.empty()) << name;
    EXPECT_FALSE(MakePreviewPixels(pack)) << name;
    EXPECT_FALSE(ReadPackPreview(pack, kPreviewWidth, kPreviewHeight).picture) << name;
  }
  EXPECT_FALSE(ReadPackThemeFile(huge));
  EXPECT_FALSE(ReadPackThemeFile(noData));
  EXPECT_EQ(VisualStyleNameOfPackTheme(ReadPackPreview(noData, 135, 100).themeFile, [](const std::string& t) { return t; }),
            "<Unbekannt>");
}

}  // namespace
}  // namespace vistrel
