#pragma once
// Applying a theme file through the personalization control panel: what is started, which
// window is taken for the personalization window, how it is closed, and the order and length of
// the waits. The calls into Windows go through ThemeApplySystem; ApplyTheme_win.cpp provides
// the real one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // `program` is a document, opened only through the shell's action for its file type (the
  // type named by `fileType`, its extension), never started as a program.
  bool document = false;
  std::string fileType;
  bool operator==(const ProgramCall&) const = default;
};

// Up to Windows 7 (code 80) the control panel command, expanded (references in the theme path
// too). Above it the theme file itself, expanded the way the preview expands it, as a document
// of its type; nothing when its name does not end in one of the theme file types, so that no
// program or other document is ever opened in a theme's place.
std::optional<ProgramCall> ThemeStartCall(const std::string& themePath, int osVersionCode,
                                          const EnvironmentLookup& environment);

// The command line that starts `program`: its path in double quotes (unless it already starts
// with one), then a blank and the parameters when there are any.
std::string StartCommandLine(std::string_view program, std::string_view parameters);

// The folder a document is opened in through the shell: the given one, else the folder part of
// the path (up to and including its last backslash).
std::string ShellStartFolder(std::string_view path, std::string_view workingFolder);

// The windows in which Windows shows the personalization window from Windows 7 on.
// Windows 7, 8 and 8.1: the personalization page of the control panel, an Explorer window.
inline constexpr char kControlPanelWindowClass[] = "CabinetWClass";
inline constexpr char kControlPanelProgram[] = "explorer.exe";
// Windows 10 and 11: the Settings app, framed like every app of its kind by the frame host,
// whose frame window holds the app's own core window as a child.
inline constexpr char kAppFrameWindowClass[] = "ApplicationFrameWindow";
inline constexpr char kAppFrameProgram[] = "ApplicationFrameHost.exe";
inline constexpr char kAppCoreWindowClass[] = "Windows.UI.Core.CoreWindow";
inline constexpr char kSettingsAppProgram[] = "SystemSettings.exe";
// The OS version code from which on the page is the Settings app (Windows 10).
inline constexpr int kSettingsAppOsVersionCode = 110;

// What is known of one top-level window.
struct WindowFacts {
  std::string_view title;
  bool visible = false;
  std::uint32_t processId = 0;
  std::string_view className;
  // The file name of the program that owns the window; only looked up for the window classes
  // that NeedsProgramName names, empty otherwise or when it cannot be read.
  std::string_view programName;
  // For a frame window: the file name of the program whose core window it holds, empty when it
  // holds none (yet).
  std::string_view framedProgramName;
  // The window was there before the theme was handed over.
  bool existedBefore = false;
  // The shell's list of open windows gives the window's location as the personalization page
  // of the control panel (IsPersonalizationPageLocation).
  bool showsPersonalizationPage = false;
};

// The control panel's personalization page, as the shell names it in every display language.
inline constexpr char kPersonalizationPageId[] = "{ED834ED6-4B5A-4BFE-8F11-A626DCB6A921}";
// Where the shell may say such a window is, the fullest name first; a shell that cannot list its
// windows is asked for a window at each of these.
inline constexpr const char* kPersonalizationPageLocations[] = {
    "::{26EE0668-A00A-44D7-9371-BEB064C98683}\\0\\::{ED834ED6-4B5A-4BFE-8F11-A626DCB6A921}",
    "::{26EE0668-A00A-44D7-9371-BEB064C98683}\\1\\::{ED834ED6-4B5A-4BFE-8F11-A626DCB6A921}",
    "::{ED834ED6-4B5A-4BFE-8F11-A626DCB6A921}",
};
// Whether a shell window's location (its parsing name) is the personalization page: the page's
// own item is its last part.
bool IsPersonalizationPageLocation(std::string_view parsingName);

// Whether the window's program (and for a frame, the framed program) matters to the decision.
bool NeedsProgramName(std::string_view className);

// Below Windows 7: the visible window of the started program, whatever its title. From
// Windows 7 on only these are ever taken:
// - the frame host's frame once it is known to hold the Settings app, also one that was open
//   before (the app has one window and shows the theme page in it); a frame without its app yet
//   is waited for, as the frame host frames other apps too;
// - up to Windows 8.1, a new Explorer window that the shell says shows the personalization page;
//   from Windows 10 on, where the page is the Settings app, no Explorer window at all;
// - a window of the started program: titled "Anpassung" or "Einstellungen" (any case, blanks
//   around it), as German Windows names it, or shown and titled.
bool IsPersonalizationWindow(const WindowFacts& window, int osVersionCode, std::int64_t programId);

// The window to take among the top-level windows in the order the system lists them (front to
// back): the first one accepted that was not there before the start, else the first one
// accepted (the Settings app and the control panel page reuse their window when it is open).
// Below Windows 7 simply the first one accepted.
std::optional<std::size_t> ChoosePersonalizationWindow(const std::vector<WindowFacts>& windows,
                                                       int osVersionCode, std::int64_t programId);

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
// shows (a control panel that fails, a page that opens without a window): the search gives up after this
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
  // Notes the top-level windows that are there before the theme is handed over.
  virtual void NoteExistingWindows() = 0;
  // Starts the program without waiting for it. Gives its program id (kNoProgramId for a start
  // through the shell), or nothing when nothing could be started. The started program's
  // handles are kept until ReleaseProgram.
  virtual std::optional<std::int64_t> StartProgram(const ProgramCall& call) = 0;
  virtual void ReleaseProgram() = 0;
  // One look over the top-level windows: the one that ChoosePersonalizationWindow takes.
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
// it. Always 0. Returns at once when nothing could be started (or the path names no theme file
// above Windows 7): no theme was handed over, so there is no window to wait for and no
// wallpaper that belongs on top of it.
int ApplyTheme(ThemeApplySystem& system, const std::string& themePath,
               const std::optional<WallpaperTail>& tail);

}  // namespace vistrel
