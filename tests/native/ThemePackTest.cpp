#include "image/ThemePack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "FakeFileStorage.h"
#include "ImageFixtures.h"
#include "PackFixtures.h"
#include "image/Cabinet.h"
#include "image/PreviewPixels.h"
#include "image/PreviewSize.h"
#include "image/ThemePackText.h"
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
      {"unicode.themepack", Rgb{0, 0, 0xE0}, "Griechisch"},  // named in Greek, UTF-16 theme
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


using fixtures::MakeCabinet;

// The tests' sources are UTF-8, their plain literals Windows-1252 as the programs' are.
std::string U8(std::u8string_view text) { return std::string(text.begin(), text.end()); }
using fixtures::OneColourBmp;
using fixtures::PackFile;

constexpr Rgb kRed{0xD0, 0, 0}, kGreen{0, 0xC0, 0}, kBlue{0, 0, 0xE0}, kGrey{0x80, 0x80, 0x80};

std::optional<Rgb> PreviewColour(const ByteVector& pack) {
  const PackPreview preview = ReadPackPreview(pack, kPreviewWidth, kPreviewHeight);
  if (!preview.picture) return std::nullopt;
  return preview.picture->At(67, 50);
}

// Which picture a pack shows: the theme's wallpaper by its path under the pack's root, then by
// its file name, then the first picture anywhere under DesktopBackground\, names compared in
// Unicode without regard to case. Each pack is made both uncompressed and MSZIP-compressed.
TEST(ThemePack, ThePictureTheThemeNamesByPathThenNameThenTheFirstPicture) {
  const std::vector<PackFile> twoOfOneName = {
      {"DesktopBackground\\A\\Bild.bmp", OneColourBmp(kRed)},
      {"DesktopBackground\\B\\Bild.bmp", OneColourBmp(kGreen)},
  };
  struct Case {
    const char* what;
    std::string wallpaper;  // UTF-8; empty: no Wallpaper line
    bool utf16 = false;
    std::vector<PackFile> pictures;
    std::optional<Rgb> shown;
  };
  const Case cases[] = {
      {"%ThemeDir% path", "%ThemeDir%DesktopBackground\\B\\bild.BMP", false, twoOfOneName, kGreen},
      {"%ThemeDir% path, UTF-16", "%THEMEDIR%\\DesktopBackground\\b\\Bild.bmp", true, twoOfOneName, kGreen},
      {"relative path", "DesktopBackground/B/Bild.bmp", false, twoOfOneName, kGreen},
      {"installed pack's folder",
       "C:\\Users\\Anna\\AppData\\Local\\Microsoft\\Windows\\Themes\\Sommer\\DesktopBackground\\B\\Bild.bmp", true,
       twoOfOneName, kGreen},
      {"installed, through %LOCALAPPDATA%", "%LOCALAPPDATA%\\microsoft\\windows\\THEMES\\x\\desktopbackground\\b\\bild.bmp",
       false, twoOfOneName, kGreen},
      {"path not in the pack: by name", "%ThemeDir%DesktopBackground\\C\\Bild.bmp", false, twoOfOneName, kRed},
      {"outside the pack: by name", "D:\\Bilder\\B\\Bild.bmp", false, twoOfOneName, kRed},
      {"Greek, UTF-16 theme", U8(u8"%ThemeDir%DesktopBackground\\ωMEGA.bmp"), true,
       {{"DesktopBackground\\Alpha.bmp", OneColourBmp(kRed)}, {U8(u8"DesktopBackground\\Ωmega.bmp"), OneColourBmp(kGreen)}},
       kGreen},
      {"Greek, UTF-8 theme, final sigma", U8(u8"%ThemeDir%DesktopBackground\\ΟΔΥΣΣΕΥΣ.bmp"), false,
       {{"DesktopBackground\\Alpha.bmp", OneColourBmp(kRed)}, {U8(u8"DesktopBackground\\Οδυσσευς.bmp"), OneColourBmp(kBlue)}},
       kBlue},
      {"Cyrillic, by name in another case", U8(u8"C:\\Фото\\МОСКВА.BMP"), true,
       {{U8(u8"DesktopBackground\\Киев.bmp"), OneColourBmp(kRed)}, {U8(u8"DesktopBackground\\Москва.bmp"), OneColourBmp(kBlue)}},
       kBlue},
      {"Cyrillic, the only picture", "",
       false, {{"DesktopBackground\\desktop.ini", {'[', ']'}}, {U8(u8"DesktopBackground\\Москва.bmp"), OneColourBmp(kBlue)}},
       kBlue},
      {"Windows-1252 name without the UTF-8 flag", U8(u8"%ThemeDir%DesktopBackground\\GRÜN.bmp"), true,
       {{"DesktopBackground\\Rot.bmp", OneColourBmp(kRed)}, {"DesktopBackground\\Gr\xFCn.bmp", OneColourBmp(kGreen), false}},
       kGreen},
      {"pictures only in subfolders", "",
       false,
       {{"DesktopBackground\\desktop.ini", {'[', ']'}},
        {"Sommer.txt", OneColourBmp(kRed)},
        {"DesktopBackground\\Sommer\\Strand.bmp", OneColourBmp(kGreen)},
        {"DesktopBackground\\Winter\\Schnee.bmp", OneColourBmp(kBlue)}},
       kGreen},
      {"named picture missing: first picture", "%ThemeDir%DesktopBackground\\Fehlt.bmp", false,
       {{"DesktopBackground\\Klang.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"DesktopBackground\\Grau.bmp", OneColourBmp(kGrey)}},
       kGrey},
      {"no picture at all", "", false, {{"DesktopBackground\\Klang.wav", {'R', 'I', 'F', 'F'}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<PackFile> files = {{"Probe.theme", fixtures::ThemeFile(c.wallpaper, c.utf16)}};
    files.insert(files.end(), c.pictures.begin(), c.pictures.end());
    for (const bool mszip : {false, true}) {
      const ByteVector pack = MakeCabinet(files, mszip);
      EXPECT_EQ(PreviewColour(pack), c.shown) << c.what << (mszip ? ", MSZIP" : ", uncompressed");
    }
  }
}

TEST(ThemePack, NamesInUnicode) {
  // Outside the macros: they quote their arguments in plain (Windows-1252) literals.
  const std::string grun = U8(u8"Grün €.bmp"), moskva = U8(u8"Москва.bmp");
  const std::string upper = U8(u8"ÀÉÎ/ΆΈΩ/ЁЖЯ/ŁŽ/Ÿ"), lower = U8(u8"àéî\\άέω\\ёжя\\łž\\ÿ"), sharpS = U8(u8"ß");
  const std::string withMark = U8(u8"\xEF\xBB\xBFWallpaper=Ω"), omega = U8(u8"Wallpaper=Ω");
  const std::string beyondThePlane = U8(u8"Ω\xF0\x9F\x98\x80"), grun2 = U8(u8"Grün");
  EXPECT_EQ(CabinetNameAsUtf8("Gr\xFCn \x80.bmp", false), grun);
  EXPECT_EQ(CabinetNameAsUtf8(moskva, true), moskva);
  EXPECT_EQ(CabinetNameAsUtf8("a\xFF" "b", true), "a\xEF\xBF\xBD" "b");  // a malformed byte
  EXPECT_EQ(FoldedPath(upper), FoldedPath(lower));
  EXPECT_NE(FoldedPath(sharpS), FoldedPath("ss"));
  EXPECT_EQ(ThemeTextAsUtf8(withMark), omega);
  EXPECT_EQ(ThemeTextAsUtf8(std::string("\xFE\xFF\x03\xA9\xD8\x3D\xDE\x00", 8)), beyondThePlane);  // UTF-16 BE
  EXPECT_EQ(ThemeTextAsUtf8("Gr\xFCn"), grun2);  // no UTF-8: Windows-1252
  struct Root {
    std::u32string path;
    std::optional<std::u32string> underRoot;
  };
  const Root roots[] = {
      {U"%themedir%desktopbackground\\a.jpg", U"desktopbackground\\a.jpg"},
      {U"%themedir%\\.\\a.jpg", U"a.jpg"},
      {U"c:\\users\\x\\appdata\\local\\microsoft\\windows\\themes\\t\\a.jpg", U"a.jpg"},
      {U"c:\\users\\x\\appdata\\local\\microsoft\\windows\\themes\\a.jpg", std::nullopt},
      {U"desktopbackground\\a.jpg", U"desktopbackground\\a.jpg"},
      {U"c:\\windows\\web\\a.jpg", std::nullopt},
      {U"\\\\server\\share\\a.jpg", std::nullopt},
      {U"%windir%\\web\\a.jpg", std::nullopt},
      {U"%themedir%", std::nullopt},
  };
  for (const Root& root : roots) {
    EXPECT_EQ(PathUnderPackRoot(root.path), root.underRoot) << std::string(root.path.begin(), root.path.end());
  }
}

// A source that counts what is read from it, as a file on a slow share would be read.
class CountingFileSource final : public ByteSource {
 public:
  explicit CountingFileSource(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (file_) {
      std::fseek(file_, 0, SEEK_END);
      size_ = static_cast<std::uint64_t>(ftello(file_));
    }
  }
  ~CountingFileSource() override {
    if (file_) std::fclose(file_);
  }
  std::uint64_t Size() const override { return size_; }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (!file_ || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return std::nullopt;
    const std::size_t count = std::fread(into.data(), 1, into.size(), file_);
    read += count;
    return count;
  }
  std::uint64_t read = 0;

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
};

// A pack larger than the cap, its pictures stored uncompressed, its theme file and the picture
// it names last: both are read where they lie, and what comes before is never read.
TEST(ThemePack, ALargeUncompressedPackIsReadWhereItsEntriesLie) {
  const std::string path = ::testing::TempDir() + "vistrel-large.themepack";
  constexpr std::uint32_t kPhoto = 30u * 1024 * 1024;
  const ByteVector picture = OneColourBmp(kGreen);
  const ByteVector theme = fixtures::ThemeFile("%ThemeDir%DesktopBackground\\Zuletzt.bmp", true);
  std::vector<fixtures::StreamedFile> files;
  files.reserve(11);
  for (int i = 0; i < 10; ++i) {
    // Photos as far as the preview can tell: the search must not stop at them.
    files.push_back({"DesktopBackground\\Foto" + std::to_string(i) + ".jpg", kPhoto,
                     [](std::uint64_t at, std::span<std::uint8_t> into) {
                       for (std::size_t k = 0; k < into.size(); ++k) into[k] = static_cast<std::uint8_t>((at + k) * 7);
                     }});
  }
  auto copyOf = [](const ByteVector& bytes) {
    return [&bytes](std::uint64_t at, std::span<std::uint8_t> into) {
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), into.size(), into.begin());
    };
  };
  files.push_back({"DesktopBackground\\Zuletzt.bmp", static_cast<std::uint32_t>(picture.size()), copyOf(picture)});
  files.push_back({"Sommer.theme", static_cast<std::uint32_t>(theme.size()), copyOf(theme)});
  {
    std::ofstream out(path, std::ios::binary);
    fixtures::WriteStoredCabinet(out, files);
    ASSERT_TRUE(out.good());
  }
  struct Removal {
    std::string path;
    ~Removal() { std::filesystem::remove(path); }
  } removal{path};
  CountingFileSource source(path);
  ASSERT_GT(source.Size(), 300u * 1000 * 1000);
  const PackPreview preview = ReadPackPreview(source, kPreviewWidth, kPreviewHeight);
  ASSERT_TRUE(preview.picture);
  EXPECT_EQ(preview.picture->At(0, 0), kGreen);
  EXPECT_EQ(VisualStyleNameOfPackTheme(preview.themeFile, [](const std::string& t) { return t; }), "Aero");
  // The header and file table, one block header per 32 KiB passed, the two entries.
  EXPECT_LT(source.read, 200u * 1024) << "bytes read of " << source.Size();
}

// Counts the bytes read through it.
struct CountingSource final : ByteSource {
  ByteSource& inner;
  std::uint64_t read = 0;
  explicit CountingSource(ByteSource& source) : inner(source) {}
  std::uint64_t Size() const override { return inner.Size(); }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    const std::optional<std::size_t> count = inner.ReadAt(offset, into);
    read += count.value_or(0);
    return count;
  }
};

// A JPEG in a pack is decoded as its folder is decompressed, never copied out whole first: the
// same picture as the file alone, and the pack read once although the decoders look at the
// JPEG's start more than once (a compressed folder cannot go back without starting over).
TEST(ThemePack, AJpegIsDecodedAsItsFolderIsDecompressed) {
  fixtures::JpegOptions options;
  options.quality = 95;
  const ByteVector first = fixtures::EncodeJpeg(fixtures::MakePhotoLike(1600, 1200, 3), options);
  const ByteVector named = fixtures::EncodeJpeg(fixtures::MakePhotoLike(1600, 1200, 4), options);
  // The decoders' first look at a JPEG is a chunk of 256 KiB; libjpeg's reads then start over.
  ASSERT_GT(named.size(), 256u * 1024);
  const std::optional<RgbImage> expected = MakePreviewPixels(named);
  ASSERT_TRUE(expected);
  const std::vector<PackFile> files = {{"Probe.theme", fixtures::ThemeFile("%ThemeDir%DesktopBackground\\Zwei.jpg")},
                                       {"DesktopBackground\\Eins.jpg", first},
                                       {"DesktopBackground\\Zwei.jpg", named}};
  for (const bool mszip : {false, true}) {
    const ByteVector pack = MakeCabinet(files, mszip);
    MemorySource memory(pack);
    CountingSource source(memory);
    const PackPreview preview = ReadPackPreview(source, kPreviewWidth, kPreviewHeight);
    ASSERT_TRUE(preview.picture) << mszip;
    EXPECT_EQ(preview.picture->pixels, expected->pixels) << mszip;
    // The file table is read more than once (by libmspack and by us); no picture is.
    EXPECT_LT(source.read, pack.size() + 64 * 1024) << mszip;
  }
}

// The fallback search looks at each entry's start: entries that are no picture are never read
// whole, and never spend the cap.
TEST(ThemePack, TheSearchForAPictureLooksAtEachEntrysStartOnly) {
  const ByteVector noPicture(8u * 1024 * 1024, 0x5A);
  const std::vector<PackFile> files = {{"Probe.theme", fixtures::ThemeFile("")},
                                       {"DesktopBackground\\Daten1.bin", noPicture},
                                       {"DesktopBackground\\Daten2.bin", noPicture},
                                       {"DesktopBackground\\Bild.bmp", OneColourBmp(kBlue)}};
  const ByteVector pack = MakeCabinet(files);
  MemorySource memory(pack);
  CountingSource source(memory);
  const PackPreview preview = ReadPackPreview(source, kPreviewWidth, kPreviewHeight);
  ASSERT_TRUE(preview.picture);
  EXPECT_EQ(preview.picture->At(0, 0), kBlue);
  EXPECT_LT(source.read, 64u * 1024);
  // Through the cabinet: the start of each entry, then the picture.
  std::unique_ptr<Cabinet> cabinet = Cabinet::Open(memory);
  ASSERT_TRUE(cabinet);
  ByteVector start;
  ASSERT_TRUE(cabinet->ReadPart(1, 0, 64, start));
  ASSERT_TRUE(cabinet->ReadPart(2, 0, 64, start));
  EXPECT_EQ(cabinet->Spent(), 128u);
}

// In a compressed folder a read goes on from where the last one ended; only going back starts
// the folder again. The cap counts what was decompressed.
TEST(ThemePack, ACompressedFolderIsDecompressedOnceInOrder) {
  ByteVector big(3u * 32768 + 100);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31 / 7);
  const std::vector<PackFile> files = {{"a.bin", big}, {"b.bin", big}, {"c.bin", big}};
  const ByteVector pack = MakeCabinet(files, true);
  MemorySource source(pack);
  std::unique_ptr<Cabinet> cabinet = Cabinet::Open(source);
  ASSERT_TRUE(cabinet);
  const std::uint64_t size = big.size();
  constexpr std::uint64_t kBlock = 32768;  // MSZIP inflates whole blocks
  ByteVector start;
  ASSERT_TRUE(cabinet->ReadPart(0, 0, 10, start));
  EXPECT_EQ(cabinet->Spent(), kBlock);
  const std::optional<ByteVector> c = cabinet->Extract(2);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, big);
  EXPECT_EQ(cabinet->Spent(), 3 * size);
  const std::optional<ByteVector> b = cabinet->Extract(1);  // back: from the folder's start
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, big);
  EXPECT_EQ(cabinet->Spent(), 3 * size + (2 * size + kBlock - 1) / kBlock * kBlock);
  ByteVector rest;
  ASSERT_TRUE(cabinet->ReadPart(2, 5, size, rest));  // on again, without starting over
  EXPECT_EQ(rest, ByteVector(big.begin() + 5, big.end()));
  EXPECT_EQ(cabinet->Spent(), 6 * size);
}

// A pack of 65,535 entries whose one picture comes last: a stop request is heard during the
// reading of the file table, the listing of its entries and the search alike, and once heard it
// is not asked again. The theme names no picture (every entry's start is looked at) or names
// the last one by its file name in another folder (every name is compared).
TEST(ThemePack, AStopIsHeardInAPackOfManyEntries) {
  const Rgb colour{0x30, 0x60, 0x90};
  struct Case {
    const char* what;
    std::string wallpaper;
  };
  const Case cases[] = {
      {"no wallpaper", ""},
      {"the last entry by its file name", "%ThemeDir%Anders\\Letztes.bmp"},
  };
  for (const Case& c : cases) {
    std::vector<PackFile> files = {{"Probe.theme", fixtures::ThemeFile(c.wallpaper)}};
    for (int i = 0; files.size() < 65534; ++i) files.push_back({"DesktopBackground\\" + std::to_string(i) + ".txt", {'x'}});
    files.push_back({"DesktopBackground\\Unten\\Letztes.bmp", fixtures::OneColourBmp(colour)});
    for (const bool mszip : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (mszip ? ", MSZIP" : ", uncompressed"));
      const ByteVector pack = MakeCabinet(files, mszip);
      std::uint64_t questions = 0;
      const PackPreview all = ReadPackPreview(pack, kPreviewWidth, kPreviewHeight, [&] {
        ++questions;
        return false;
      });
      ASSERT_TRUE(all.themeFile);
      ASSERT_TRUE(all.picture);
      EXPECT_EQ(all.picture->At(0, 0), colour);
      // At least one question for each entry read from the file table.
      EXPECT_GT(questions, 65535u);
      for (const std::uint64_t stopAt : {std::uint64_t{2}, questions / 2, questions - 1}) {
        std::uint64_t asked = 0;
        const PackPreview stopped =
            ReadPackPreview(pack, kPreviewWidth, kPreviewHeight, [&] { return ++asked == stopAt; });
        EXPECT_FALSE(stopped.picture) << "stop at " << stopAt << " of " << questions;
        EXPECT_EQ(asked, stopAt) << "asked again after the stop";
      }
    }
  }
}

// libmspack's own test cabinets: folders of each method (MSZIP, LZX, Quantum), several
// folders, and reserved space in the header, the folders and every data block.
TEST(ThemePack, EveryCompressionMethodAndReservedSpace) {
  struct Case {
    const char* cabinet;
    std::vector<std::pair<const char*, const char*>> entries;
  };
  const std::string rule(65, '-');
  const std::string lzx = rule + "\n" + "If you can read this, the LZX decompressor is working!\n" + rule + "\n";
  const Case cases[] = {
      {"mszip_lzx_qtm.cab",
       {{"mszip.txt", "If you can read this, the MSZIP decompressor is working!\n"},
        {"lzx.txt", lzx.c_str()},
        {"qtm.txt", "If you can read this, the Quantum decompressor is working!\n"}}},
      {"normal_2files_2folders.cab",
       {{"mszip1.txt", "This is compressed with MS-ZIP\n"},
        {"mszip2.txt", "This also is compressed with MS-ZIP\n"},
        {"lzx1.txt", "This is LZX compressed\n"},
        {"lzx2.txt", "This is also LZX compressed\n"}}},
      {"reserve_HFD.cab", {{"test1.txt", "TEST\n"}, {"test2.txt", "test\n"}}},
  };
  for (const Case& c : cases) {
    const ByteVector bytes = ReadPack(std::string("libmspack/") + c.cabinet);
    ASSERT_FALSE(bytes.empty()) << c.cabinet;
    MemorySource source(bytes);
    std::unique_ptr<Cabinet> cabinet = Cabinet::Open(source);
    ASSERT_TRUE(cabinet) << c.cabinet;
    ASSERT_EQ(cabinet->Entries().size(), c.entries.size()) << c.cabinet;
    // Backwards too, so that every folder is started again.
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t k = 0; k < c.entries.size(); ++k) {
        const std::size_t i = pass == 0 ? k : c.entries.size() - 1 - k;
        EXPECT_EQ(cabinet->Entries()[i].name, c.entries[i].first) << c.cabinet;
        const std::optional<ByteVector> entry = cabinet->Extract(i);
        ASSERT_TRUE(entry) << c.cabinet << " " << c.entries[i].first;
        EXPECT_EQ(AsText(*entry), c.entries[i].second) << c.cabinet << " " << c.entries[i].first;
      }
    }
  }
}

}  // namespace
}  // namespace vistrel
