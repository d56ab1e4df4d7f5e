#include "settings/ThemeInspection.h"

#include "common/AnsiText.h"
#include "common/ThemeFile.h"
#include "settings/PathRules.h"

namespace vistrel {
namespace {

constexpr char kUnknownStyle[] = "<Unbekannt>";

bool IsThemeFile(const std::string& path) { return LowerCaseAnsi(PathExtension(path)) == "theme"; }

}  // namespace

std::string ReadThemeWallpaper(IniFileStorage& storage, const std::string& themePath, const ExpandText& expand) {
  std::string wallpaper;
  if (!IsThemeFile(themePath)) return wallpaper;
  std::optional<IniDocument> theme = ReadThemeFile(storage, themePath);
  if (!theme) return wallpaper;
  if (theme->SelectGroup("Control Panel\\Desktop")) {
    const std::optional<std::string> value = ThemeFileValue(*theme, "Wallpaper");
    if (value && !value->empty()) wallpaper = expand(*value);
  }
  return wallpaper;
}

std::string ReadVisualStyleName(IniFileStorage& storage, const std::string& themePath, const ExpandText& expand) {
  std::string name = kUnknownStyle;
  if (!IsThemeFile(themePath)) return name;
  std::optional<IniDocument> theme = ReadThemeFile(storage, themePath);
  if (!theme) return name;
  if (theme->SelectGroup("VisualStyles")) {
    // An empty value gives the empty name; one that cannot be expressed counts as missing.
    const std::optional<std::string> style = ThemeFileValue(*theme, "Path");
    if (style && *style != kUnknownStyle) name = style->empty() ? "" : BaseName(PathFilePart(expand(*style)));
  }
  return name;
}

}  // namespace vistrel
