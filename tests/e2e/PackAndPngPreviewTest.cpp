// Theme packs and PNG wallpapers in the real Vistrel.exe: the status bar names the style of the
// theme inside a pack, the preview button shows the pack's picture in colour (disabled: no
// dialog opens for a pack) and a PNG theme's picture; the wallpaper dialog lists PNG files from
// Windows 7 on and shows a PNG theme wallpaper's type in its standard row.
#include "e2e/support/Gui.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "doubles/pixels/PixelProbe.h"

namespace vistrel::e2e {
namespace {

constexpr int kIdBase = 100;
enum : int { kFrame = 8, kList = 9, kPreview = 10 };
enum : int { kPanel = 201, kFolderList, kFileList };

// A PNG of 270 x 200 pixels, all (200, 40, 90), half of them transparent in a chequer pattern:
// drawn over black, each preview pixel (2 x 2 of them) is half that colour. RGBA, 8 bits, zlib
// stored blocks (no compression), so that the test needs no encoder.
std::string ChequeredPng() {
  auto crcOf = [](const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
      crc ^= b;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFF;
  };
  auto big = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return big(static_cast<std::uint32_t>(data.size())) + type + data + big(crcOf(type + data));
  };
  std::string raw;
  for (int y = 0; y < 200; ++y) {
    raw += '\0';
    for (int x = 0; x < 270; ++x) raw += std::string{'\xC8', '\x28', '\x5A', (x + y) % 2 ? '\xFF' : '\0'};
  }
  std::uint32_t a = 1, b = 0;  // Adler-32
  for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  std::string zlib = {'\x78', '\x01'};
  for (std::size_t at = 0; at < raw.size(); at += 65535) {
    const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(raw.size() - at, 65535));
    const auto inverse = static_cast<std::uint16_t>(~length);
    zlib += std::string{at + length == raw.size() ? '\x01' : '\x00', static_cast<char>(length),
                        static_cast<char>(length >> 8), static_cast<char>(inverse), static_cast<char>(inverse >> 8)};
    zlib += raw.substr(at, length);
  }
  zlib += big(b << 16 | a);
  return std::string("\x89PNG\r\n\x1A\n", 8) +
         chunk("IHDR", big(270) + big(200) + std::string{8, 6, 0, 0, 0}) + chunk("IDAT", zlib) + chunk("IEND", "");
}

// The pixels a window of another process draws, through the pixel probe hooked into its
// thread; nothing when the probe cannot be hooked or does not answer.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> bgra;
  std::uint32_t At(int x, int y) const { return bgra[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; }
};

std::optional<Picture> WindowPixels(HWND window) {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(pixels::Shared),
                                      pixels::kSharedMemory);
  if (!mapping) return std::nullopt;
  auto* shared = static_cast<pixels::Shared*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(pixels::Shared)));
  std::optional<Picture> picture;
  HMODULE probe = LoadLibraryA((TestBinDir() + "PixelProbe.dll").c_str());
  auto* hookProc = probe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(probe, pixels::kHookFunction)))
                         : nullptr;
  HHOOK hook = hookProc ? SetWindowsHookExA(WH_CALLWNDPROC, hookProc, probe, GetWindowThreadProcessId(window, nullptr))
                        : nullptr;
  if (shared && hook) {
    shared->width = 0;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, RegisterWindowMessageA(pixels::kProbeMessage), 0, 0, SMTO_NORMAL, 10000, &ignored);
    if (shared->width > 0) {
      picture.emplace();
      picture->width = shared->width;
      picture->height = shared->height;
      picture->bgra.assign(shared->bgra, shared->bgra + static_cast<std::size_t>(shared->width) * shared->height);
    }
  }
  if (hook) UnhookWindowsHookEx(hook);
  if (probe) FreeLibrary(probe);
  if (shared) UnmapViewOfFile(shared);
  CloseHandle(mapping);
  return picture;
}

// The settings program on a theme pack (row 0) and a ".theme" file whose wallpaper is a PNG
// (row 1), on the given Windows version.
class PackAndPngRun {
 public:
  explicit PackAndPngRun(const std::string& windowsVersion)
      : box_("packs-png"), version_("Vistrel.exe", windowsVersion) {
    for (const char* folder : {"Bilder", "Themen", "AppData", "AppData\\Vistrel"})
      CreateDirectoryA(box_.Path(folder).c_str(), nullptr);
    WriteFile(box_.Path("Bilder\\Wald.png"), ChequeredPng());
    for (const char* name : {"a.png", "B.PNG", "c.jpg", "d.gif"}) WriteFile(box_.Path("Bilder\\") + name, "x");
    pack_ = box_.Path("Themen\\Gruen.themepack");
    CopyFileA((SourceDir() + "tests\\data\\packs\\named.themepack").c_str(), pack_.c_str(), FALSE);
    const std::string greek = box_.Path("Themen\\Griechisch.themepack");
    CopyFileA((SourceDir() + "tests\\data\\packs\\unicode.themepack").c_str(), greek.c_str(), FALSE);
    const std::string theme = box_.Path("Themen\\Wald.theme");
    WriteFile(theme, "[Control Panel\\Desktop]\r\nWallpaper=" + box_.Path("Bilder\\Wald.png") +
                         "\r\n[VisualStyles]\r\nPath=C:\\Styles\\Waldig.msstyles\r\n");
    WriteFile(box_.Path("AppData\\Vistrel\\Vistrel.ini"),
              "[LastChange]\r\nCurrentThemeNumber=0\r\n[Themes]\r\nEntry0=" + pack_ + "\r\nEntry1=" + theme + "\r\nEntry2=" + greek + "\r\n");
    const std::string exe = box_.CopyProgram("Vistrel.exe");
    process_.emplace(exe, std::map<std::string, std::string>{{"APPDATA", box_.Path("AppData")}});
    main_ = WaitForTitledWindow(process_->Id(), "Vistrel v1.6", 20s);
  }

  Sandbox& Box() { return box_; }
  Process& Program() { return *process_; }
  HWND Main() const { return main_; }
  HWND Control(int number) const {
    return number == kList ? GetDlgItem(GetDlgItem(main_, kIdBase + kFrame), kIdBase + kList)
                           : GetDlgItem(main_, kIdBase + number);
  }
  std::string Style() const { return StatusBarField(GetDlgItem(main_, kIdBase), 1).text; }
  void Select(int row) { ListViewSelect(Control(kList), {row}); }

 private:
  Sandbox box_;
  ScopedWindowsVersion version_;
  std::optional<Process> process_;
  HWND main_ = nullptr;
  std::string pack_;
};

bool Near(std::uint32_t colour, std::uint32_t wanted, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>(colour >> shift & 0xFF) - static_cast<int>(wanted >> shift & 0xFF)) > tolerance)
      return false;
  }
  return true;
}

TEST(PackAndPngPreview, StatusAndPictureOfAPackAndOfAPngTheme) {
  PackAndPngRun run("win10");
  ASSERT_NE(run.Main(), nullptr);
  HWND preview = run.Control(kPreview);

  // The style name comes before the worker's picture: the button's pixels are looked at until
  // they show it (or a bound that only catches a picture that never comes).
  std::optional<Picture> face;
  auto centre = [&] { return face ? face->At(face->width / 2, face->height / 2) : 0xFFFFFFFFu; };
  auto untilCentre = [&](const std::function<bool(std::uint32_t)>& shows) {
    return WaitUntil([&] {
      face = WindowPixels(preview);
      return face && shows(centre());
    }, 30s);
  };

  // The pack: its theme's style, its named picture (green) in full colour on a disabled button.
  EXPECT_TRUE(WaitUntil([&] { return run.Style() == "Aero"; }, 10s)) << run.Style();
  EXPECT_FALSE(IsWindowEnabled(preview));
  EXPECT_TRUE(untilCentre([](std::uint32_t c) { return c == 0x00C000u; }))
      << (face ? "" : "the pixel probe did not answer; ") << std::hex << centre();

  // The PNG theme: half of its pixels transparent, drawn over black.
  run.Select(1);
  EXPECT_TRUE(WaitUntil([&] { return run.Style() == "Waldig"; }, 10s)) << run.Style();
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(preview) != FALSE; }, 10s));
  EXPECT_TRUE(untilCentre([](std::uint32_t c) { return Near(c, 0x64142D, 1); }))
      << (face ? "" : "the pixel probe did not answer; ") << std::hex << centre();

  // A pack whose theme (UTF-16) names its picture in Greek: that picture (blue), not the one
  // before it.
  run.Select(2);
  EXPECT_TRUE(WaitUntil([&] { return run.Style() == "Griechisch"; }, 10s)) << run.Style();
  EXPECT_TRUE(untilCentre([](std::uint32_t c) { return c == 0x0000E0u; })) << std::hex << centre();

  PostMessageA(run.Main(), WM_CLOSE, 0, 0);
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

// From Windows 7 on the dialog lists PNG files (any case); below, the list stays as it was.
// The standard row shows the PNG theme wallpaper with its type on both.
TEST(PackAndPngPreview, WallpaperDialogListsPngFilesFromWindows7On) {
  for (const auto& [version, png] : {std::pair<const char*, bool>{"win10", true}, {"vista", false}}) {
    SCOPED_TRACE(version);
    PackAndPngRun run(version);
    ASSERT_NE(run.Main(), nullptr);
    run.Select(1);
    HWND preview = run.Control(kPreview);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(preview) != FALSE; }, 10s));
    PostClick(preview);
    HWND dialog = WaitForListedWallpaperDialog(run.Program().Id(), 10s);
    ASSERT_NE(dialog, nullptr);
    HWND files = GetDlgItem(GetDlgItem(dialog, kPanel), kFileList);
    std::vector<std::string> names = {"Wald  (Standard)"}, types = {"PNG"};
    for (const std::string& file : run.Box().List("Bilder")) {
      const std::string type = file.substr(file.rfind('.') + 1);
      const bool listed = type == "jpg" || (png && (type == "png" || type == "PNG"));
      if (!listed || file == "Wald.png") continue;
      names.push_back(file.substr(0, file.rfind('.')));
      types.push_back(type == "jpg" ? "JPG" : "PNG");
    }
    EXPECT_EQ(ListViewColumnTexts(files, 0), names);
    EXPECT_EQ(ListViewColumnTexts(files, 1), types);
    run.Program().Kill();
  }
}

}  // namespace
}  // namespace vistrel::e2e
