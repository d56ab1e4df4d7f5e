#include "common/ApplyTheme.h"

#include "common/AnsiText.h"

namespace vistrel {
namespace {

constexpr int kWindows7 = 80;

std::optional<WindowId> WaitForPersonalizationWindow(ThemeApplySystem& system, int osVersionCode,
                                                     std::int64_t programId) {
  for (int poll = 0; poll < kMaxWindowPolls; ++poll) {
    system.Delay(kWindowPollMilliseconds);
    if (auto window = system.FindPersonalizationWindow(osVersionCode, programId)) return window;
  }
  return std::nullopt;
}

}  // namespace

ProgramCall ThemeStartCall(const std::string& themePath, int osVersionCode,
                           const EnvironmentLookup& environment) {
  if (osVersionCode > kWindows7) return {themePath, ""};
  return {ExpandEnvironmentText(kControlPanelProgramText, environment),
          ExpandEnvironmentText(kControlPanelParametersPrefix + ("\"" + themePath + "\""),
                                environment)};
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

bool IsPersonalizationWindow(const WindowFacts& window, int osVersionCode,
                             std::int64_t programId) {
  if (window.title.empty()) return false;
  if (osVersionCode >= kWindows7) {
    const std::string title = LowerCaseAnsi(TrimBlanks(window.title));
    return title == "anpassung" || title == "einstellungen";
  }
  return window.visible && static_cast<std::int64_t>(window.processId) == programId;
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
  const std::optional<std::int64_t> programId =
      system.StartProgram(ThemeStartCall(themePath, osVersionCode, environment));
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
    if (!tail->chosenWallpaper.empty()) {
      system.Delay(kBeforeWallpaperMilliseconds);
      system.SetDesktopWallpaper(tail->chosenWallpaper);
    }
  }
  return 0;
}

}  // namespace vistrel
