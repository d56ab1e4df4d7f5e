#include "settings/SettingsServices_win.h"

#include <commdlg.h>

#include "common/Cp1252Wide_win.h"
#include "common/ApplyTheme_win.h"
#include "common/ThemeApplySystem_win.h"
#include "common/Delay_win.h"
#include "common/EnvironmentExpansion_win.h"
#include "common/IniFileStorage_win.h"
#include "common/OsVersion_win.h"
#include "common/PathRules.h"
#include "common/PathText.h"
#include "common/ThemeFile.h"
#include "common/SettingsDirectory_win.h"
#include "common/SystemLibrary_win.h"
#include "common/ThemePathExpansion_win.h"
#include "settings/FileByteSource_win.h"
#include "settings/MainWindow_win.h"
#include "settings/OpenFileNames.h"
#include "settings/SettingsFile.h"
#include "settings/ShellLink_win.h"
#include "settings/ThemeInspection.h"
#include "settings/WallpaperDialog_win.h"

namespace vistrel {

namespace {

std::string ExpandThemeFileText(const std::string& text) { return ExpandThemeFilePath(text); }

}  // namespace

SettingsServicesWin::SettingsServicesWin(MainWindowWin& window)
    : window_(window),
      preview_([this](HBITMAP image) { window_.SetPreviewImage(image); },
               [this](const std::optional<std::string>& theme) {
                 stylePending_ = false;
                 window_.SetStatusText(kStatusStyleNameField, VisualStyleNameOfThemeFile(theme, ExpandThemeFileText));
               }) {
  // A move to a screen of another scale: the picture is made again at the button's new size.
  window_.OnPreviewResized([this] { FitPreviewToButton(); });
  window_.OnPreviewDecoded([this](unsigned serial) { preview_.OnDecoded(serial); });
}

void SettingsServicesWin::FitPreviewToButton() {
  const SIZE size = window_.PreviewSize();
  preview_.Resize(size.cx, size.cy, window_.Dpi());
}

int SettingsServicesWin::OsVersionCode() { return CurrentOsVersionCode(); }

std::string SettingsServicesWin::ProgramFolder() { return ProgramDirectory(); }

HWND SettingsServicesWin::Owner() const {
  HWND main = window_.Handle();
  return main && IsWindowVisible(main) ? main : nullptr;
}

bool SettingsServicesWin::Ask(const std::string& caption, const std::string& text) {
  return MessageBoxW(Owner(), WideFromCp1252(text).c_str(), WideFromCp1252(caption).c_str(), MB_YESNO | MB_ICONQUESTION) ==
         IDYES;
}

bool SettingsServicesWin::AskNoByDefault(const std::string& caption, const std::string& text) {
  return MessageBoxW(Owner(), WideFromCp1252(text).c_str(), WideFromCp1252(caption).c_str(),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void SettingsServicesWin::Inform(const std::string& caption, const std::string& text) {
  MessageBoxW(Owner(), WideFromCp1252(text).c_str(), WideFromCp1252(caption).c_str(), MB_OK | MB_ICONWARNING);
}

SettingsServices::Retry SettingsServicesWin::AskRetry(const std::string& caption, const std::string& text) {
  switch (MessageBoxW(Owner(), WideFromCp1252(text).c_str(), WideFromCp1252(caption).c_str(),
                      MB_CANCELTRYCONTINUE | MB_ICONWARNING | MB_DEFBUTTON2)) {
    case IDTRYAGAIN: return Retry::TryAgain;
    case IDCONTINUE: return Retry::Continue;
    default: return Retry::Cancel;
  }
}

ChosenFiles SettingsServicesWin::ChooseFiles(const OpenFileRequest& request) {
  // The wide dialog: through the ANSI one, a name outside the code page comes back as its best
  // fit ("ő.theme" as "o.theme"), which may name another file that exists.
  std::wstring names(request.capacity, L'\0');
  const std::wstring filter = WideFromCp1252(FileDialogFilter(request.filter));
  const std::wstring initialFolder = WideFromCp1252(request.initialFolder);
  const std::wstring title = WideFromCp1252(request.title);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = Owner();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = names.data();
  dialog.nMaxFile = request.capacity;
  dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // The dialog brings the common controls along; they are loaded first, the safe way.
  // Without the dialog nothing is chosen.
  LoadCommonControls();
  static const auto open = SystemFunction<decltype(GetOpenFileNameW)>("comdlg32.dll", "GetOpenFileNameW");
  ChosenFiles chosen;
  if (!open || !open(&dialog)) return chosen;
  const std::u16string_view buffer(reinterpret_cast<const char16_t*>(names.data()), names.size());
  for (const std::u16string& path : SplitOpenFileNames(buffer)) {
    const std::optional<std::string> ansi =
        Cp1252FromWide(std::wstring_view(reinterpret_cast<const wchar_t*>(path.data()), path.size()));
    if (ansi) {
      chosen.paths.push_back(*ansi);
      continue;
    }
    ++chosen.leftOut;
    const std::size_t slash = path.find_last_of(u"\\/");
    const std::u16string_view folder = std::u16string_view(path).substr(0, slash == std::u16string::npos ? 0 : slash);
    if (!Cp1252FromWide(std::wstring_view(reinterpret_cast<const wchar_t*>(folder.data()), folder.size()))) {
      ++chosen.folderLeftOut;
    }
  }
  return chosen;
}

std::optional<std::uint64_t> SettingsServicesWin::FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WideFromCp1252(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

bool SettingsServicesWin::FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromCp1252(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool SettingsServicesWin::RemoveFile(const std::string& path) { return RemoveLinkFile(path); }

void SettingsServicesWin::Sleep(int milliseconds) { Delay(milliseconds); }

std::string SettingsServicesWin::PrepareSettingsDirectory() { return ::vistrel::PrepareSettingsDirectory(); }

std::string SettingsServicesWin::GetSpecialFolderPath(int folderId) {
  return ::vistrel::GetSpecialFolderPath(folderId);
}

bool SettingsServicesWin::CreateShortcut(const ShortcutFields& f) {
  return ::vistrel::CreateShortcut(f.target, f.link, f.arguments, f.description, f.workingFolder, f.showCommand, f.hotkey,
                            f.iconFile, f.iconIndex);
}

FileFault SettingsServicesWin::LoadSettings(SettingsProgramState& state, MainWindow& window) {
  WindowsIniFileStorage files;
  return ::vistrel::LoadSettings(files, state, window);
}

FileFault SettingsServicesWin::MergeStoredSettings(SettingsProgramState& state, MainWindow& window) {
  WindowsIniFileStorage files;
  return ::vistrel::MergeStoredSettings(files, state, window);
}

FileFault SettingsServicesWin::SaveSettings(const SettingsProgramState& state, MainWindow& window) {
  SYSTEMTIME today;
  GetLocalTime(&today);
  WindowsIniFileStorage files;
  return ::vistrel::SaveSettings(files, state, window, today.wDay);
}

// --- Work of the other parts of the program.

std::string SettingsServicesWin::ExpandEnvironmentText(const std::string& text) {
  return ::vistrel::ExpandEnvironmentText(text);
}

namespace {

// The waits of "Übernehmen" run on the main window's thread: the window keeps painting and
// answering meanwhile instead of turning into a "not responding" ghost.
class ServingThemeApplySystem final : public Win32ThemeApplySystem {
 public:
  void Delay(int milliseconds) override { DelayServingWindows(milliseconds); }
};

}  // namespace

void SettingsServicesWin::ApplyTheme(const std::string& themePath) {
  // Disabled, the window takes no clicks or keys until the theme has been applied.
  HWND main = window_.Handle();
  const bool disabled = main && !EnableWindow(main, FALSE);
  ServingThemeApplySystem system;
  ::vistrel::ApplyTheme(system, themePath, std::nullopt);
  if (disabled) EnableWindow(main, TRUE);
}

bool SettingsServicesWin::DecodeOffThread() {
  if (!preview_.DecodesOffThread() && window_.Handle()) preview_.DecodeOffThread(window_.Handle(), kPreviewDecodedMessage);
  return preview_.DecodesOffThread();
}

std::string SettingsServicesWin::ReadVisualStyleName(const std::string& themePath) {
  // A theme file or a pack may lie on a share that answers slowly or never, and a pack's theme
  // file lies anywhere inside it: the preview's worker reads the theme file along with the
  // picture, and the name follows when the picture comes. Until then the field is empty rather
  // than showing the previous row's name.
  stylePath_ = themePath;
  stylePending_ = KindOfThemeFile(themePath) != ThemeFileKind::Other && DecodeOffThread();
  if (stylePending_) return {};
  return ::vistrel::ReadVisualStyleName(themeFiles_, themePath, ExpandThemeFileText);
}

void SettingsServicesWin::ShowPreview(const std::string& themePath, bool themePack) {
  // The window's thread never decodes a wallpaper once the window exists to hear of results.
  DecodeOffThread();
  FitPreviewToButton();
  // A pack's picture lies inside it: the preview reads the pack itself. Its button stays
  // disabled (the wallpaper dialog is for ".theme" files) but shows the picture in colour.
  const bool pack = themePack && KindOfThemeFile(themePath) == ThemeFileKind::Pack;
  window_.KeepPreviewInColour(pack);
  if (pack) {
    preview_.Show(themePath, true);
    return;
  }
  // A row that named a theme file or a pack but gives no theme file to read for the style (a
  // text that is no path, a pack's name that expands to something else) would otherwise keep
  // the empty name.
  const bool styleComes = stylePending_ && !themePack;
  if (stylePending_ && !styleComes) {
    stylePending_ = false;
    window_.SetStatusText(kStatusStyleNameField, VisualStyleNameOfThemeFile(std::nullopt, ExpandThemeFileText));
  }
  // The worker reads the theme file, once, for its wallpaper and (for a ".theme" row) its style.
  if (preview_.DecodesOffThread() && !themePath.empty()) {
    preview_.ShowTheme(themePath, styleComes ? stylePath_ : std::string(), themePack);
    return;
  }
  preview_.Show(ReadThemeWallpaper(themeFiles_, themePath, ExpandThemeFileText), themePack);
}

void SettingsServicesWin::ReleasePreview() { preview_.Release(); }

bool SettingsServicesWin::EditWallpapers(const std::string& themePath, int row, SettingsProgramState& state) {
  WallpaperDialogHost host;
  host.mainWindow = window_.Handle();
  host.themeList = window_.Control(kThemeList);
  // Runs on a thread of its own, which may outlive the program's objects: it holds nothing of
  // them. Read as the preview reads theme files: read-only, beside a program that writes it.
  host.readThemeWallpaper = [](const std::string& path) {
    if (!IsPathText(path) || KindOfThemeFile(path) != ThemeFileKind::Theme) return std::string();
    return ThemeWallpaperOf(ReadSmallFile(path, kLargestThemeFile), ExpandThemeFileText);
  };
  host.expandEnvironmentText = [this](const std::string& text) { return ExpandEnvironmentText(text); };
  return ::vistrel::EditWallpapers(themePath, row, state.wallpaperSlots, host) == 1;
}

}  // namespace vistrel
