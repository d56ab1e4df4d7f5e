#include "common/ApplyTheme.h"

#include "common/Cp1252Text.h"
#include "common/PathRules.h"
#include "common/PathText.h"

namespace vistrel {
namespace {

constexpr int kWindows7 = 80;

// The file type (extension, as the name spells it) when the path names a theme file, else
// empty. A name that goes on past its type (a quote) names no file of that type.
std::string ThemeFileType(std::string_view path) {
  if (KindOfThemeFile(path) == ThemeFileKind::Other) return {};
  std::string type = PathExtension(path);
  type.insert(type.begin(), '.');
  return path.ends_with(type) ? type : std::string();
}

bool IsGermanPersonalizationTitle(std::string_view title) {
  const std::string word = LowerCaseCp1252(TrimBlanks(title));
  return word == "anpassung" || word == "einstellungen";
}

std::optional<WindowId> WaitForPersonalizationWindow(ThemeApplySystem& system, int osVersionCode,
                                                     std::int64_t programId) {
  for (int poll = 0; poll < kMaxWindowPolls; ++poll) {
    system.Delay(kWindowPollMilliseconds);
    if (auto window = system.FindPersonalizationWindow(osVersionCode, programId)) return window;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProgramCall> ThemeStartCall(const std::string& themePath, int osVersionCode,
                                          const EnvironmentLookup& environment) {
  if (!IsPathText(themePath)) return std::nullopt;
  if (osVersionCode > kWindows7) {
    std::string path = ExpandEnvironmentText(themePath, environment);
    const std::string type = ThemeFileType(path);
    if (type.empty()) return std::nullopt;
    return ProgramCall{std::move(path), "", true, type};
  }
  return ProgramCall{ExpandEnvironmentText(kControlPanelProgramText, environment),
                     ExpandEnvironmentText(kControlPanelParametersPrefix + ("\"" + themePath + "\""),
                                           environment),
                     false, ""};
}

std::string StartCommandLine(std::string_view program, std::string_view parameters) {
  std::string line;
  if (program.starts_with('"')) {
    line.append(program);
  } else {
    line.append(1, '"').append(program).append(1, '"');
  }
  if (!parameters.empty()) line.append(1, ' ').append(parameters);
  return line;
}

std::string ShellStartFolder(std::string_view path, std::string_view workingFolder) {
  if (!workingFolder.empty()) return std::string(workingFolder);
  const std::size_t lastBackslash = path.rfind('\\');
  if (lastBackslash == std::string_view::npos) return {};
  return std::string(path.substr(0, lastBackslash + 1));
}

bool NeedsProgramName(std::string_view className) {
  return className == kControlPanelWindowClass || className == kAppFrameWindowClass;
}

bool IsPersonalizationWindow(const WindowFacts& window, int osVersionCode,
                             std::int64_t programId) {
  const bool started = static_cast<std::int64_t>(window.processId) == programId;
  if (osVersionCode < kWindows7) return !window.title.empty() && window.visible && started;

  const bool controlPanel = window.className == kControlPanelWindowClass &&
                            EqualsIgnoringAsciiCase(window.programName, kControlPanelProgram);
  const bool frame = window.className == kAppFrameWindowClass &&
                     EqualsIgnoringAsciiCase(window.programName, kAppFrameProgram);
  // A frame is the window of the app it holds, whatever its title; until the app is in it, it
  // may become another app's.
  if (frame) return EqualsIgnoringAsciiCase(window.framedProgramName, kSettingsAppProgram);
  // Explorer windows are the user's folders, even one named like the page, unless the shell
  // says where they are; those that were open before are the user's in any case.
  if (controlPanel) return osVersionCode < kSettingsAppOsVersionCode && !window.existedBefore && window.showsPersonalizationPage;
  if (!started) return false;
  if (IsGermanPersonalizationTitle(window.title)) return true;
  return window.visible && !window.title.empty();
}

bool IsPersonalizationPageLocation(std::string_view parsingName) {
  const std::size_t lastPart = parsingName.find_last_of('\\');
  const std::string_view item = parsingName.substr(lastPart == std::string_view::npos ? 0 : lastPart + 1);
  return item.size() == 2 + std::string_view(kPersonalizationPageId).size() && item.starts_with("::") &&
         EqualsIgnoringAsciiCase(item.substr(2), kPersonalizationPageId);
}

std::optional<std::size_t> ChoosePersonalizationWindow(const std::vector<WindowFacts>& windows,
                                                       int osVersionCode, std::int64_t programId) {
  std::optional<std::size_t> reused;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (!IsPersonalizationWindow(windows[i], osVersionCode, programId)) continue;
    if (osVersionCode < kWindows7 || !windows[i].existedBefore) return i;
    if (!reused) reused = i;
  }
  return reused;
}

WindowMessage PersonalizationCloseMessage(int osVersionCode) {
  return osVersionCode < kWindows7 ? kEnterKeyMessage : kCloseMessage;
}

int ApplyTheme(ThemeApplySystem& system, const std::string& themePath,
               const std::optional<WallpaperTail>& tail) {
  const int osVersionCode = system.OsVersionCode();
  const EnvironmentLookup environment = [&system](const std::string& name) {
    return system.EnvironmentValue(name);
  };
  const std::optional<ProgramCall> call = ThemeStartCall(themePath, osVersionCode, environment);
  if (!call) return 0;
  system.NoteExistingWindows();
  const std::optional<std::int64_t> programId = system.StartProgram(*call);
  if (!programId) return 0;

  const std::optional<WindowId> window =
      WaitForPersonalizationWindow(system, osVersionCode, *programId);
  system.ReleaseProgram();
  if (window) {
    system.HideWindow(*window);
    system.Delay(kBeforeCloseMilliseconds);
    system.SendToWindow(*window, PersonalizationCloseMessage(osVersionCode));
  }

  if (tail) {
    system.Delay(kAfterCloseMilliseconds);
    if (!tail->chosenWallpaper.empty() && IsPathText(tail->chosenWallpaper)) {
      system.Delay(kBeforeWallpaperMilliseconds);
      system.SetDesktopWallpaper(tail->chosenWallpaper);
    }
  }
  return 0;
}

}  // namespace vistrel
