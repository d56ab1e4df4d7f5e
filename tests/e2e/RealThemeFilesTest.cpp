// Theme files and file names as users have them, through the real Vistrel.exe: a UTF-16 theme
// and a stock theme of Windows XP (on XP) give their visual style in the status bar and their
// wallpaper to the preview and the wallpaper dialog; names outside Windows-1252 chosen in the
// open-file dialog are not added, and one message says how many.
#include "e2e/support/Gui.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace vistrel::e2e {
namespace {

constexpr int kIdBase = 100;
// kAdd opens the open-file dialog and kPreview opens the wallpaper dialog. kList lies inside the
// kFrame window rather than on the main window.
enum : int { kAdd = 1, kFrame = 8, kList = 9, kPreview = 10 };
// kFolderList through kCancel count on from kPanel (202 to 206). They are looked up inside the
// panel, not on the dialog itself.
enum : int { kPanel = 201, kFolderList, kFileList, kSelectAll, kOk, kCancel };

const char kTitle[] = "Vistrel v1.6";

std::string Utf16Le(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF)};
  return bytes;
}

// The returned path has no trailing backslash unless it is a drive root. The XP test relies on
// this when it cuts the folder off with size() + 1.
std::string WindowsFolder() {
  char folder[MAX_PATH] = "";
  GetSystemWindowsDirectoryA(folder, MAX_PATH);
  return folder;
}

// The settings program started with one theme in its list, selected.
class ThemeRun {
 public:
  // writeTheme gets the sandbox, writes a theme and returns its path. That path becomes the only
  // Entry0, and CurrentThemeNumber=0 selects it.
  ThemeRun(const std::string& windowsVersion, const std::function<std::string(Sandbox&)>& writeTheme)
      : box_("themes", "C:\\"), version_("Vistrel.exe", windowsVersion) {
    // These folders must exist before writeTheme runs (tests put wallpapers in Bilder) and before
    // the settings file is written under AppData\Vistrel.
    for (const char* folder : {"Bilder", "AppData", "AppData\\Vistrel"}) CreateDirectoryA(box_.Path(folder).c_str(), nullptr);
    const std::string settings = "[LastChange]\r\nCurrentThemeNumber=0\r\n[Themes]\r\nEntry0=" + writeTheme(box_) + "\r\n";
    // Before Vista the settings file lies beside the program.
    WriteFile(box_.Path("AppData\\Vistrel\\Vistrel.ini"), settings);
    WriteFile(box_.Path("Vistrel.ini"), settings);
    // The process starts only after every file is in place; std::optional allows constructing it
    // this late. APPDATA points the program at the sandbox.
    process_.emplace(box_.CopyProgram("Vistrel.exe"), std::map<std::string, std::string>{{"APPDATA", box_.Path("AppData")}});
    // Each test asserts Main() is non-null before it uses a control.
    main_ = WaitForTitledWindow(process_->Id(), kTitle, 20s);
  }

  Sandbox& Box() { return box_; }
  Process& Program() { return *process_; }
  HWND Main() const { return main_; }
  // The list is found through its frame window; every other number is a direct child of the main
  // window.
  HWND Control(int number) const {
    return number == kList ? GetDlgItem(GetDlgItem(main_, kIdBase + kFrame), kIdBase + kList)
                           : GetDlgItem(main_, kIdBase + number);
  }
  // The status bar's id is kIdBase itself, and field 1 holds the style name. Tests poll it until
  // the expected name appears.
  std::string StyleName() const { return StatusBarField(GetDlgItem(main_, kIdBase), 1).text; }

  // The wallpaper dialog's folder, standard row and its type; the dialog is closed again.
  std::vector<std::string> WallpaperDialogHead() {
    // Returns a one-item vector naming the failure instead of asserting, so the test's EXPECT_EQ
    // prints what went wrong.
    if (!WaitUntil([&] { return IsWindowEnabled(Control(kPreview)) != FALSE; }, 10s)) return {"no preview button"};
    PostClick(Control(kPreview));
    HWND dialog = WaitForListedWallpaperDialog(process_->Id(), 10s);
    if (!dialog) return {"no dialog"};
    HWND panel = GetDlgItem(dialog, kPanel);
    // Column 0 holds file names and column 1 their types. The head takes the first row of each
    // plus the first folder in the combo box; at() throws if any of them is empty.
    const std::vector<std::string> names = ListViewColumnTexts(GetDlgItem(panel, kFileList), 0);
    const std::vector<std::string> types = ListViewColumnTexts(GetDlgItem(panel, kFileList), 1);
    std::vector<std::string> head = {ComboBoxItems(GetDlgItem(panel, kFolderList)).at(0), names.at(0), types.at(0)};
    // Cancelling and then waiting for the window to go keeps the next step from meeting a dialog
    // that is still open.
    PostClick(GetDlgItem(panel, kCancel));
    WaitUntil([&] { return !IsWindow(dialog); }, 10s);
    return head;
  }

  // Fails the test without stopping it if the program does not exit with code 0 within 10 seconds.
  void Close() {
    PostMessageA(main_, WM_CLOSE, 0, 0);
    EXPECT_EQ(process_->Wait(10s), DWORD{0});
  }

 private:
  // Members are destroyed in reverse order, so process_ goes before the version setting and the
  // sandbox it uses.
  Sandbox box_;
  ScopedWindowsVersion version_;
  std::optional<Process> process_;
  HWND main_ = nullptr;
};

TEST(RealThemeFiles, AUtf16ThemeShowsItsStyleAndWallpaper) {
  ThemeRun run("win10", [](Sandbox& box) {
    // The narrow path holds ä as one code-page byte, while the theme names the same file in
    // UTF-16. Both must lead to the same dialog row.
    WriteFile(box.Path("Bilder\\B\xE4ume.bmp"), "BM");
    const std::string folder = box.Path("Bilder\\");
    const std::string theme = box.Path("Blau.theme");
    // std::wstring(folder.begin(), folder.end()) widens byte by byte, which keeps ASCII path
    // characters unchanged.
    WriteFile(theme, Utf16Le(L"; Copyright \u00A9 Microsoft Corp.\r\n[Theme]\r\nDisplayName=Blau \u2013 \u201EHerbst\u201C\r\n"
                             L"[Control Panel\\Desktop]\r\nWallpaper=" + std::wstring(folder.begin(), folder.end()) +
                             L"B\u00E4ume.bmp\r\n[VisualStyles]\r\nPath=%ResourceDir%\\Themes\\Aero\\Aero.msstyles\r\n"));
    return theme;
  });
  ASSERT_NE(run.Main(), nullptr);
  // The expected name is the base name of the .msstyles file in the theme's [VisualStyles] Path.
  EXPECT_TRUE(WaitUntil([&] { return run.StyleName() == "Aero"; }, 10s)) << run.StyleName();
  EXPECT_EQ(run.WallpaperDialogHead(),
            (std::vector<std::string>{run.Box().Path("Bilder\\"), "B\xE4ume  (Standard)", "BMP"}));
  run.Close();
}

TEST(RealThemeFiles, AStockXpThemeShowsItsWallpaperOnXp) {
  // The stock themes write the Windows folder without a backslash after it.
  const std::string folder = WindowsFolder() + "\\Vistrel-XP-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteFile(folder + "Bliss.bmp", "BM");
  {
    ThemeRun run("winxp", [&folder](Sandbox& box) {
      const std::string theme = box.Path("Luna.theme");
      WriteFile(theme, "; Copyright \xA9 Microsoft Corp. 1995-2001\r\n[Theme]\r\nDisplayName=@themeui.dll,-2016\r\n"
                       "[Control Panel\\Desktop]\r\nWallpaper=%WinDir%" + folder.substr(WindowsFolder().size() + 1) +
                       "Bliss.bmp\r\nTileWallpaper=0\r\n[VisualStyles]\r\nPath=%ResourceDir%\\Themes\\Luna\\Luna.msstyles\r\n");
      return theme;
    });
    ASSERT_NE(run.Main(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return run.StyleName() == "Luna"; }, 10s)) << run.StyleName();
    // The dialog must show the expanded folder, with the backslash that the theme text itself
    // lacks.
    EXPECT_EQ(run.WallpaperDialogHead(), (std::vector<std::string>{folder, "Bliss  (Standard)", "BMP"}));
    run.Close();
  }
  // Runs only after run has left its scope. RemoveDirectoryA succeeds only once Bliss.bmp is gone.
  DeleteFileA((folder + "Bliss.bmp").c_str());
  RemoveDirectoryA(folder.c_str());
}

TEST(RealThemeFiles, OpenFileDialogLeavesOutNamesOutsideTheCodePageWithOneMessage) {
  ThemeRun run("win10", [](Sandbox& box) {
    const std::string theme = box.Path("a.theme");
    WriteFile(theme, "[Theme]\r\n");
    return theme;
  });
  ASSERT_NE(run.Main(), nullptr);
  Sandbox& box = run.Box();
  // Widened byte by byte like the theme paths, so the wide names below land in the sandbox folder.
  const std::wstring dir(box.Dir().begin(), box.Dir().end());
  // "o.theme" exists too: the best fit of the first name must not bring it in.
  for (const std::wstring& name : {std::wstring(L"\u0151.theme"), std::wstring(L"\u03A9mega.theme"),
                                   std::wstring(L"o.theme"), std::wstring(L"Zo\u00EB.theme")}) {
    // CreateFileW makes names that a narrow path cannot hold: ő and Ω lie outside Windows-1252,
    // while ë lies inside it.
    HANDLE file = CreateFileW((dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, "[Theme]\r\n", 9, &written, nullptr);
    CloseHandle(file);
  }
  PostClick(run.Control(kAdd));
  HWND dialog = WaitForTitledWindow(run.Program().Id(), "Theme(s) w\xE4hlen", 10s);
  ASSERT_NE(dialog, nullptr);
  // The folder is chosen first, and the test waits until the dialog shows it, so the names picked
  // next resolve in the sandbox.
  OpenFileDialogChoose(dialog, box.Dir());
  // The dialog shows the folder without its trailing backslash, hence size() - 1.
  const std::string shown = box.Dir().substr(0, box.Dir().size() - 1);
  ASSERT_TRUE(WaitUntil([&] { return OpenFileDialogFolder(dialog) == shown; }, 10s)) << OpenFileDialogFolder(dialog);
  // Quoted names separated by spaces pick several files at once; o.theme is not among them.
  OpenFileDialogChoose(dialog, std::wstring(L"\"\u0151.theme\" \"Zo\u00EB.theme\" \"\u03A9mega.theme\""));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 10s)) << "the dialog stayed open";

  HWND message = WaitForMessageBox(run.Program().Id(), 10s);
  ASSERT_NE(message, nullptr) << "no word about the names left out";
  EXPECT_EQ(WindowText(message), "Theme(s) w\xE4hlen");
  // "2" counts the ő and Ω names.
  EXPECT_EQ(MessageBoxText(message),
            "2 Dateien konnten nicht hinzugef\xFCgt werden, weil ihre Namen Zeichen enthalten, die Vistrel nicht "
            "verarbeiten kann. Benennen Sie die Dateien um und f\xFCgen Sie sie dann hinzu.");
  AnswerMessageBox(message, IDOK);
  // Only the stored a.theme and the code-page name Zoë remain, in that order.
  EXPECT_EQ(ListViewRows(run.Control(kList)), (std::vector<std::string>{box.Path("a.theme"), box.Path("Zo\xEB.theme")}));
  PostMessageA(run.Main(), WM_CLOSE, 0, 0);
  // Closing may ask a question; if one appears within 10 seconds it is answered Yes so the program
  // can exit.
  HWND question = WaitForMessageBox(run.Program().Id(), 10s);
  if (question) AnswerMessageBox(question, IDYES);
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

}  // namespace
}  // namespace vistrel::e2e
