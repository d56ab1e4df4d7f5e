#include "image/ThemePack.h"

#include <new>

#include "common/AnsiText.h"
#include "common/IniDocument.h"
#include "common/PathRules.h"
#include "common/ThemeFile.h"
#include "image/Cabinet.h"
#include "image/PreviewPixels.h"

namespace vistrel {
namespace {

constexpr std::string_view kPictureFolder = "desktopbackground\\";

std::optional<std::size_t> FindThemeEntry(const Cabinet& cabinet) {
  const std::vector<Cabinet::Entry>& entries = cabinet.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (KindOfThemeFile(entries[i].name) == ThemeFileKind::Theme) return i;
  }
  return std::nullopt;
}

std::optional<std::string> ThemeFileBytes(Cabinet& cabinet) {
  const std::optional<std::size_t> entry = FindThemeEntry(cabinet);
  if (!entry) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes;
  if (cabinet.Entries()[*entry].length <= kLargestThemeFile) bytes = cabinet.Extract(*entry);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// The file name of the theme's wallpaper, lower-cased; empty when it names none.
std::string WallpaperFileName(const std::optional<std::string>& theme) {
  if (!theme) return {};
  IniDocument document = IniDocument::Parse(ThemeFileText(*theme));
  if (!document.SelectGroup("Control Panel\\Desktop")) return {};
  const std::optional<std::string> wallpaper = ThemeFileValue(document, "Wallpaper");
  return wallpaper ? LowerCaseAnsi(PathFilePart(*wallpaper)) : std::string();
}

bool IsPicture(const std::vector<std::uint8_t>& bytes) {
  const ImageFormat format = RecogniseImageFormat(bytes);
  return format != ImageFormat::Unknown && format != ImageFormat::Cabinet;
}

std::optional<std::vector<std::uint8_t>> Wallpaper(Cabinet& cabinet, const std::optional<std::string>& theme) {
  const std::vector<Cabinet::Entry>& entries = cabinet.Entries();
  const std::string wanted = WallpaperFileName(theme);
  if (!wanted.empty()) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (LowerCaseAnsi(PathFilePart(entries[i].name)) == wanted) return cabinet.Extract(i);
    }
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string name = LowerCaseAnsi(entries[i].name);
    if (!name.starts_with(kPictureFolder) || name.find('\\', kPictureFolder.size()) != std::string::npos)
      continue;
    std::optional<std::vector<std::uint8_t>> bytes = cabinet.Extract(i);
    if (bytes && IsPicture(*bytes)) return bytes;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadPackThemeFile(ByteSource& pack) {
  std::unique_ptr<Cabinet> cabinet = Cabinet::Open(pack);
  return cabinet ? ThemeFileBytes(*cabinet) : std::nullopt;
}

std::optional<std::string> ReadPackThemeFile(Bytes pack) {
  MemorySource source(pack);
  return ReadPackThemeFile(source);
}

std::optional<std::vector<std::uint8_t>> ReadPackWallpaper(Bytes pack) {
  MemorySource source(pack);
  std::unique_ptr<Cabinet> cabinet = Cabinet::Open(source);
  if (!cabinet) return std::nullopt;
  return Wallpaper(*cabinet, ThemeFileBytes(*cabinet));
}

PackPreview ReadPackPreview(ByteSource& pack, int width, int height, bool fullSize, const StopRequest& stop) {
  PackPreview preview;
  try {
    if (IsStopRequested(stop)) return preview;
    std::unique_ptr<Cabinet> cabinet = Cabinet::Open(pack);
    if (!cabinet) return preview;
    preview.themeFile = ThemeFileBytes(*cabinet);
    if (IsStopRequested(stop)) return preview;
    const std::optional<std::vector<std::uint8_t>> picture = Wallpaper(*cabinet, preview.themeFile);
    // A pack inside a pack is never a picture.
    if (!picture || RecogniseImageFormat(*picture) == ImageFormat::Cabinet) return preview;
    if (IsStopRequested(stop)) return preview;
    preview.picture = ResampleImageFile(*picture, width, height, fullSize, stop);
  } catch (const std::bad_alloc&) {
    // Out of memory counts like a pack that cannot be read.
    preview.picture.reset();
  }
  return preview;
}

PackPreview ReadPackPreview(Bytes pack, int width, int height, bool fullSize, const StopRequest& stop) {
  MemorySource source(pack);
  return ReadPackPreview(source, width, height, fullSize, stop);
}

std::optional<RgbImage> ResampleThemePack(Bytes pack, int width, int height, bool fullSize,
                                          const StopRequest& stop) {
  return ReadPackPreview(pack, width, height, fullSize, stop).picture;
}

}  // namespace vistrel
