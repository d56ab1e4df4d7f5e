#include "settings/ThemeInspection.h"

#include "common/Cp1252Text.h"
#include "common/PathRules.h"
#include "common/ThemeFile.h"
#include "image/ThemePack.h"

namespace vistrel {
namespace {

constexpr char kUnknownStyle[] = "<Unbekannt>";

bool IsThemeFile(const std::string& path) { return KindOfThemeFile(path) == ThemeFileKind::Theme; }

// A theme file read elsewhere (from inside a pack, or by the preview's worker), with the same
// rules as one on disk.
std::optional<IniDocument> ParsePackTheme(const std::optional<std::string>& themeFile) {
  if (!themeFile) return std::nullopt;
  return IniDocument::Parse(ThemeFileText(*themeFile));
}

std::optional<IniDocument> ReadPackTheme(IniFileStorage& storage, const std::string& packPath) {
  IniFileStorage::Opened opened = storage.OpenExisting(packPath);
  std::string bytes;
  if (!opened.file || !opened.file->ReadAllUpTo(bytes, kLargestThemePack)) return std::nullopt;
  opened.file.reset();
  return ParsePackTheme(ReadPackThemeFile(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
}

std::string StyleName(std::optional<IniDocument> theme, const ExpandText& expand) {
  std::string name = kUnknownStyle;
  if (!theme) return name;
  if (theme->SelectGroup("VisualStyles")) {
    // An empty value gives the empty name; one that cannot be expressed counts as missing.
    const std::optional<std::string> style = ThemeFileValue(*theme, "Path");
    if (style && *style != kUnknownStyle) name = style->empty() ? "" : BaseName(PathFilePart(expand(*style)));
  }
  return name;
}

std::string WallpaperOf(std::optional<IniDocument> theme, const ExpandText& expand) {
  std::string wallpaper;
  if (!theme) return wallpaper;
  if (theme->SelectGroup("Control Panel\\Desktop")) {
    const std::optional<std::string> value = ThemeFileValue(*theme, "Wallpaper");
    if (value && !value->empty()) wallpaper = expand(*value);
  }
  return wallpaper;
}

}  // namespace

std::string ReadThemeWallpaper(IniFileStorage& storage, const std::string& themePath, const ExpandText& expand) {
  if (!IsThemeFile(themePath)) return {};
  return WallpaperOf(ReadThemeFile(storage, themePath), expand);
}

std::string ThemeWallpaperOf(const std::optional<std::string>& themeFile, const ExpandText& expand) {
  return WallpaperOf(ParsePackTheme(themeFile), expand);
}

std::string ReadVisualStyleName(IniFileStorage& storage, const std::string& themePath, const ExpandText& expand) {
  const ThemeFileKind kind = KindOfThemeFile(themePath);
  if (kind == ThemeFileKind::Other) return kUnknownStyle;
  return StyleName(kind == ThemeFileKind::Theme ? ReadThemeFile(storage, themePath) : ReadPackTheme(storage, themePath),
                   expand);
}

std::string VisualStyleNameOfThemeFile(const std::optional<std::string>& themeFile, const ExpandText& expand) {
  return StyleName(ParsePackTheme(themeFile), expand);
}

}  // namespace vistrel
