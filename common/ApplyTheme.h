#pragma once
// Applying a theme file through the personalization control panel: what is started, which
// window is taken for the personalization window, how it is closed, and the order and length of
// the waits. The calls into Windows go through ThemeApplySystem; ApplyTheme_win.cpp provides
// the real one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/EnvironmentExpansion.h"

namespace vistrel {

// The control panel command, expanded before use. The theme path goes between the quotes.
inline constexpr char kControlPanelProgramText[] = "%SystemRoot%\\System32\\rundll32.exe";
inline constexpr char kControlPanelParametersPrefix[] =
    "%SystemRoot%\\System32\\shell32.dll,Control_RunDLL %SystemRoot%\\System32\\desk.cpl "
    "desk,@Themes /Action:OpenTheme /file:";

// The program id of a start through the shell, which names no process: it matches no window.
inline constexpr std::int64_t kNoProgramId = -1;

struct ProgramCall {
  std::string program;
  std::string parameters;
  bool operator==(const ProgramCall&) const = default;
};

// Up to Windows 7 (code 80) the control panel command, expanded (references in the theme path
// too); above it the theme file itself, unexpanded, opened through its file type.
ProgramCall ThemeStartCall(const std::string& themePath, int osVersionCode,
                           const EnvironmentLookup& environment);

// The command line that starts `program`: its path in double quotes (unless it already starts
// with one), then a blank and the parameters when there are any.
std::string StartCommandLine(std::string_view program, std::string_view parameters);

// The folder a document is opened in through the shell: the given one, else the folder part of
// the path (up to and including its last backslash).
std::string ShellStartFolder(std::string_view path, std::string_view workingFolder);

// What is known of one top-level window.
struct WindowFacts {
  std::string_view title;
  bool visible = false;
  std::uint32_t processId = 0;
};

// From Windows 7 on, the window titled "Anpassung" or "Einstellungen" (any case, blanks around
// it), of any process, visible or not; before, the first visible window of the started program.
// A window without a title never qualifies.
bool IsPersonalizationWindow(const WindowFacts& window, int osVersionCode, std::int64_t programId);

struct WindowMessage {
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  bool operator==(const WindowMessage&) const = default;
};
inline constexpr WindowMessage kEnterKeyMessage{0x0290, 13};  // WM_IME_KEYDOWN, VK_RETURN
inline constexpr WindowMessage kCloseMessage{0x0010, 0};      // WM_CLOSE

// Before Windows 7 the personalization window is closed by the Enter key, from then on by
// WM_CLOSE.
WindowMessage PersonalizationCloseMessage(int osVersionCode);

// The fixed pauses.
inline constexpr int kWindowPollMilliseconds = 100;
inline constexpr int kBeforeCloseMilliseconds = 2000;
inline constexpr int kAfterCloseMilliseconds = 1000;
inline constexpr int kBeforeWallpaperMilliseconds = 3000;

// The launcher runs at every sign-in and must end even when no personalization window ever
// shows (another language's title, a control panel that fails): the search gives up after this
// many looks, about 30 seconds after the start. A slow sign-in still has ample time.
inline constexpr int kMaxWindowPolls = 300;

// A window that has stopped answering must not hold the caller: the closing message gives up
// waiting after this long (the window still gets it once it answers again).
inline constexpr unsigned kCloseMessageTimeoutMilliseconds = 5000;

// Opaque handle of a top-level window.
using WindowId = std::uintptr_t;

class ThemeApplySystem {
 public:
  virtual ~ThemeApplySystem() = default;
  virtual int OsVersionCode() = 0;
  virtual std::string EnvironmentValue(const std::string& name) = 0;
  // Starts the program without waiting for it. Gives its program id (kNoProgramId for a start
  // through the shell), or nothing when nothing could be started. The started program's
  // handles are kept until ReleaseProgram.
  virtual std::optional<std::int64_t> StartProgram(const ProgramCall& call) = 0;
  virtual void ReleaseProgram() = 0;
  // One look over the top-level windows: the first that IsPersonalizationWindow accepts.
  virtual std::optional<WindowId> FindPersonalizationWindow(int osVersionCode,
                                                            std::int64_t programId) = 0;
  virtual void HideWindow(WindowId window) = 0;
  virtual void SendToWindow(WindowId window, WindowMessage message) = 0;
  virtual void SetDesktopWallpaper(const std::string& path) = 0;
  virtual void Delay(int milliseconds) = 0;
};

// The launcher's addition: the chosen extra wallpaper (empty for none), set after the theme.
struct WallpaperTail {
  std::string chosenWallpaper;
};

// Applies the theme (path as the theme list holds it) and, with a tail, the wallpaper after
// it. Always 0. Returns at once when nothing could be started: no theme was handed over, so
// there is no window to wait for and no wallpaper that belongs on top of it.
int ApplyTheme(ThemeApplySystem& system, const std::string& themePath,
               const std::optional<WallpaperTail>& tail);

}  // namespace vistrel
