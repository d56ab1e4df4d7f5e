// The wallpaper dialog of the real Vistrel.exe, driven from outside: its window against the
// layout table, ticking, "Alle Auswählen/Abwählen", the standard row, a change of folder through
// the folder-choice dialog, "OK" and "Abbrechen".
#include "e2e/support/Gui.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>

#include "doubles/personalization/Install.h"

namespace vistrel::e2e {
namespace {

// Main window: control numbers plus 100; the theme list lies inside its frame.
constexpr int kMainIdBase = 100;
enum : int { kInterval = 5, kApply = 6, kFrame = 8, kThemeList = 9, kPreview = 10 };
// Wallpaper dialog: the panel holds every control.
enum : int { kPanel = 201, kFolderList, kFileList, kSelectAll, kOk, kCancel };

const char kMainTitle[] = "Vistrel v1.6";
const char kChangeFolder[] = "<Verzeichniss wechseln>";

// The names of the wallpaper files in `folder`, in the order the file system lists them (which
// is the order of the dialog's rows).
std::vector<std::string> Listed(const Sandbox& box, const std::string& folder,
                                const std::vector<std::string>& wanted) {
  std::vector<std::string> names;
  for (const std::string& name : box.List(folder)) {
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) names.push_back(name);
  }
  return names;
}

// What the settings program finds when it starts.
struct Setup {
  // A stored wallpaper list text for the theme: these paths in the sandbox, then the position.
  std::vector<std::string> storedFiles;
  int position = 0;
  // The theme file names Bilder\img0.jpg as its wallpaper, or none.
  bool themeWallpaper = true;
};

// The settings program started on one ".theme" file, selected.
class WallpaperRun {
 public:
  explicit WallpaperRun(const Setup& setup = {})
      // Beside the drives rather than in the user's profile: Wine's folder-choice dialog finds
      // its way there in its tree, while it stops at the profile on the way to its Temp folder.
      : box_("wallpapers", "C:\\"), version_("Vistrel.exe", "win10") {
    for (const char* folder : {"Bilder", "Fotos", "Themen", "AppData", "AppData\\Vistrel"}) {
      CreateDirectoryA(box_.Path(folder).c_str(), nullptr);
    }
    for (const char* name : {"img0.jpg", "Berg.jpg", "See.JPEG", "Wald.bmp", "notes.txt", "scan.gif"}) {
      WriteFile(box_.Path("Bilder\\") + name, "x");
    }
    CreateDirectoryA(box_.Path("Bilder\\pics.jpg").c_str(), nullptr);
    for (const char* name : {"Strand.jpg", "Hafen.Bmp"}) WriteFile(box_.Path("Fotos\\") + name, "x");
    theme_ = box_.Path("Themen\\Blue.theme");
    WriteFile(theme_, "[Theme]\r\nDisplayName=Blue\r\n\r\n[Control Panel\\Desktop]\r\n" +
                          (setup.themeWallpaper ? "Wallpaper=" + box_.Path("Bilder\\img0.jpg") + "\r\n" : ""));
    std::string settings = "[LastChange]\r\nCurrentThemeNumber=0\r\n[Themes]\r\nEntry0=" + theme_ + "\r\n";
    if (!setup.storedFiles.empty()) {
      settings += "[Wallpapers]\r\nEntry0=";
      for (const std::string& file : setup.storedFiles) settings += box_.Path(file) + "*";
      settings += std::to_string(setup.position) + "\r\n";
    }
    WriteFile(SettingsFile(), settings);

    const std::string exe = box_.CopyProgram("Vistrel.exe");
    process_.emplace(exe, std::map<std::string, std::string>{{"APPDATA", box_.Path("AppData")}});
    main_ = WaitForTitledWindow(process_->Id(), kMainTitle, 20s);
  }

  Sandbox& Box() { return box_; }
  Process& Program() { return *process_; }
  HWND Main() const { return main_; }
  HWND ThemeList() const { return GetDlgItem(GetDlgItem(main_, kMainIdBase + kFrame), kMainIdBase + kThemeList); }
  std::string SettingsFile() const { return box_.Path("AppData\\Vistrel\\Vistrel.ini"); }

  // Clicks the preview button of the selected theme and waits for the dialog with its rows.
  HWND Open() {
    HWND preview = GetDlgItem(main_, kMainIdBase + kPreview);
    if (!WaitUntil([&] { return IsWindowEnabled(preview) != FALSE; }, 10s)) return nullptr;
    PostClick(preview);
    dialog_ = WaitForListedWallpaperDialog(process_->Id(), 10s);
    return dialog_;
  }
  HWND Dialog() const { return dialog_; }
  HWND Control(int id) const { return id == kPanel ? GetDlgItem(dialog_, kPanel) : GetDlgItem(Control(kPanel), id); }
  HWND Files() const { return Control(kFileList); }
  std::vector<std::string> Names() const { return ListViewColumnTexts(Files(), 0); }
  std::vector<std::string> Types() const { return ListViewColumnTexts(Files(), 1); }
  std::vector<bool> Ticks() const { return ListViewTicks(Files()); }
  bool Ticked(int row) const {
    const std::vector<bool> ticks = Ticks();
    return row >= 0 && row < static_cast<int>(ticks.size()) && ticks[static_cast<std::size_t>(row)];
  }
  int RowOf(const std::string& name) const {
    const std::vector<std::string> names = Names();
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
  }

  // Presses a button of the dialog and waits until the dialog is gone.
  bool End(int button) {
    PostClick(Control(button));
    return WaitUntil([&] { return !IsWindow(dialog_); }, 10s);
  }
  // Closing the main window asks first exactly when something was changed.
  bool CloseAsks() {
    PostMessageA(main_, WM_CLOSE, 0, 0);
    HWND question = WaitForMessageBox(process_->Id(), 2s);
    if (question) AnswerMessageBox(question, IDYES);
    return question != nullptr;
  }

 private:
  Sandbox box_;
  ScopedWindowsVersion version_;
  std::optional<Process> process_;
  HWND main_ = nullptr;
  HWND dialog_ = nullptr;
  std::string theme_;
};

struct ControlRow {
  int id;
  const char* windowClass;
  int x, y, width, height;
  const char* text;
  DWORD typeMask;
  DWORD type;
  DWORD alsoSet;
};

// The layout table; the panel counts in the window, the others in the panel.
const ControlRow kLayout[] = {
    {kPanel, "VistrelWallpaperPanel", 11, 12, 389, 370, "", 0, 0, WS_DLGFRAME},
    {kFolderList, "ComboBox", 12, 11, 359, 20, nullptr, 0x3, CBS_DROPDOWNLIST, 0},
    // The list's text is its name for screen readers: its column headings.
    {kFileList, "SysListView32", 12, 40, 359, 282, "Name, Typ", LVS_TYPEMASK, LVS_REPORT,
     LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {kSelectAll, "Button", 12, 328, 148, 22, "&Alle Ausw\xE4hlen/Abw\xE4hlen", BS_TYPEMASK, BS_AUTOCHECKBOX, 0},
    {kOk, "Button", 167, 332, 100, 24, "&OK", BS_TYPEMASK, BS_PUSHBUTTON, 0},
    {kCancel, "Button", 272, 332, 100, 24, "A&bbrechen", BS_TYPEMASK, BS_PUSHBUTTON, 0},
};

TEST(WallpaperDialog, MatchesTheLayoutTableAndListsTheThemeWallpapersFolder) {
  WallpaperRun run;
  ASSERT_NE(run.Main(), nullptr);
  HWND dialog = run.Open();
  ASSERT_NE(dialog, nullptr) << "no wallpaper dialog";

  EXPECT_EQ(GetWindow(dialog, GW_OWNER), run.Main());
  EXPECT_FALSE(IsWindowEnabled(run.Main())) << "the main window takes input while the dialog is open";
  RECT client{};
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 410);
  EXPECT_EQ(client.bottom, 392);
  const auto style = static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD),
            DWORD{WS_CAPTION | WS_SYSMENU});
  RECT outer{};
  GetWindowRect(dialog, &outer);
  EXPECT_EQ(outer.left, std::max(0L, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2));
  EXPECT_EQ(outer.top, std::max(0L, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2));

  for (const ControlRow& row : kLayout) {
    SCOPED_TRACE(row.id);
    HWND control = run.Control(row.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassName(control), row.windowClass);
    const RECT at = RectInParent(control);
    EXPECT_EQ(at.left, row.x);
    EXPECT_EQ(at.top, row.y);
    EXPECT_EQ(at.right - at.left, row.width);
    EXPECT_EQ(at.bottom - at.top, row.height);
    if (row.text) {
      EXPECT_EQ(WindowText(control), row.text);
    }
    const auto controlStyle = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_STYLE));
    EXPECT_EQ(controlStyle & row.typeMask, row.type);
    EXPECT_EQ(controlStyle & row.alsoSet, row.alsoSet);
    EXPECT_EQ((controlStyle & WS_TABSTOP) != 0, row.id != kPanel);
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_TRUE(IsWindowEnabled(control));
  }
  // Made in the order of the table, which is the Tab order; each list has a label of no size
  // before it, which gives it its access key.
  std::vector<int> order;
  std::vector<std::string> labels;
  for (HWND child : ChildWindows(run.Control(kPanel))) {
    order.push_back(GetDlgCtrlID(child));
    if (GetDlgCtrlID(child) == 0) {
      labels.push_back(WindowText(child));
      const RECT labelAt = RectInParent(child);
      EXPECT_TRUE(IsRectEmpty(&labelAt));
    }
  }
  EXPECT_EQ(order, (std::vector<int>{0, kFolderList, 0, kFileList, kSelectAll, kOk, kCancel}));
  EXPECT_EQ(labels, (std::vector<std::string>{"&Verzeichnis", "&Name"}));
  EXPECT_TRUE(GetWindowLongPtrA(run.Control(kPanel), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  EXPECT_EQ(SendMessageA(run.Control(kSelectAll), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  const std::string bilder = run.Box().Path("Bilder\\");
  EXPECT_EQ(ComboBoxItems(run.Control(kFolderList)), (std::vector<std::string>{bilder, kChangeFolder}));
  EXPECT_EQ(SendMessageA(run.Control(kFolderList), CB_GETCURSEL, 0, 0), 0);

  HWND files = run.Files();
  EXPECT_TRUE(GetWindowLongPtrA(files, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  const auto extras = static_cast<DWORD>(SendMessageA(files, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  // A name cut off at the column's edge shows whole when pointed at.
  const DWORD wanted = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP;
  EXPECT_EQ(extras & wanted, wanted);
  EXPECT_EQ(ListViewColumnText(files, 0), "Name");
  EXPECT_EQ(ListViewColumnText(files, 1), "Typ");
  EXPECT_EQ(SendMessageA(files, LVM_GETCOLUMNWIDTH, 0, 0), 300);
  EXPECT_EQ(SendMessageA(files, LVM_GETCOLUMNWIDTH, 1, 0), 50);

  // The theme wallpaper heads the list, ticked, and is not listed a second time; folders,
  // and files of other types, are left out.
  std::vector<std::string> names = {"img0  (Standard)"};
  std::vector<std::string> types = {"JPG"};
  for (const std::string& file : Listed(run.Box(), "Bilder", {"Berg.jpg", "See.JPEG", "Wald.bmp"})) {
    const std::size_t dot = file.rfind('.');
    names.push_back(file.substr(0, dot));
    std::string type = file.substr(dot + 1);
    for (char& c : type) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    types.push_back(type);
  }
  EXPECT_EQ(run.Names(), names);
  EXPECT_EQ(run.Types(), types);
  EXPECT_EQ(run.Ticks(), (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(ListViewSelectedRows(files).empty());

  ASSERT_TRUE(run.End(kCancel));
  EXPECT_TRUE(IsWindowEnabled(run.Main()));
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.Main()) == run.ThemeList(); }, 5s)) << "the theme list lost the focus";
  EXPECT_FALSE(run.CloseAsks()) << "Abbrechen counted as a change";
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

TEST(WallpaperDialog, TicksSelectAllAndOkMakeTheThemesNewList) {
  WallpaperRun run;
  ASSERT_NE(run.Main(), nullptr);
  ASSERT_NE(run.Open(), nullptr);
  HWND files = run.Files();
  const int berg = run.RowOf("Berg");
  const int see = run.RowOf("See");
  const int wald = run.RowOf("Wald");
  ASSERT_EQ(run.Names().size(), 4u);

  ListViewClickCheckBox(files, see);
  EXPECT_TRUE(WaitUntil([&] { return run.Ticked(see); }, 5s)) << "a click on the check box did not tick";
  // Everything, then all but Berg.
  PostClick(run.Control(kSelectAll));
  EXPECT_TRUE(WaitUntil([&] { return run.Ticks() == std::vector<bool>(4, true); }, 5s));
  EXPECT_EQ(SendMessageA(run.Control(kSelectAll), BM_GETCHECK, 0, 0), BST_CHECKED);
  ListViewClickCheckBox(files, berg);
  EXPECT_TRUE(WaitUntil([&] { return !run.Ticked(berg); }, 5s));
  ASSERT_TRUE(run.End(kOk));
  EXPECT_TRUE(IsWindowEnabled(run.Main()));
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.Main()) == run.ThemeList(); }, 5s));

  // The theme's list now holds See and Wald: the dialog opens with them ticked. Unticking
  // everything and "OK" leave it empty, and that too counts as a change.
  ASSERT_NE(run.Open(), nullptr);
  std::vector<bool> expected(4, false);
  expected[0] = expected[static_cast<std::size_t>(see)] = expected[static_cast<std::size_t>(wald)] = true;
  EXPECT_EQ(run.Ticks(), expected);
  EXPECT_EQ(SendMessageA(run.Control(kSelectAll), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  PostClick(run.Control(kSelectAll));
  PostClick(run.Control(kSelectAll));
  EXPECT_TRUE(WaitUntil([&] { return run.Ticks() == std::vector<bool>{true, false, false, false}; }, 5s));
  ASSERT_TRUE(run.End(kOk));
  ASSERT_NE(run.Open(), nullptr);
  EXPECT_EQ(run.Ticks(), (std::vector<bool>{true, false, false, false}));
  ASSERT_TRUE(run.End(kCancel));
  EXPECT_TRUE(run.CloseAsks()) << "OK did not count as a change";
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

TEST(WallpaperDialog, StandardRowCannotBeUntickedNorStaySelected) {
  WallpaperRun run;
  ASSERT_NE(run.Main(), nullptr);
  ASSERT_NE(run.Open(), nullptr);
  HWND files = run.Files();

  // A file row takes both clicks as usual...
  ListViewClickRow(files, 1);
  EXPECT_TRUE(WaitUntil([&] { return ListViewSelectedRows(files) == std::vector<int>{1}; }, 5s));
  ListViewClickCheckBox(files, 1);
  EXPECT_TRUE(WaitUntil([&] { return run.Ticked(1); }, 5s));

  // ... the standard row is ticked again at once and gives up the selection.
  ListViewClickCheckBox(files, 0);
  ListViewClickRow(files, 0);
  EXPECT_TRUE(WaitUntil([&] { return ListViewSelectedRows(files).empty(); }, 5s)) << "the standard row stayed selected";
  EXPECT_TRUE(WaitUntil([&] { return run.Ticked(0); }, 5s)) << "the standard row was unticked";
  EXPECT_TRUE(ListViewSelectedRows(files).empty());

  // Unticking it through the list itself, as a keyboard would, is undone too.
  RemoteMemory memory(files, sizeof(LVITEMA));
  LVITEMA untick{};
  untick.stateMask = LVIS_STATEIMAGEMASK;
  untick.state = INDEXTOSTATEIMAGEMASK(1);
  memory.Write(&untick, sizeof untick);
  SendMessageA(files, LVM_SETITEMSTATE, 0, memory.Address());
  EXPECT_TRUE(WaitUntil([&] { return run.Ticked(0); }, 5s));
  ASSERT_TRUE(run.End(kCancel));
  EXPECT_EQ(run.Program().Wait(0ms), std::nullopt);
}

TEST(WallpaperDialog, FolderChangeThroughTheFolderChoiceDialog) {
  WallpaperRun run;
  ASSERT_NE(run.Main(), nullptr);
  const std::string bilder = run.Box().Path("Bilder\\");
  const std::string fotos = run.Box().Path("Fotos\\");
  ASSERT_NE(run.Open(), nullptr);
  const int berg = run.RowOf("Berg");
  ListViewClickCheckBox(run.Files(), berg);
  ASSERT_TRUE(WaitUntil([&] { return run.Ticked(berg); }, 5s));

  // "<Verzeichniss wechseln>" opens the folder choice on the current folder, modal to the dialog.
  auto chooseFolderEntry = [&]() -> HWND {
    HWND combo = run.Control(kFolderList);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    PostMessageA(run.Control(kPanel), WM_COMMAND, MAKEWPARAM(kFolderList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    return WaitForWindow(
        run.Program().Id(),
        [&](HWND w) { return ClassName(w) == "#32770" && GetWindow(w, GW_OWNER) == run.Dialog(); }, 10s);
  };
  HWND choice = chooseFolderEntry();
  ASSERT_NE(choice, nullptr) << "no folder-choice dialog";
  const std::vector<std::string> texts = FolderDialogTexts(choice);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Verzeichniss wechseln"), texts.end());
  EXPECT_FALSE(IsWindowEnabled(run.Dialog()));
  // Wine fills the tree one level after the other on its way to the start folder.
  EXPECT_TRUE(WaitUntil([&] { return FolderDialogSelection(choice) == "Bilder"; }, 30s))
      << "starts at " << FolderDialogSelection(choice);

  // Cancelled: folder, rows and ticks stay, and the first entry is selected again. The list
  // that had the focus has it again.
  PostMessageA(choice, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(choice, IDCANCEL)));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(choice); }, 10s));
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.Dialog()) == run.Files(); }, 5s)) << "the focus did not come back";
  EXPECT_TRUE(WaitUntil([&] { return SendMessageA(run.Control(kFolderList), CB_GETCURSEL, 0, 0) == 0; }, 5s));
  EXPECT_EQ(ComboBoxItems(run.Control(kFolderList)), (std::vector<std::string>{bilder, kChangeFolder}));
  EXPECT_EQ(run.Names().size(), 4u);
  EXPECT_TRUE(run.Ticked(berg));

  // Chosen: the new folder's files, nothing ticked, the standard row as before; "Alle
  // Auswählen/Abwählen" no longer ticked either.
  PostClick(run.Control(kSelectAll));
  ASSERT_TRUE(WaitUntil([&] { return run.Ticks() == std::vector<bool>(4, true); }, 5s));
  choice = chooseFolderEntry();
  ASSERT_NE(choice, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return FolderDialogSelection(choice) == "Bilder"; }, 30s));
  ASSERT_TRUE(FolderDialogChooseBeside(choice, "Fotos"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(choice); }, 10s));
  EXPECT_TRUE(WaitUntil([&] { return ComboBoxItems(run.Control(kFolderList)).front() == fotos; }, 5s));
  EXPECT_EQ(SendMessageA(run.Control(kFolderList), CB_GETCURSEL, 0, 0), 0);
  // The new folder's rows come when it has answered, and "OK" with them.
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(run.Control(kOk)) != FALSE; }, 5s));
  std::vector<std::string> names = {"img0  (Standard)"};
  for (const std::string& file : Listed(run.Box(), "Fotos", {"Strand.jpg", "Hafen.Bmp"})) {
    names.push_back(file.substr(0, file.rfind('.')));
  }
  EXPECT_EQ(run.Names(), names);
  EXPECT_EQ(run.Ticks(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(SendMessageA(run.Control(kSelectAll), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // The check box was clicked last before the folder choice: it has the focus again.
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.Dialog()) == run.Control(kSelectAll); }, 5s))
      << "the focus did not come back";

  // "OK" keeps only files of the new folder: the dialog then opens there with Hafen ticked.
  const int hafen = run.RowOf("Hafen");
  ListViewClickCheckBox(run.Files(), hafen);
  ASSERT_TRUE(WaitUntil([&] { return run.Ticked(hafen); }, 5s));
  ASSERT_TRUE(run.End(kOk));
  ASSERT_NE(run.Open(), nullptr);
  EXPECT_EQ(ComboBoxItems(run.Control(kFolderList)).front(), fotos);
  EXPECT_EQ(run.Types()[static_cast<std::size_t>(hafen)], "BMP");
  EXPECT_EQ(run.Ticks(), (std::vector<bool>{true, hafen == 1, hafen == 2}));
  ASSERT_TRUE(run.End(kCancel));
}

void PressKey(HWND control, WPARAM key) {
  PostMessageA(control, WM_KEYDOWN, key, 0);
  PostMessageA(control, WM_KEYUP, key, 0xC0000000);
}

TEST(WallpaperDialog, AbbrechenTheCloseBoxAndEscapeChangeNothing) {
  WallpaperRun run({.storedFiles = {"Bilder\\See.JPEG", "Bilder\\Wald.BMP"}, .position = 2});
  ASSERT_NE(run.Main(), nullptr);
  ASSERT_NE(run.Open(), nullptr);
  const int berg = run.RowOf("Berg");
  // The stored files are ticked at the start.
  std::vector<bool> stored(4, true);
  stored[static_cast<std::size_t>(berg)] = false;
  EXPECT_EQ(run.Ticks(), stored);

  // Tab walks the controls in table order.
  HWND files = run.Files();
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(run.Dialog()) == files; }, 5s));
  for (const int next : {kSelectAll, kOk, kCancel, kFolderList, kFileList}) {
    PostMessageA(FocusOf(run.Dialog()), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.Dialog()) == run.Control(next); }, 5s)) << next;
  }

  // Ticks made and then abandoned with "Abbrechen", the close box or Escape leave the list as
  // stored.
  for (const char* way : {"Abbrechen", "close box", "Escape"}) {
    SCOPED_TRACE(way);
    ListViewClickCheckBox(run.Files(), berg);
    ASSERT_TRUE(WaitUntil([&] { return run.Ticked(berg); }, 5s));
    if (way == std::string("Abbrechen")) {
      ASSERT_TRUE(run.End(kCancel));
    } else {
      if (way == std::string("Escape")) {
        PressKey(run.Files(), VK_ESCAPE);
      } else {
        PostMessageA(run.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(run.Dialog()); }, 10s));
    }
    EXPECT_TRUE(IsWindowEnabled(run.Main()));
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.Main()) == run.ThemeList(); }, 5s));
    ASSERT_NE(run.Open(), nullptr);
    EXPECT_EQ(run.Ticks(), stored);
  }
  ASSERT_TRUE(run.End(kCancel));
  EXPECT_FALSE(run.CloseAsks()) << "a cancelled dialog counted as a change";
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

// Enter is "OK" wherever the focus is; the access keys reach the controls.
TEST(WallpaperDialog, EnterConfirmsAndTheAccessKeysReachTheControls) {
  WallpaperRun run;
  ASSERT_NE(run.Main(), nullptr);
  ASSERT_NE(run.Open(), nullptr);
  // Alt+A ticks "Alle Auswählen/Abwählen" and with it every file; Alt+N goes back to the list.
  PostMessageW(run.Files(), WM_SYSCHAR, L'a', 1 << 29);
  ASSERT_TRUE(WaitUntil([&] { return run.Ticks() == std::vector<bool>(4, true); }, 5s));
  PostMessageW(FocusOf(run.Dialog()), WM_SYSCHAR, L'n', 1 << 29);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(run.Dialog()) == run.Files(); }, 5s));
  PostMessageW(run.Files(), WM_SYSCHAR, L'v', 1 << 29);
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.Dialog()) == run.Control(kFolderList); }, 5s));

  PressKey(run.Control(kFolderList), VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(run.Dialog()); }, 10s)) << "Enter did not end the dialog";
  ASSERT_NE(run.Open(), nullptr);
  EXPECT_EQ(run.Ticks(), std::vector<bool>(4, true)) << "Enter did not store the ticks";
  PostMessageW(run.Files(), WM_SYSCHAR, L'b', 1 << 29);  // Abbrechen
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(run.Dialog()); }, 10s));
  EXPECT_TRUE(run.CloseAsks()) << "Enter did not count as a change";
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

// Names outside Windows-1252 are not offered: through the ANSI listing "\u0151.jpg" and
// "\u03A9.jpg" became rows "o" and "O", stored as files that are not there or, beside a real
// o.jpg, as that other picture.
TEST(WallpaperDialog, NamesTheCodePageCannotExpressAreLeftOut) {
  WallpaperRun run;
  ASSERT_NE(run.Main(), nullptr);
  const std::string bilder = run.Box().Path("Bilder\\");
  for (const wchar_t* name : {L"\u0151.jpg", L"\u03A9.jpg"}) {
    const std::wstring path = std::wstring(bilder.begin(), bilder.end()) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  WriteFile(bilder + "o.jpg", "x");
  WriteFile(bilder + "Zo\xEB.jpg", "x");  // beyond ASCII, but in the code page
  ASSERT_NE(run.Open(), nullptr);
  std::vector<std::string> names = run.Names();
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"img0  (Standard)", "Berg", "See", "Wald", "Zo\xEB", "o"}));

  // Everything ticked and confirmed, then opened again: the stored list ticks the real o.jpg.
  PostClick(run.Control(kSelectAll));
  ASSERT_TRUE(WaitUntil([&] { return run.Ticked(run.RowOf("o")); }, 5s));
  ASSERT_TRUE(run.End(kOk));
  ASSERT_NE(run.Open(), nullptr);
  EXPECT_TRUE(run.Ticked(run.RowOf("o")));
  EXPECT_TRUE(run.Ticked(run.RowOf("Zo\xEB")));
  EXPECT_EQ(run.Names().size(), 6u);
  ASSERT_TRUE(run.End(kCancel));
  EXPECT_TRUE(run.CloseAsks());
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

TEST(WallpaperDialog, WithoutThemeWallpaperItStartsInProgramFiles) {
  // Wine gives every process its own "ProgramFiles", the same for the program and this test.
  char programFiles[MAX_PATH] = "";
  ASSERT_NE(GetEnvironmentVariableA("ProgramFiles", programFiles, MAX_PATH), 0u);
  WallpaperRun run({.storedFiles = {}, .position = 0, .themeWallpaper = false});
  ASSERT_NE(run.Main(), nullptr);
  ASSERT_NE(run.Open(), nullptr);
  EXPECT_EQ(ComboBoxItems(run.Control(kFolderList)),
            (std::vector<std::string>{std::string(programFiles) + "\\", kChangeFolder}));
  EXPECT_EQ(run.Names().front(), "<Kein Bild>  (Standard)");
  EXPECT_EQ(run.Types().front(), "");
  EXPECT_EQ(run.Ticks().front(), true);
  ASSERT_TRUE(run.End(kCancel));
}

// The list made in the dialog goes into the settings file with "Übernehmen"; with this theme
// alone in the list, every due sign-in comes back to it and moves its list on: the first
// picture, the second, then the theme's own wallpaper.
TEST(WallpaperDialog, UebernehmenStoresTheListAndTheLauncherCyclesThroughIt) {
  ScopedAutostartLink noLink;
  ASSERT_TRUE(doubles::RegisterThemeOpenerDouble());

  WallpaperRun run;
  ASSERT_NE(run.Main(), nullptr);
  ASSERT_NE(run.Open(), nullptr);
  ListViewClickCheckBox(run.Files(), run.RowOf("Berg"));
  ListViewClickCheckBox(run.Files(), run.RowOf("Wald"));
  ASSERT_TRUE(WaitUntil([&] { return run.Ticked(run.RowOf("Berg")) && run.Ticked(run.RowOf("Wald")); }, 5s));
  ASSERT_TRUE(run.End(kOk));
  ComboBoxChoose(GetDlgItem(run.Main(), kMainIdBase + kInterval), 0);  // every sign-in
  PostClick(GetDlgItem(run.Main(), kMainIdBase + kApply));
  ASSERT_EQ(run.Program().Wait(30s), DWORD{0}) << "\xDC" "bernehmen did not end the program";

  // The ticked files in the order of the rows, named as the rows show them (the type in upper
  // case), then position 0: the theme was just applied with its own wallpaper.
  std::string list;
  for (std::string file : Listed(run.Box(), "Bilder", {"Berg.jpg", "Wald.bmp"})) {
    for (std::size_t i = file.rfind('.'); i < file.size(); ++i) {
      file[i] = static_cast<char>(toupper(static_cast<unsigned char>(file[i])));
    }
    list += run.Box().Path("Bilder\\" + file) + "*";
  }
  const std::string saved = ReadFile(run.SettingsFile());
  EXPECT_NE(saved.find("[Wallpapers]\r\n; \r\nEntry0 = " + list + "0\r\n"), std::string::npos) << saved;

  const std::string launcher = run.Box().CopyProgram("Vistrel_Launch.exe");
  ScopedWindowsVersion windows10("Vistrel_Launch.exe", "win10");
  const std::string first = list.substr(0, list.find('*'));
  const std::string second = list.substr(first.size() + 1, list.size() - first.size() - 2);
  const struct {
    int position;
    std::string desktop;  // the wallpaper Windows is told to use; "" for none set
  } kRuns[] = {{1, first}, {2, second}, {0, ""}};
  for (const auto& expected : kRuns) {
    SCOPED_TRACE(expected.position);
    ResetDesktopWallpaper();
    Process process(launcher, {{"APPDATA", run.Box().Path("AppData")}});
    ASSERT_EQ(process.Wait(60s), DWORD{0});
    const std::string rotated = ReadFile(run.SettingsFile());
    EXPECT_NE(rotated.find("Entry0 = " + list + std::to_string(expected.position) + "\r\n"), std::string::npos)
        << rotated;
    EXPECT_EQ(DesktopWallpaper(), expected.desktop);
  }
}

TEST(WallpaperDialog, At150PercentTheLayoutScalesAndAFullListNeedsNoHorizontalBar) {
  ScopedDisplayScale scale(144);
  WallpaperRun run;
  ASSERT_NE(run.Main(), nullptr);
  // More pictures than the list shows at once.
  for (int i = 0; i < 30; ++i) WriteFile(run.Box().Path("Bilder\\Foto " + std::to_string(i) + ".jpg"), "x");
  HWND dialog = run.Open();
  ASSERT_NE(dialog, nullptr);

  RECT client{};
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 615);
  EXPECT_EQ(client.bottom, 588);
  for (const ControlRow& row : kLayout) {
    SCOPED_TRACE(row.id);
    const RECT at = RectInParent(run.Control(row.id));
    EXPECT_TRUE(IsAtOneAndAHalf(at, row.x, row.y, row.width, row.height))
        << at.left << "," << at.top << " " << at.right - at.left << "x" << at.bottom - at.top;
  }

  // The vertical bar shows; the last column has made room for it.
  HWND files = run.Files();
  EXPECT_EQ(run.Names().size(), 34u) << run.Box().List("Bilder").size();
  EXPECT_TRUE(WaitUntil([&] { return SendMessageA(files, LVM_GETCOLUMNWIDTH, 1, 0) < 75; }, 5s));
  const auto style = GetWindowLongPtrA(files, GWL_STYLE);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_FALSE(style & WS_HSCROLL) << "a horizontal scroll bar for a few pixels";
  RECT listClient{};
  GetClientRect(files, &listClient);
  EXPECT_EQ(SendMessageA(files, LVM_GETCOLUMNWIDTH, 0, 0), 450);
  EXPECT_EQ(450 + SendMessageA(files, LVM_GETCOLUMNWIDTH, 1, 0), listClient.right) << "narrower than needed";
  ASSERT_TRUE(run.End(kCancel));
}

}  // namespace
}  // namespace vistrel::e2e
