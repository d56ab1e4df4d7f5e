#include "settings/ThemeInspection.h"

#include "common/AnsiText.h"
#include "common/IniFile.h"
#include "settings/PathRules.h"

namespace vistrel {
namespace {

constexpr char kUnknownStyle[] = "<Unbekannt>";

bool IsThemeFile(const std::string& path) { return LowerCaseAnsi(PathExtension(path)) == "theme"; }

}  // namespace

std::string ReadThemeWallpaper(IniFileStorage& storage, const std::string& themePath, const ExpandText& expand) {
  std::string wallpaper;
  if (!IsThemeFile(themePath)) return wallpaper;
  IniFile theme(storage);
  if (!theme.OpenIniFile(themePath)) return wallpaper;
  if (theme.SelectIniGroup("Control Panel\\Desktop")) {
    const std::string value = theme.ReadIniText("Wallpaper", "");
    if (!value.empty()) wallpaper = expand(value);
  }
  theme.CloseIniFile();
  return wallpaper;
}

std::string ReadVisualStyleName(IniFileStorage& storage, const std::string& themePath) {
  std::string name = kUnknownStyle;
  if (!IsThemeFile(themePath)) return name;
  IniFile theme(storage);
  if (!theme.OpenIniFile(themePath)) return name;
  if (theme.SelectIniGroup("VisualStyles")) {
    const std::string style = theme.ReadIniText("Path", kUnknownStyle);
    name = style == kUnknownStyle ? style : BaseName(PathFilePart(style));
  }
  theme.CloseIniFile();
  return name;
}

}  // namespace vistrel
