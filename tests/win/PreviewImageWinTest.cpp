// The preview picture as Windows gets it: DIB sections of the right size and depth, the
// gradient's rows, the white caption, wallpapers read from disk by content (an icon at its own
// size), and the hand-over to the button before the previous picture is released.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "settings/PreviewImage_win.h"
#include "image/PreviewSize.h"
#include "win/LoadPreviewImage.h"
#include "settings/FileByteSource_win.h"
#include "settings/MainWindow_win.h"

namespace vistrel {
namespace {

struct Pixels {
  int width = 0;
  int height = 0;
  int depth = 0;
  std::vector<std::uint8_t> bgra;  // top-down, 4 bytes a pixel

  std::uint32_t At(int x, int y) const {  // 0xAARRGGBB
    const std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
    return static_cast<std::uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
  }
};

// Reads the bitmap's own bytes (a 32-bit DIB section) without converting them.
Pixels Read(HBITMAP bitmap) {
  Pixels pixels;
  DIBSECTION section{};
  if (GetObjectA(bitmap, sizeof section, &section) != sizeof section) return pixels;
  pixels.width = section.dsBm.bmWidth;
  pixels.height = section.dsBm.bmHeight;
  pixels.depth = section.dsBm.bmBitsPixel;
  if (pixels.depth != 32) return pixels;
  GdiFlush();
  const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
  pixels.bgra.assign(bits, bits + static_cast<std::size_t>(pixels.width) * pixels.height * 4);
  return pixels;
}

bool IsReleased(HBITMAP bitmap) {
  BITMAP info;
  return GetObjectA(bitmap, sizeof info, &info) == 0;
}

TEST(PreviewImageWin, GradientRowsAreOpaqueAndExact) {
  HBITMAP image = MakeGradientImage(135, 100, 32, RGB(0, 0, 255), RGB(255, 0, 0));
  ASSERT_TRUE(image);
  const Pixels pixels = Read(image);
  ASSERT_EQ(pixels.width, 135);
  ASSERT_EQ(pixels.height, 100);
  ASSERT_EQ(pixels.depth, 32);
  const std::pair<int, std::uint32_t> rows[] = {
      {0, 0xFF0000FF}, {1, 0xFF0300FC}, {30, 0xFF4C00B2}, {50, 0xFF80007F}, {99, 0xFFFC0003}};
  for (const auto& [y, colour] : rows) {
    EXPECT_EQ(pixels.At(0, y), colour) << "row " << y;
    EXPECT_EQ(pixels.At(134, y), colour) << "row " << y;
  }
  DeleteObject(image);

  HBITMAP deep24 = MakeGradientImage(3, 2, 24, RGB(10, 20, 30), RGB(10, 20, 30));
  ASSERT_TRUE(deep24);
  BITMAP info{};
  GetObjectA(deep24, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 24);
  EXPECT_EQ(static_cast<const std::uint8_t*>(info.bmBits)[0], 30);  // blue first
  DeleteObject(deep24);
  EXPECT_FALSE(MakeGradientImage(135, 100, 7, 0, 0));
  EXPECT_FALSE(MakeGradientImage(0, 100, 32, 0, 0));
}

// The white pixels of a fallback picture, and whether everything else is the plain gradient.
struct Caption {
  int left = 1000, top = 1000, right = -1, bottom = -1;
  int white = 0;
  bool restIsGradient = true;
  bool opaque = true;
};

Caption FindCaption(HBITMAP image) {
  const Pixels pixels = Read(image);
  HBITMAP plain = MakeGradientImage(pixels.width, pixels.height, 32, RGB(0, 0, 255), RGB(255, 0, 0));
  const Pixels gradient = Read(plain);
  DeleteObject(plain);
  Caption caption;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint32_t p = pixels.At(x, y);
      if ((p >> 24) != 0xFF) caption.opaque = false;
      if ((p & 0xFFFFFF) == 0xFFFFFF) {
        ++caption.white;
        caption.left = std::min(caption.left, x);
        caption.top = std::min(caption.top, y);
        caption.right = std::max(caption.right, x);
        caption.bottom = std::max(caption.bottom, y);
      } else if (p != gradient.At(x, y)) {
        caption.restIsGradient = false;
      }
    }
  }
  return caption;
}

TEST(PreviewImageWin, FallbackHasItsWhiteCaptionAtThirtyFortyFive) {
  HBITMAP noPicture = MakeFallbackImage(false);
  HBITMAP themePack = MakeFallbackImage(true);
  ASSERT_TRUE(noPicture && themePack);
  for (HBITMAP image : {noPicture, themePack}) {
    const Pixels pixels = Read(image);
    EXPECT_EQ(pixels.width, 135);
    EXPECT_EQ(pixels.height, 100);
    const Caption caption = FindCaption(image);
    EXPECT_GT(caption.white, 20);
    // Glyphs start at the text origin or a little to its right and below it.
    EXPECT_GE(caption.left, 30);
    EXPECT_LE(caption.left, 34);
    EXPECT_GE(caption.top, 45);
    EXPECT_LE(caption.top, 50);
    EXPECT_LE(caption.bottom, 45 + 20);
    // Transparent background: only glyph pixels differ from the gradient (edge pixels of
    // smoothed glyphs may be blends, so the check is on everything outside the text box).
    EXPECT_TRUE(caption.opaque);
  }
  // Different texts, different pixels; and nothing outside the caption's box changes.
  EXPECT_NE(Read(noPicture).bgra, Read(themePack).bgra);
  const Pixels a = Read(noPicture);
  HBITMAP plain = MakeGradientImage(135, 100, 32, RGB(0, 0, 255), RGB(255, 0, 0));
  const Pixels gradient = Read(plain);
  DeleteObject(plain);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 135; ++x)
      if (y < 44 || y > 70 || x < 29) {
        EXPECT_EQ(a.At(x, y), gradient.At(x, y)) << x << "," << y;
      }
  DeleteObject(noPicture);
  DeleteObject(themePack);
}

class PreviewFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "vistrel-preview-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir_.c_str(), nullptr);
  }
  void TearDown() override {
    for (const std::string& path : written_) DeleteFileA(path.c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  std::string Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir_ + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    written_.push_back(path);
    return path;
  }

  std::string dir_;
  std::vector<std::string> written_;
};

// A JPEG of one colour, made with the same libjpeg the program uses.
std::vector<std::uint8_t> OneColourJpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
  for (int x = 0; x < width; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
  JSAMPROW pointer = row.data();
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, &pointer, 1);
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

// An icon file with one 32 x 32 image of 32 bits, all one opaque colour.
std::vector<std::uint8_t> OneColourIcon(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> file = {0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 32, 0};
  const std::uint32_t imageSize = 40 + 32 * 32 * 4 + 32 * 4;  // header, colour, AND mask
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(imageSize >> (8 * i)));
  file.insert(file.end(), {22, 0, 0, 0});
  const std::uint8_t header[40] = {40, 0, 0, 0, 32, 0, 0, 0, 64, 0, 0, 0, 1, 0, 32, 0};
  file.insert(file.end(), header, header + 40);
  for (int i = 0; i < 32 * 32; ++i) file.insert(file.end(), {b, g, r, 255});
  file.insert(file.end(), 32 * 4, 0);
  return file;
}

// A PNG of one colour with an alpha channel, one row after the other (filter 0), compressed
// with the zlib the program uses.
std::vector<std::uint8_t> OneColourPng(int width, int height, const std::uint8_t rgba[4]) {
  auto chunk = [](std::vector<std::uint8_t>& file, const char* type, const std::vector<std::uint8_t>& data) {
    const auto size = static_cast<std::uint32_t>(data.size());
    for (int i = 3; i >= 0; --i) file.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    file.insert(file.end(), body.begin(), body.end());
    const uLong crc = crc32(0, body.data(), static_cast<uInt>(body.size()));
    for (int i = 3; i >= 0; --i) file.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  };
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) raw.insert(raw.end(), rgba, rgba + 4);
  }
  std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
  uLongf packedSize = static_cast<uLongf>(packed.size());
  compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  chunk(file, "IHDR", {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 8),
                       static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h >> 24), static_cast<std::uint8_t>(h >> 16),
                       static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h), 8, 6, 0, 0, 0});
  chunk(file, "IDAT", packed);
  chunk(file, "IEND", {});
  return file;
}

std::string PackFixture(const char* name) {
  char source[MAX_PATH] = {};
  GetEnvironmentVariableA("VISTREL_SOURCE_DIR", source, MAX_PATH);
  return std::string(source) + "\\tests\\data\\packs\\" + name;
}

// PNG wallpapers and theme packs, through the same file reading as every other wallpaper.
// Transparency is drawn over black; a pack shows the picture its theme names.
TEST_F(PreviewFiles, PngWallpapersAndThemePacksAreShown) {
  const std::uint8_t halfRed[4] = {255, 0, 0, 128};
  struct Case {
    const char* name;
    std::string path;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {"PNG, half transparent", Put("halb.png", OneColourPng(640, 480, halfRed)), 0xFF800000},
      {"pack naming its picture", PackFixture("named.themepack"), 0xFF00C000},
      {"pack without a named picture: the first of DesktopBackground (a PNG)", PackFixture("first.deskthemepack"),
       0xFF0000E0},
  };
  for (const Case& c : cases) {
    HBITMAP image = LoadPreviewImage(c.path);
    ASSERT_TRUE(image) << c.name;
    const Pixels picture = Read(image);
    EXPECT_EQ(picture.width, 135) << c.name;
    EXPECT_EQ(picture.At(67, 50), c.colour) << c.name;
    EXPECT_EQ(picture.At(0, 99), c.colour) << c.name;
    DeleteObject(image);
  }
  EXPECT_FALSE(LoadPreviewImage(PackFixture("nopicture.themepack")));
}

TEST_F(PreviewFiles, WallpapersAreReadByContent) {
  // A JPEG whose name ends in .bmp is still shown.
  HBITMAP jpeg = LoadPreviewImage(Put("really-a-jpeg.bmp", OneColourJpeg(1920, 1080, 200, 100, 50)));
  ASSERT_TRUE(jpeg);
  const Pixels picture = Read(jpeg);
  EXPECT_EQ(picture.width, 135);
  EXPECT_EQ(picture.height, 100);
  const std::uint32_t middle = picture.At(67, 50);
  EXPECT_EQ(middle >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>(middle >> 16 & 0xFF), 200, 3);
  EXPECT_NEAR(static_cast<int>(middle >> 8 & 0xFF), 100, 3);
  EXPECT_NEAR(static_cast<int>(middle & 0xFF), 50, 3);
  DeleteObject(jpeg);

  // An icon stays at its own size.
  HBITMAP icon = LoadPreviewImage(Put("icon.dat", OneColourIcon(10, 200, 30)));
  ASSERT_TRUE(icon);
  const Pixels iconPixels = Read(icon);
  EXPECT_EQ(iconPixels.width, 32);
  EXPECT_EQ(iconPixels.height, 32);
  EXPECT_EQ(iconPixels.At(16, 16), 0xFF0AC81Eu);
  DeleteObject(icon);

  std::vector<std::uint8_t> cut = OneColourJpeg(640, 480, 1, 2, 3);
  cut.resize(cut.size() / 2);
  const std::pair<const char*, std::string> unusable[] = {
      {"empty path", ""},
      {"missing file", dir_ + "missing.jpg"},
      {"PNG cut short in its header", Put("a.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13})},
      {"truncated JPEG", Put("cut.jpg", cut)},
      {"empty file", Put("empty.jpg", {})},
      {"a folder", dir_},
  };
  for (const auto& [name, path] : unusable) EXPECT_FALSE(LoadPreviewImage(path)) << name;
}

TEST_F(PreviewFiles, ButtonGetsTheSuccessorBeforeThePreviousIsReleased) {
  std::vector<HBITMAP> handedOver;
  std::vector<bool> previousAliveAtHandOver;
  PreviewImage preview([&](HBITMAP image) {
    previousAliveAtHandOver.push_back(handedOver.empty() || !handedOver.back() || !IsReleased(handedOver.back()));
    handedOver.push_back(image);
  });
  const std::string wallpaper = Put("w.jpg", OneColourJpeg(320, 240, 9, 9, 9));
  preview.Show(wallpaper, false);
  preview.Show("", true);
  preview.Show(dir_ + "missing.jpg", false);
  ASSERT_EQ(handedOver.size(), 3u);
  for (HBITMAP image : handedOver) EXPECT_TRUE(image);
  EXPECT_EQ(preview.Current(), handedOver[2]);
  EXPECT_TRUE(IsReleased(handedOver[0]));
  EXPECT_TRUE(IsReleased(handedOver[1]));
  EXPECT_FALSE(IsReleased(handedOver[2]));
  EXPECT_EQ(Read(handedOver[2]).width, 135);
  for (bool alive : previousAliveAtHandOver) EXPECT_TRUE(alive);

  preview.Release();
  ASSERT_EQ(handedOver.size(), 4u);
  EXPECT_EQ(handedOver[3], nullptr);  // the button shows an empty face
  EXPECT_TRUE(IsReleased(handedOver[2]));
  EXPECT_EQ(preview.Current(), nullptr);
}

TEST_F(PreviewFiles, AtAnotherScaleThePictureIsMadeAgainAtTheButtonsNewSize) {
  std::vector<HBITMAP> handedOver;
  PreviewImage preview([&](HBITMAP image) { handedOver.push_back(image); });
  const std::string wallpaper = Put("w.jpg", OneColourJpeg(640, 480, 200, 100, 50));
  preview.Show(wallpaper, false);
  preview.Resize(135, 100, 96);  // the size it has: nothing to make
  ASSERT_EQ(handedOver.size(), 1u);

  // 150 %: the same wallpaper, decoded to the button's 203 x 150 pixels rather than stretched.
  preview.Resize(203, 150, 144);
  ASSERT_EQ(handedOver.size(), 2u);
  Pixels pixels = Read(handedOver.back());
  EXPECT_EQ(pixels.width, 203);
  EXPECT_EQ(pixels.height, 150);
  const std::uint32_t middle = pixels.At(101, 75);
  EXPECT_NEAR(static_cast<int>(middle >> 16 & 0xFF), 200, 2);
  EXPECT_NEAR(static_cast<int>(middle >> 8 & 0xFF), 100, 2);
  EXPECT_NEAR(static_cast<int>(middle & 0xFF), 50, 2);

  // The fallback too, with its caption at the scaled place.
  preview.Show("", true);
  pixels = Read(handedOver.back());
  EXPECT_EQ(pixels.width, 203);
  EXPECT_EQ(pixels.height, 150);
  const Caption caption = FindCaption(handedOver.back());
  EXPECT_GE(caption.left, 45);
  EXPECT_LE(caption.left, 51);
  EXPECT_GE(caption.top, 68);
  EXPECT_LE(caption.top, 75);
}

// A one-colour 24-bit BMP.
std::vector<std::uint8_t> OneColourBmp(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54 + stride * height;
  std::vector<std::uint8_t> file(size, 0);
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  file[0] = 'B', file[1] = 'M';
  put32(2, size), put32(10, 54), put32(14, 40), put32(18, width), put32(22, height);
  file[26] = 1, file[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &file[54 + stride * y + x * 3];
      p[0] = b, p[1] = g, p[2] = r;
    }
  return file;
}

// A message-only window that hands the worker's news to a PreviewImage, as the main window does.
// A medium that drops out: reads fail from byte `failFrom` on, as on a share that went away
// or a stick pulled out while the file was read.
class DroppingMedium final : public ByteSource {
 public:
  DroppingMedium(std::vector<std::uint8_t> bytes, std::uint64_t failFrom)
      : bytes_(std::move(bytes)), failFrom_(failFrom) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (std::min<std::uint64_t>(offset + into.size(), bytes_.size()) > failFrom_) return std::nullopt;
    return MemorySource(bytes_).ReadAt(offset, into);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t failFrom_;
};

// Whatever the picture, a medium that fails midway gives no picture (the fallback), not a
// fault; the same bytes on a medium that holds give the picture.
TEST_F(PreviewFiles, AReadThatFailsMidwayGivesNoPicture) {
  const std::uint8_t green[4] = {0, 200, 0, 255};
  std::ifstream packFile(PackFixture("named.themepack"), std::ios::binary);
  const std::vector<std::uint8_t> pack((std::istreambuf_iterator<char>(packFile)), std::istreambuf_iterator<char>());
  const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
      {"JPEG", OneColourJpeg(1920, 1080, 200, 100, 50)},
      {"PNG", OneColourPng(640, 480, green)},
      {"BMP", OneColourBmp(640, 480, 1, 2, 3)},
      {"icon", OneColourIcon(10, 200, 30)},
      {"theme pack", pack},
  };
  for (const auto& [name, bytes] : files) {
    ASSERT_GT(bytes.size(), 200u) << name;
    DroppingMedium holding(bytes, bytes.size());
    const PreviewPicture whole = DecodePreviewSource(holding, 135, 100);
    EXPECT_TRUE(whole.pixels || !whole.icon.empty()) << name;
    for (const std::uint64_t failFrom : {std::uint64_t{0}, std::uint64_t{100}, std::uint64_t{bytes.size() / 2}}) {
      DroppingMedium dropping(bytes, failFrom);
      const PreviewPicture picture = DecodePreviewSource(dropping, 135, 100);
      EXPECT_FALSE(picture.pixels) << name << ", failing from " << failFrom;
      EXPECT_TRUE(picture.icon.empty()) << name << ", failing from " << failFrom;
    }
  }
}

// A wallpaper that another program holds open for writing (a sync tool, an editor) is still
// shown, and the preview keeps nobody from writing, renaming or deleting it meanwhile.
TEST_F(PreviewFiles, AFileOthersWriteIsShownAndStaysTheirsToChange) {
  const std::string path = Put("in-sync.jpg", OneColourJpeg(640, 480, 200, 100, 50));
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  HBITMAP image = LoadPreviewImage(path);
  EXPECT_TRUE(image);
  if (image) DeleteObject(image);
  CloseHandle(writer);

  FileByteSource open(path, kMaxWallpaperFileBytes);
  ASSERT_TRUE(open.IsOpen());
  HANDLE other = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(other, INVALID_HANDLE_VALUE) << "writing must stay possible while the preview reads";
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  EXPECT_TRUE(DeleteFileA(path.c_str())) << "deleting must stay possible while the preview reads";
}

// A ".theme" row on the worker: one read of the theme file gives its wallpaper's picture and
// the theme file for the style, even while another program holds the theme open for writing;
// the list's own spelling of the path is read where it names another file, and a path that is
// no ".theme" file is not read at all.
TEST_F(PreviewFiles, AThemeFileGivesItsPictureAndItselfInOneRead) {
  const std::string wallpaper = Put("rot.jpg", OneColourJpeg(640, 480, 220, 20, 20));
  auto text = [](const std::string& picture, const char* style) {
    const std::string t = "[Control Panel\\Desktop]\r\nWallpaper=" + picture + "\r\n[VisualStyles]\r\nPath=C:\\" +
                          style + ".msstyles\r\n";
    return std::vector<std::uint8_t>(t.begin(), t.end());
  };
  const std::string theme = Put("Rot.theme", text(wallpaper, "Rot"));
  const std::string other = Put("Anders.theme", text("", "Anders"));
  HANDLE writer = CreateFileA(theme.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const PreviewPicture picture = DecodeThemePreview(theme, theme, 135, 100);
  CloseHandle(writer);
  ASSERT_TRUE(picture.pixels);
  EXPECT_NEAR(picture.pixels->At(67, 50).red, 220, 3);
  ASSERT_TRUE(picture.themeFile);
  EXPECT_NE(picture.themeFile->find("Rot.msstyles"), std::string::npos);

  const PreviewPicture styled = DecodeThemePreview(theme, other, 135, 100);
  EXPECT_TRUE(styled.pixels);
  ASSERT_TRUE(styled.themeFile);
  EXPECT_NE(styled.themeFile->find("Anders.msstyles"), std::string::npos);

  EXPECT_FALSE(DecodeThemePreview(theme, "", 135, 100).themeFile) << "no style asked for";
  const std::string renamed = Put("Rot.txt", text(wallpaper, "Rot"));
  const PreviewPicture notTheme = DecodeThemePreview(renamed, renamed, 135, 100);
  EXPECT_FALSE(notTheme.pixels);
  EXPECT_FALSE(notTheme.themeFile);
  const PreviewPicture missing = DecodeThemePreview(dir_ + "fehlt.theme", dir_ + "fehlt.theme", 135, 100);
  EXPECT_FALSE(missing.pixels);
  EXPECT_FALSE(missing.themeFile);
}

LRESULT CALLBACK ForwardDecoded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPreviewDecodedMessage) {
    if (auto* preview = reinterpret_cast<PreviewImage*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
      preview->OnDecoded(static_cast<unsigned>(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeListener(PreviewImage& preview) {
  static const ATOM registered = [] {
    WNDCLASSW type{};
    type.lpfnWndProc = ForwardDecoded;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"VistrelPreviewListener";
    return RegisterClassW(&type);
  }();
  if (!registered) return nullptr;
  HWND window = CreateWindowExW(0, L"VistrelPreviewListener", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&preview));
  return window;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Serves messages until `done` holds; false only when it never does (a hang).
template <typename Condition>
bool ServeUntil(Condition done) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    PumpMessages();
    if (done()) return true;
    if (GetTickCount64() - start > 20000) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
}

std::uint32_t Middle(HBITMAP image) {
  const Pixels pixels = Read(image);
  return pixels.bgra.empty() ? 0 : pixels.At(pixels.width / 2, pixels.height / 2) & 0xFFFFFF;
}

bool Near(std::uint32_t colour, std::uint32_t expected) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>(colour >> shift & 0xFF) - static_cast<int>(expected >> shift & 0xFF)) > 3) return false;
  return true;
}

TEST_F(PreviewFiles, OffTheWindowsThreadTheButtonKeepsItsPictureAndGetsOnlyTheSelectedOne) {
  std::vector<HBITMAP> handedOver;
  PreviewImage preview([&](HBITMAP image) { handedOver.push_back(image); });
  HWND listener = MakeListener(preview);
  ASSERT_TRUE(listener);
  ASSERT_TRUE(preview.DecodeOffThread(listener, kPreviewDecodedMessage));
  const std::string red = Put("red.jpg", OneColourJpeg(1920, 1080, 220, 20, 20));
  const std::string blue = Put("blue.bmp", OneColourBmp(640, 480, 20, 20, 220));

  preview.Show("", false);  // no wallpaper: the fallback at once
  ASSERT_EQ(handedOver.size(), 1u);
  // Three changes of selection before the window's thread looks at its messages again: the
  // button keeps the fallback meanwhile and then gets the last one's picture, and only that.
  preview.Show(red, false);
  preview.Show(dir_ + "missing.jpg", false);
  preview.Show(blue, false);
  EXPECT_EQ(handedOver.size(), 1u);
  ASSERT_TRUE(ServeUntil([&] { return handedOver.size() > 1; }));
  ASSERT_EQ(handedOver.size(), 2u);
  EXPECT_TRUE(Near(Middle(handedOver[1]), 0x1414DC)) << std::hex << Middle(handedOver[1]);
  EXPECT_TRUE(IsReleased(handedOver[0]));

  // A picture on its way when the selection moves to a row without one is never shown.
  preview.Show(red, false);
  preview.Show("", true);
  ASSERT_EQ(handedOver.size(), 3u);
  const HBITMAP fallback = handedOver[2];
  preview.Show(blue, false);  // the round trip after which a stray red would have come
  ASSERT_TRUE(ServeUntil([&] { return handedOver.size() > 3; }));
  PumpMessages();
  ASSERT_EQ(handedOver.size(), 4u);
  EXPECT_TRUE(IsReleased(fallback));
  EXPECT_TRUE(Near(Middle(handedOver[3]), 0x1414DC));
  DestroyWindow(listener);
}

// A pack is read only on the worker: its theme file (for the style name) comes with its
// picture, for the pack shown last, and nothing comes for a file that is no pack.
TEST_F(PreviewFiles, APacksThemeFileComesWithItsPictureFromTheWorker) {
  std::vector<HBITMAP> handedOver;
  std::vector<std::optional<std::string>> themes;
  PreviewImage preview([&](HBITMAP image) { handedOver.push_back(image); },
                       [&](const std::optional<std::string>& theme) { themes.push_back(theme); });
  HWND listener = MakeListener(preview);
  ASSERT_TRUE(listener);
  ASSERT_TRUE(preview.DecodeOffThread(listener, kPreviewDecodedMessage));

  preview.Show(PackFixture("first.deskthemepack"), true);
  preview.Show(PackFixture("named.themepack"), true);
  EXPECT_TRUE(themes.empty());  // nothing read on this thread
  ASSERT_TRUE(ServeUntil([&] { return !themes.empty(); }));
  PumpMessages();
  ASSERT_EQ(themes.size(), 1u);
  ASSERT_TRUE(themes[0]);
  EXPECT_NE(themes[0]->find("Aero.msstyles"), std::string::npos) << *themes[0];
  ASSERT_FALSE(handedOver.empty());
  EXPECT_TRUE(Near(Middle(handedOver.back()), 0x00C000)) << std::hex << Middle(handedOver.back());

  preview.Show(dir_ + "missing.themepack", true);
  ASSERT_TRUE(ServeUntil([&] { return themes.size() > 1; }));
  EXPECT_FALSE(themes[1]);

  const std::string blue = Put("blue.bmp", OneColourBmp(64, 48, 20, 20, 220));
  const std::size_t shown = handedOver.size();
  preview.Show(blue, false);
  preview.Show("", true);  // a row that is no theme
  preview.Show(blue, false);
  ASSERT_TRUE(ServeUntil([&] { return handedOver.size() > shown + 1; }));
  PumpMessages();
  EXPECT_EQ(themes.size(), 2u);
  DestroyWindow(listener);
}

// Live GDI objects of this process. Wine answers GetGuiResources with 0; its GDI functions
// accept a handle without its generation number (the high word 0), so there each slot of the
// handle table can be asked instead.
DWORD GdiObjectCount() {
  if (const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return count;
  DWORD count = 0;
  for (ULONG_PTR slot = 0x20; slot < 0x10000; ++slot)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(slot))) ++count;
  return count;
}

// Open handles of this process, from the system's handle list (Wine answers
// GetProcessHandleCount with 0).
DWORD HandleCount() {
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count) return count;
  struct Entry {
    ULONG process;
    UCHAR type, flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
  };
  using Query = LONG(WINAPI*)(int, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  std::vector<std::uint8_t> buffer(1 << 20);
  ULONG needed = 0;
  while (query && query(16 /* SystemHandleInformation */, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) ==
                      static_cast<LONG>(0xC0000004) /* STATUS_INFO_LENGTH_MISMATCH */)
    buffer.resize(buffer.size() * 2);
  const ULONG entries = *reinterpret_cast<const ULONG*>(buffer.data());
  const auto* entry = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
  for (ULONG i = 0; i < entries; ++i)
    if (entry[i].process == GetCurrentProcessId()) ++count;
  return count;
}

TEST_F(PreviewFiles, AThousandSelectionChangesLeakNoHandlesNoGdiObjectsAndEndOnTheLastRow) {
  struct Row {
    std::string path;
    std::uint32_t middle;  // 0xRRGGBB; unused for the fallbacks
  };
  const Row rows[] = {
      {"", 0},
      {dir_ + "missing.jpg", 0},
      {Put("icon.ico", OneColourIcon(20, 220, 20)), 0x14DC14},
      {Put("blue.bmp", OneColourBmp(800, 600, 20, 20, 220)), 0x1414DC},
      {Put("red.jpg", OneColourJpeg(1920, 1080, 220, 20, 20)), 0xDC1414},  // the last one selected
  };
  std::vector<HBITMAP> handedOver;
  PreviewImage preview([&](HBITMAP image) { handedOver.push_back(image); });
  HWND listener = MakeListener(preview);
  ASSERT_TRUE(listener);
  ASSERT_TRUE(preview.DecodeOffThread(listener, kPreviewDecodedMessage));
  // Each kind once, so that what the system loads for good on first use is there before counting.
  for (const Row& row : rows) {
    const std::size_t before = handedOver.size();
    preview.Show(row.path, false);
    ASSERT_TRUE(ServeUntil([&] { return handedOver.size() > before; }));
  }
  const DWORD gdiBefore = GdiObjectCount();
  const DWORD handlesBefore = HandleCount();
  ASSERT_GT(gdiBefore, 0u);
  ASSERT_GT(handlesBefore, 0u);

  handedOver.clear();
  for (int change = 0; change < 1000; ++change) {
    preview.Show(rows[change % 5].path, false);
    if (change % 7 == 0) PumpMessages();  // now and then a picture arrives in between
  }
  const Row& last = rows[999 % 5];
  ASSERT_TRUE(ServeUntil([&] { return preview.Current() && Near(Middle(preview.Current()), last.middle); }));
  PumpMessages();
  EXPECT_TRUE(Near(Middle(preview.Current()), last.middle));
  for (HBITMAP image : handedOver)
    if (image != preview.Current()) {
      EXPECT_TRUE(IsReleased(image));
    }

  const DWORD gdiAfter = GdiObjectCount();
  const DWORD handlesAfter = HandleCount();
  EXPECT_EQ(gdiAfter, gdiBefore);
  EXPECT_EQ(handlesAfter, handlesBefore);
  std::printf("[ preview  ] 1000 changes: %u pictures shown; GDI objects %u -> %u, handles %u -> %u\n",
              static_cast<unsigned>(handedOver.size()), static_cast<unsigned>(gdiBefore), static_cast<unsigned>(gdiAfter),
              static_cast<unsigned>(handlesBefore), static_cast<unsigned>(handlesAfter));
  DestroyWindow(listener);
}

}  // namespace
}  // namespace vistrel
