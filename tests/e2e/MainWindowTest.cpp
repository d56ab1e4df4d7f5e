// The real Vistrel.exe driven from outside: its window against the layout table, and the
// commands with their questions and the open-file dialog.
#include "e2e/support/Gui.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>
#include <shlobj.h>

#include <algorithm>

namespace vistrel::e2e {
namespace {

// The controls' window ids are their numbers plus 100.
constexpr int kIdBase = 100;
enum : int { kAdd = 1, kRemove, kIntervalLabel, kIntervalEnd, kInterval, kApply, kDeactivate, kFrame, kList,
             kPreview, kLogonSound };

const char kTitle[] = "Vistrel v1.6";

// One run of the settings program in a sandbox of its own.
class SettingsRun {
 public:
  // `settings`: the content of the settings file, written before the start (none when empty).
  explicit SettingsRun(const std::string& windowsVersion = "win10", bool autostartLink = false,
                       const std::string& settings = "")
      : box_("settings"), version_("Vistrel.exe", windowsVersion), link_(autostartLink) {
    const std::string exe = box_.CopyProgram("Vistrel.exe");
    CreateDirectoryA(box_.Path("AppData").c_str(), nullptr);
    if (!settings.empty()) {
      CreateDirectoryA(box_.Path("AppData\\Vistrel").c_str(), nullptr);
      WriteFile(box_.Path("AppData\\Vistrel\\Vistrel.ini"), settings);
    }
    process_.emplace(exe, std::map<std::string, std::string>{{"APPDATA", box_.Path("AppData")}});
    main_ = WaitForTitledWindow(process_->Id(), kTitle, 20s);
  }

  Sandbox& Box() { return box_; }
  Process& Program() { return *process_; }
  HWND Main() const { return main_; }
  HWND Control(int number) const {
    return number == kList ? GetDlgItem(Control(kFrame), kIdBase + kList) : GetDlgItem(main_, kIdBase + number);
  }
  bool Enabled(int number) const { return IsWindowEnabled(Control(number)) != FALSE; }

  HWND WaitForQuestion() { return WaitForMessageBox(process_->Id(), 10s); }

  // "Hinzufügen" with the dialog shown in `folder`, choosing `names` there.
  void Add(const std::string& folder, const std::string& names) {
    PostClick(Control(kAdd));
    HWND dialog = WaitForTitledWindow(process_->Id(), "Theme(s) w\xE4hlen", 10s);
    ASSERT_NE(dialog, nullptr) << "no open-file dialog";
    OpenFileDialogChoose(dialog, folder);
    const std::string shown = folder.substr(0, folder.size() - 1);
    ASSERT_TRUE(WaitUntil([&] { return OpenFileDialogFolder(dialog) == shown; }, 10s));
    OpenFileDialogChoose(dialog, names);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 10s)) << "the dialog stayed open";
  }

  // The enabled states of everything a selection turns on, in the order of the layout table.
  std::vector<bool> SelectionControls() const {
    std::vector<bool> states;
    for (int number : {kRemove, kIntervalLabel, kInterval, kIntervalEnd, kApply, kPreview, kLogonSound}) {
      states.push_back(Enabled(number));
    }
    return states;
  }

  // Selects rows as the user does and waits until the program shows `states` (the selection may
  // pass through other states on the way).
  void Select(const std::vector<int>& rows, const std::vector<bool>& states) {
    ListViewSelect(Control(kList), rows);
    EXPECT_TRUE(WaitUntil([&] { return SelectionControls() == states; }, 10s))
        << "the selection refresh did not show the expected states";
  }

  std::vector<std::string> Rows() const { return ListViewRows(Control(kList)); }

 private:
  Sandbox box_;
  ScopedWindowsVersion version_;
  ScopedAutostartLink link_;
  std::optional<Process> process_;
  HWND main_ = nullptr;
};

struct ControlRow {
  int number;
  const char* windowClass;
  int x, y, width, height;
  const char* text;
  DWORD typeMask;
  DWORD type;
  DWORD alsoSet;
  bool tabStop;
  bool enabled;
};

const char kPreviewName[] =
    "Vorschau des Themes. Klicken Sie hier um weitere Wallpapers zum gew\xE4hlten Theme hinzuzuf\xFCgen";

// The layout table, as the user sees it at start-up (no theme selected, no autostart link). The
// texts carry their access keys; the interval label shows its key, so it has no SS_NOPREFIX.
const ControlRow kLayout[] = {
    {kAdd, "Button", 535, 38, 124, 36, "&Hinzuf\xFCgen", BS_TYPEMASK, BS_PUSHBUTTON, 0, true, true},
    {kRemove, "Button", 535, 78, 124, 36, "&Entfernen", BS_TYPEMASK, BS_PUSHBUTTON, 0, true, false},
    {kLogonSound, "Button", 23, 455, 245, 22, "&Anmeldesound unter Windows 8 wiedergeben", BS_TYPEMASK,
     BS_AUTOCHECKBOX, 0, true, false},
    {kIntervalLabel, "Static", 18, 492, 114, 22, "&Wechsel der Themes", SS_TYPEMASK, SS_RIGHT, 0, false, false},
    {kInterval, "ComboBox", 151, 489, 133, 22, nullptr, 0x3, CBS_DROPDOWNLIST, 0, true, false},
    {kIntervalEnd, "Static", 300, 492, 71, 26, "durchf\xFChren", SS_TYPEMASK, SS_LEFT, SS_NOPREFIX, false, false},
    {kApply, "Button", 411, 484, 120, 30, "&\xDC"
                                          "bernehmen",
     BS_TYPEMASK, BS_PUSHBUTTON, 0, true, false},
    {kDeactivate, "Button", 543, 484, 120, 30, "&Deaktivieren", BS_TYPEMASK, BS_PUSHBUTTON, 0, true, false},
    {kPreview, "Button", 530, 140, 135, 100, kPreviewName, BS_TYPEMASK, BS_OWNERDRAW, 0, true, false},
    {kFrame, "VistrelListFrame", 17, 16, 502, 428, "", 0, 0, WS_DLGFRAME, false, true},
    {kList, "SysListView32", 15, 15, 466, 392, "Verf\xFCgbare Windows-Themes", LVS_TYPEMASK, LVS_REPORT,
     LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, true, true},
};

TEST(MainWindow, LayoutMatchesTheTable) {
  SettingsRun run("win10");
  HWND main = run.Main();
  ASSERT_NE(main, nullptr);

  RECT client{};
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 676);
  EXPECT_EQ(client.bottom, 550);
  const auto style = static_cast<DWORD>(GetWindowLongPtrA(main, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
            DWORD{WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX});
  RECT outer{};
  GetWindowRect(main, &outer);
  EXPECT_EQ(outer.left, std::max(0L, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2));
  EXPECT_EQ(outer.top, std::max(0L, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2));
  // (Class data and WM_GETFONT do not cross processes under Wine: the window test checks those.)

  for (const ControlRow& row : kLayout) {
    SCOPED_TRACE(row.number);
    HWND control = run.Control(row.number);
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
    EXPECT_EQ((controlStyle & WS_TABSTOP) != 0, row.tabStop);
    EXPECT_EQ(run.Enabled(row.number), row.enabled);
    EXPECT_TRUE(IsWindowVisible(control));
  }

  // Made in the order of reading, which is also the Tab order: the preview button right after
  // "Entfernen"; the status bar comes first.
  std::vector<int> order;
  for (HWND child : ChildWindows(main)) order.push_back(GetDlgCtrlID(child) - kIdBase);
  EXPECT_EQ(order, (std::vector<int>{0, kAdd, kRemove, kPreview, kLogonSound, kIntervalLabel, kInterval, kIntervalEnd,
                                     kApply, kDeactivate, kFrame}));
  // Before the list, a label of no size that gives it its access key.
  const std::vector<HWND> inFrame = ChildWindows(run.Control(kFrame));
  ASSERT_EQ(inFrame.size(), 2u);
  EXPECT_EQ(inFrame[1], run.Control(kList));
  EXPECT_EQ(WindowText(inFrame[0]), "&Verf\xFCgbare Windows-Themes");
  const RECT labelAt = RectInParent(inFrame[0]);
  EXPECT_TRUE(IsRectEmpty(&labelAt));
  EXPECT_TRUE(GetWindowLongPtrA(run.Control(kFrame), GWL_EXSTYLE) & WS_EX_CONTROLPARENT) << "Tab skips the list";
  EXPECT_EQ(FocusOf(main), run.Control(kList));

  HWND list = run.Control(kList);
  EXPECT_TRUE(GetWindowLongPtrA(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_FALSE(GetWindowLongPtrA(list, GWL_STYLE) & (LVS_SINGLESEL | LVS_EDITLABELS));
  const auto listExtras = static_cast<DWORD>(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  // A row cut off at the edge shows its whole path when pointed at.
  const DWORD wanted = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP;
  EXPECT_EQ(listExtras & (wanted | LVS_EX_CHECKBOXES), wanted);
  EXPECT_EQ(ListViewColumnText(list, 0), "Verf\xFC"
                                         "gbare Windows-Themes");
  EXPECT_EQ(ListViewColumnText(list, 1), "") << "more than one column";
  RECT listClient{};
  GetClientRect(list, &listClient);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), listClient.right) << "the column does not fill the list";

  HWND combo = run.Control(kInterval);
  EXPECT_EQ(ComboBoxItems(combo),
            (std::vector<std::string>{"Nach jedem Neustart", "Jeden Tag", "Alle zwei Tage", "Alle drei Tage",
                                      "Alle vier Tage", "Alle f\xFCnf Tage", "Alle sechs Tage", "Alle sieben Tage"}));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  RECT droppedRect{};  // the system carries the standard controls' structures across itself
  SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&droppedRect));
  EXPECT_GE(droppedRect.bottom - droppedRect.top - 22, 8 * SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0))
      << "the drop-down list cannot show all eight intervals";

  HWND status = GetDlgItem(main, kIdBase);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(ClassName(status), STATUSCLASSNAMEA);
  EXPECT_FALSE(GetWindowLongPtrA(status, GWL_STYLE) & SBARS_SIZEGRIP);
  const RECT bar = RectInParent(status);
  EXPECT_EQ(bar.bottom, 550);
  EXPECT_GE(bar.bottom - bar.top, 18);
  EXPECT_EQ(StatusBarEdges(status), (std::vector<int>{50, 673}));
  const StatusField style0 = StatusBarField(status, 0);
  EXPECT_EQ(style0.text, "\tStyle");  // the tab centres it
  EXPECT_EQ(style0.type, SBT_POPOUT);
  const StatusField style1 = StatusBarField(status, 1);
  EXPECT_EQ(style1.text, "");
  EXPECT_EQ(style1.type, SBT_POPOUT);

  std::vector<HWND> tooltips;
  for (HWND window : TopLevelWindows(run.Program().Id())) {
    if (ClassName(window) == TOOLTIPS_CLASSA && GetWindow(window, GW_OWNER) == main) tooltips.push_back(window);
  }
  ASSERT_EQ(tooltips.size(), 1u) << "one tooltip control serves the whole window";
  EXPECT_EQ(GetWindowLongPtrA(tooltips[0], GWL_STYLE) & (TTS_ALWAYSTIP | TTS_NOPREFIX), TTS_ALWAYSTIP | TTS_NOPREFIX);
  std::vector<std::pair<HWND, std::string>> tools;
  for (const Tool& tool : TooltipTools(tooltips[0])) tools.emplace_back(tool.window, tool.text);
  using Tip = std::pair<HWND, std::string>;
  EXPECT_EQ(tools, (std::vector<Tip>{
                       {run.Control(kPreview),
                        "Klicken Sie hier um weitere Wallpapers zum gew\xE4hlten Theme hinzuzuf\xFCgen"},
                       {run.Control(kApply), "\xDC"
                                             "bernimmt das ausgew\xE4hlte Theme und startet die Rotation"},
                       {run.Control(kDeactivate),
                        "Stoppt die Rotation und entfernt die Verkn\xFCpfung aus dem Autostart-Ordner"},
                   }));

  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0}) << "closing without changes must not ask";
}

TEST(MainWindow, LogonSoundBoxIsTickedAboveWindows7) {
  // "" is the prefix default, Windows 7 workstation.
  for (const auto& [version, ticked] : {std::pair<const char*, bool>{"", false}, {"win81", true}}) {
    SCOPED_TRACE(*version ? version : "win7");
    SettingsRun run(version);
    ASSERT_NE(run.Main(), nullptr);
    EXPECT_EQ(SendMessageA(run.Control(kLogonSound), BM_GETCHECK, 0, 0), ticked ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_FALSE(run.Enabled(kLogonSound));
    PostMessageA(run.Main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
  }
}


TEST(MainWindow, TabMovesTheFocusAndEnterOrEscapeClickNothing) {
  SettingsRun run("win10", true);
  ASSERT_NE(run.Main(), nullptr);
  HWND list = run.Control(kList);
  ASSERT_EQ(FocusOf(run.Main()), list);
  // Dialog keys send the ids 1 and 2 for Enter and Escape: they must not reach "Hinzufügen" or
  // "Entfernen".
  for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
    PostMessageA(list, WM_KEYDOWN, key, 0);
    PostMessageA(list, WM_KEYUP, key, 0xC0000000);
  }
  EXPECT_EQ(WaitForTitledWindow(run.Program().Id(), "Theme(s) w\xE4hlen", 1s), nullptr) << "Enter added themes";
  EXPECT_EQ(WaitForMessageBox(run.Program().Id(), 1s), nullptr);

  // From the list (the last control) Tab wraps to the first one that is enabled.
  for (const int next : {kAdd, kDeactivate, kList}) {
    PostMessageA(FocusOf(run.Main()), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.Main()) == run.Control(next); }, 5s)) << next;
  }
  PostMessageA(run.Main(), WM_CLOSE, 0, 0);
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

// Waits until the program has handled what was posted to it before.
void Settle(HWND window) { SendMessageA(window, WM_NULL, 0, 0); }

void PostAltKey(HWND control, wchar_t letter) { PostMessageW(control, WM_SYSCHAR, letter, 1 << 29); }

// From the keyboard alone: the access keys reach their controls, changing the interval or the
// check box keeps the focus there, and Tab follows the reading order.
TEST(MainWindow, AccessKeysAndKeyboardChangesKeepTheFocus) {
  SettingsRun run("win10", true, "[LastChange]\r\nCurrentThemeNumber=0\r\n[Themes]\r\nEntry0=C:\\a.theme\r\n");
  ASSERT_NE(run.Main(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return run.Enabled(kInterval) && run.Enabled(kPreview); }, 10s));
  HWND main = run.Main();
  HWND combo = run.Control(kInterval);

  // Alt+W: the label hands on to the combo box; Down there chooses the next interval and the
  // focus stays, so that the next Down goes on.
  PostAltKey(FocusOf(main), L'w');
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == combo; }, 5s));
  for (const LRESULT interval : {1, 2}) {
    PostMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageA(combo, CB_GETCURSEL, 0, 0) == interval; }, 5s));
    Settle(main);
    EXPECT_EQ(FocusOf(main), combo) << "the focus left the combo box";
  }

  // Alt+A ticks the check box; Space unticks it, and the focus stays on it.
  HWND box = run.Control(kLogonSound);
  ASSERT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  PostAltKey(FocusOf(main), L'a');
  ASSERT_TRUE(WaitUntil([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, 5s));
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == box; }, 5s));
  PostMessageA(box, WM_KEYDOWN, VK_SPACE, 0);
  PostMessageA(box, WM_KEYUP, VK_SPACE, 0xC0000000);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 5s));
  Settle(main);
  EXPECT_EQ(FocusOf(main), box) << "Space sent the focus away";

  // Alt+V reaches the list; Tab goes on in reading order, the preview button after "Entfernen".
  PostAltKey(box, L'v');
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == run.Control(kList); }, 5s));
  for (const int next : {kAdd, kRemove, kPreview, kLogonSound, kInterval, kApply, kDeactivate, kList}) {
    PostMessageA(FocusOf(main), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(main) == run.Control(next); }, 5s)) << next;
  }

  // The buttons' keys click them: Alt+E and Alt+D ask their questions, Alt+H opens the dialog.
  for (const wchar_t key : {L'e', L'd'}) {
    PostAltKey(FocusOf(main), key);
    HWND question = run.WaitForQuestion();
    ASSERT_NE(question, nullptr) << static_cast<char>(key);
    AnswerMessageBox(question, IDNO);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }, 10s));
  }
  PostAltKey(FocusOf(main), L'h');
  HWND dialog = WaitForTitledWindow(run.Program().Id(), "Theme(s) w\xE4hlen", 10s);
  ASSERT_NE(dialog, nullptr) << "Alt+H opened nothing";
  OpenFileDialogCancel(dialog);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 10s));

  PostMessageA(main, WM_CLOSE, 0, 0);
  HWND question = run.WaitForQuestion();
  ASSERT_NE(question, nullptr);
  AnswerMessageBox(question, IDYES);
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

// IID_IAccessible, spelt out: MinGW's oleacc and uuid libraries both define it.
const IID kAccessibleInterface = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// What a screen reader says for a control: the name of its accessible object.
std::wstring AccessibleName(HWND control) {
  IAccessible* object = nullptr;
  std::wstring name;
  if (SUCCEEDED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), kAccessibleInterface,
                                           reinterpret_cast<void**>(&object)))) {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (object->get_accName(self, &text) == S_OK && text) name.assign(text, SysStringLen(text));
    SysFreeString(text);
    object->Release();
  }
  return name;
}

TEST(MainWindow, ScreenReadersNameEveryControl) {
  SettingsRun run("win10");
  ASSERT_NE(run.Main(), nullptr);
  CoInitialize(nullptr);
  const std::pair<int, std::wstring> names[] = {
      {kAdd, L"Hinzufügen"},
      {kRemove, L"Entfernen"},
      // The picture alone says nothing: the name says what it is and what a click does.
      {kPreview, L"Vorschau des Themes. Klicken Sie hier um weitere Wallpapers zum gewählten Theme hinzuzufügen"},
      {kLogonSound, L"Anmeldesound unter Windows 8 wiedergeben"},
      {kApply, L"Übernehmen"},
      {kDeactivate, L"Deaktivieren"},
      {kList, L"Verfügbare Windows-Themes"},
  };
  for (const auto& [control, name] : names) {
    SCOPED_TRACE(control);
    EXPECT_TRUE(AccessibleName(run.Control(control)) == name);
  }
  CoUninitialize();
  PostMessageA(run.Main(), WM_CLOSE, 0, 0);
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

TEST(MainWindow, AddSelectRemoveAndClose) {
  SettingsRun run("win10");
  ASSERT_NE(run.Main(), nullptr);
  Sandbox& box = run.Box();
  WriteFile(box.Path("a.theme"), "[Theme]\r\n");
  WriteFile(box.Path("empty.theme"), "");
  WriteFile(box.Path("b.themepack"), "MSCF");
  CreateDirectoryA(box.Path("folder.theme").c_str(), nullptr);

  // Empty, missing and folder entries are dropped without a word; the others keep the order.
  PostClick(run.Control(kAdd));
  HWND dialog = WaitForTitledWindow(run.Program().Id(), "Theme(s) w\xE4hlen", 10s);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), run.Main());
  EXPECT_EQ(OpenFileDialogTypes(dialog),
            (std::vector<std::string>{"All Supported Themes", "Themes (*.theme)", "Win7-ThemePacks (*.themepack)",
                                      "Win8-ThemePacks (*.deskthemepack)"}));
  EXPECT_EQ(SendMessageA(GetDlgItem(dialog, 0x470), CB_GETCURSEL, 0, 0), 0);
  // No row, no folder used yet: where Windows keeps its themes (the prefix has no user themes).
  std::string folder = OpenFileDialogFolder(dialog);
  for (char& c : folder) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(folder, "c:\\windows\\resources\\themes");
  OpenFileDialogCancel(dialog);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 10s));
  EXPECT_TRUE(run.Rows().empty());

  run.Add(box.Dir(), "\"empty.theme\" \"a.theme\" \"gone.theme\" \"folder.theme\" \"b.themepack\"");
  const std::vector<std::string> added = {box.Path("a.theme"), box.Path("b.themepack")};
  EXPECT_EQ(run.Rows(), added);
  // The first added row is selected, ready for "Übernehmen".
  EXPECT_EQ(ListViewSelectedRows(run.Control(kList)), std::vector<int>{0});
  EXPECT_TRUE(WaitUntil([&] { return run.Enabled(kApply); }, 10s));
  EXPECT_EQ(FocusOf(run.Main()), run.Control(kList));

  // The dialog starts in the folder used last.
  PostClick(run.Control(kAdd));
  dialog = WaitForTitledWindow(run.Program().Id(), "Theme(s) w\xE4hlen", 10s);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(OpenFileDialogFolder(dialog) + "\\", box.Dir());
  OpenFileDialogChoose(dialog, box.Path("a.theme"));  // the same path again is another row
  ASSERT_TRUE(WaitUntil([&] { return run.Rows().size() == 3; }, 10s));

  // A ".theme" row offers the wallpaper dialog, a theme pack does not; the lowest row counts.
  using States = std::vector<bool>;
  run.Select({0}, States{true, true, true, true, true, true, true});
  run.Select({1}, States{true, true, true, true, true, false, true});
  run.Select({2, 0}, States{true, true, true, true, true, true, true});
  run.Select({1, 2}, States{true, true, true, true, true, false, true});

  // Removing asks first; No keeps everything.
  PostClick(run.Control(kRemove));
  HWND question = run.WaitForQuestion();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(WindowText(question), "Frage");
  EXPECT_EQ(MessageBoxText(question), "M\xF6"
                                      "chten Sie die gew\xE4hlten Themes wirklich aus der Liste entfernen ?");
  EXPECT_EQ(GetWindow(question, GW_OWNER), run.Main());
  EXPECT_NE(GetDlgItem(question, IDYES), nullptr);
  EXPECT_NE(GetDlgItem(question, IDNO), nullptr);
  EXPECT_EQ(GetDlgItem(question, IDCANCEL), nullptr);
  EXPECT_NE(SendMessageA(GetDlgItem(question, 0x0440), STM_GETICON, 0, 0), 0) << "no icon";
  AnswerMessageBox(question, IDNO);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }, 10s));
  EXPECT_EQ(run.Rows().size(), 3u);

  PostClick(run.Control(kRemove));
  question = run.WaitForQuestion();
  ASSERT_NE(question, nullptr);
  AnswerMessageBox(question, IDYES);
  ASSERT_TRUE(WaitUntil([&] { return run.Rows().size() == 1; }, 10s));
  EXPECT_EQ(run.Rows(), std::vector<std::string>{box.Path("a.theme")});
  EXPECT_TRUE(WaitUntil([&] { return run.SelectionControls() == States(7, false); }, 10s))
      << "the selection refresh did not run";
  EXPECT_EQ(FocusOf(run.Main()), run.Control(kList));

  // Something changed: closing asks, and No keeps the window with its rows.
  PostMessageA(run.Main(), WM_CLOSE, 0, 0);
  question = run.WaitForQuestion();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(WindowText(question), "Programm beenden");
  EXPECT_EQ(MessageBoxText(question), "M\xF6"
                                      "chten Sie wirklich alle \xC4nderungen verwerfen ?");
  AnswerMessageBox(question, IDNO);
  EXPECT_FALSE(run.Program().Wait(1s)) << "No ended the program";
  EXPECT_TRUE(IsWindowVisible(run.Main()));
  EXPECT_EQ(run.Rows().size(), 1u);

  PostMessageA(run.Main(), WM_CLOSE, 0, 0);
  question = run.WaitForQuestion();
  ASSERT_NE(question, nullptr);
  AnswerMessageBox(question, IDYES);
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
  EXPECT_TRUE(run.Box().List("AppData\\Vistrel").empty()) << "closing wrote something";
}

TEST(MainWindow, DoubleClickOnARowAppliesAndEnds) {
  SettingsRun run("win10");
  ASSERT_NE(run.Main(), nullptr);
  WriteFile(run.Box().Path("a.theme"), "[Theme]\r\n");
  run.Add(run.Box().Dir(), "\"a.theme\"");
  ASSERT_EQ(run.Rows().size(), 1u);

  HWND list = run.Control(kList);
  const RECT row = ListViewRowRect(list, 0);
  const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(list, WM_LBUTTONUP, 0, at);
  PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageA(list, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0}) << "the double-click did not apply";
  EXPECT_TRUE(FileExists(AutostartLink())) << "no autostart link";
  for (HWND window : TopLevelWindows(run.Program().Id())) {
    EXPECT_FALSE(ClassName(window) == "#32770") << "a question appeared: " << MessageBoxText(window);
  }
}

TEST(MainWindow, DeactivateRemovesTheAutostartLinkAfterYes) {
  SettingsRun run("win10", true);
  ASSERT_NE(run.Main(), nullptr);
  ASSERT_TRUE(run.Enabled(kDeactivate)) << "the link is there, even empty";

  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    PostClick(run.Control(kDeactivate));
    HWND question = run.WaitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(WindowText(question), "Frage");
    EXPECT_EQ(MessageBoxText(question), "M\xF6"
                                        "chten Sie die Rotation wirklich stoppen ?");
    AnswerMessageBox(question, answer);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }, 10s));
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(run.Main()) == run.Control(kList); }, 10s));
    EXPECT_EQ(FileExists(AutostartLink()), answer == IDNO);
    EXPECT_EQ(run.Enabled(kDeactivate), answer == IDNO);
  }

  // The settings are not concerned: closing asks nothing.
  PostMessageA(run.Main(), WM_CLOSE, 0, 0);
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

TEST(MainWindow, ClosingAsksOnlyAfterAChange) {
  const std::string settings =
      "[Rotation]\r\nStepWide=3\r\n[LastChange]\r\nCurrentThemeNumber=0\r\n"
      "[Themes]\r\nEntry0=C:\\Themes\\a.theme\r\nEntry1=C:\\Themes\\b.theme\r\n";
  enum class Step { Nothing, LoadedIntervalAgain, OtherInterval, CheckBox, RemoveAnsweredNo };
  const std::pair<Step, bool> cases[] = {
      {Step::Nothing, false},      {Step::LoadedIntervalAgain, false}, {Step::OtherInterval, true},
      {Step::CheckBox, true},      {Step::RemoveAnsweredNo, false},
  };
  for (const auto& [step, asks] : cases) {
    SCOPED_TRACE(static_cast<int>(step));
    SettingsRun run("win10", false, settings);
    ASSERT_NE(run.Main(), nullptr);
    ASSERT_EQ(run.Rows().size(), 2u);
    ASSERT_TRUE(WaitUntil([&] { return run.Enabled(kApply); }, 10s)) << "the stored theme is not selected";
    switch (step) {
      case Step::LoadedIntervalAgain: ComboBoxChoose(run.Control(kInterval), 3); break;
      case Step::OtherInterval: ComboBoxChoose(run.Control(kInterval), 1); break;
      case Step::CheckBox: {
        // With the mouse: only then does the program hand the focus back to the list. A posted
        // BM_CLICK counts as the keyboard, and leaves the focus on the box whenever the window
        // happens to be active (seen on a busy machine).
        PostLeftClick(run.Control(kLogonSound), {5, 5});
        break;
      }
      case Step::RemoveAnsweredNo: {
        PostClick(run.Control(kRemove));
        HWND question = run.WaitForQuestion();
        ASSERT_NE(question, nullptr);
        AnswerMessageBox(question, IDNO);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }, 10s));
        break;
      }
      case Step::Nothing: break;
    }
    if (step != Step::Nothing) {
      ASSERT_TRUE(WaitUntil([&] { return FocusOf(run.Main()) == run.Control(kList); }, 10s));
    }

    PostMessageA(run.Main(), WM_CLOSE, 0, 0);
    if (asks) {
      HWND question = run.WaitForQuestion();
      ASSERT_NE(question, nullptr) << "closing after a change did not ask";
      EXPECT_EQ(WindowText(question), "Programm beenden");
      AnswerMessageBox(question, IDYES);
    }
    EXPECT_EQ(run.Program().Wait(10s), DWORD{0}) << "closing without a change asked or hung";
  }
}

// The window's GUI font as a program at `dpi` has it: the stock font of this process (at 96
// DPI) at the same size in points.
class FontAtDpi {
 public:
  explicit FontAtDpi(int dpi) {
    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfHeight = -MulDiv(MulDiv(-font.lfHeight, 72, 96), dpi, 72);
    font_ = CreateFontIndirectA(&font);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, font_);
  }
  ~FontAtDpi() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(font_);
  }
  FontAtDpi(const FontAtDpi&) = delete;
  FontAtDpi& operator=(const FontAtDpi&) = delete;
  SIZE Extent(const std::string& text) const {
    SIZE size{};
    GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
  }

 private:
  HFONT font_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// A window that cannot be resized must show "Übernehmen" and the status bar: on a screen too
// small for it at its scale it is laid out at the largest scale that fits, centred in the work
// area (the whole screen under the null driver), and at its top left when even 100 % is too
// large.
TEST(MainWindow, OnASmallScreenTheWindowFitsAtTheLargestScaleThatFits) {
  struct Case { int width; int height; int dpi; int layoutDpi; bool fits; };
  const Case cases[] = {{1024, 768, 144, 120, true}, {800, 600, 120, 96, true}, {640, 480, 96, 96, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.dpi));
    ScopedScreenSize screen(c.width, c.height);
    ASSERT_TRUE(screen.Changed());
    ScopedDisplayScale scale(c.dpi);
    SettingsRun run("win10");
    HWND main = run.Main();
    ASSERT_NE(main, nullptr);

    RECT client{};
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, MulDiv(676, c.layoutDpi, 96));
    EXPECT_EQ(client.bottom, MulDiv(550, c.layoutDpi, 96));
    RECT outer{};
    GetWindowRect(main, &outer);
    if (c.fits) {
      EXPECT_GE(outer.left, 0);
      EXPECT_GE(outer.top, 0);
      EXPECT_LE(outer.right, c.width);
      EXPECT_LE(outer.bottom, c.height);
      EXPECT_LE(std::abs(outer.left - (c.width - outer.right)), 1) << "not centred across";
      EXPECT_LE(std::abs(outer.top - (c.height - outer.bottom)), 1) << "not centred down";
    } else {
      EXPECT_EQ(outer.left, 0);
      EXPECT_EQ(outer.top, 0);
    }

    const FontAtDpi font(c.layoutDpi);
    for (const ControlRow& row : kLayout) {
      SCOPED_TRACE(row.number);
      const RECT at = RectInParent(run.Control(row.number));
      EXPECT_TRUE(IsAtScale(at, c.layoutDpi, row.x, row.y, row.width, row.height))
          << at.left << "," << at.top << " " << at.right - at.left << "x" << at.bottom - at.top;
      // Made larger than the table, the texts in the font at this scale fit inside, beside a
      // check box's box or inside a button's edge (the preview button and the list show no
      // text of their own; the table at 100 % is what it is).
      if (c.layoutDpi == 96 || !row.text || !*row.text || row.number == kPreview || row.number == kList) continue;
      std::string shown = row.text;
      shown.erase(std::remove(shown.begin(), shown.end(), '&'), shown.end());
      const SIZE text = font.Extent(shown);
      // The check box's box is 13 pixels at 96 DPI, and a few pixels part it from the text.
      const int beside =
          row.number == kLogonSound ? MulDiv(13, c.layoutDpi, 96) + 4 : row.windowClass == std::string("Button") ? 6 : 0;
      EXPECT_LE(text.cx + beside, at.right - at.left) << shown;
      EXPECT_LE(text.cy, at.bottom - at.top) << shown;
    }
    HWND combo = run.Control(kInterval);
    const RECT comboAt = RectInParent(combo);
    for (const std::string& item : ComboBoxItems(combo)) {
      if (c.layoutDpi == 96) break;
      EXPECT_LE(font.Extent(item).cx + MulDiv(17 + 4, c.layoutDpi, 96), comboAt.right - comboAt.left) << item;
    }

    HWND status = GetDlgItem(main, kIdBase);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(RectInParent(status).bottom, client.bottom);
    EXPECT_EQ(StatusBarEdges(status), (std::vector<int>{MulDiv(50, c.layoutDpi, 96), MulDiv(673, c.layoutDpi, 96)}));
    HWND list = run.Control(kList);
    RECT listClient{};
    GetClientRect(list, &listClient);
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), listClient.right) << "the column does not fill the list";

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
  }
}

// A window of this process that takes the activation away from the settings program.
class OtherWindow {
 public:
  OtherWindow() {
    window_ = CreateWindowExA(0, "STATIC", "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~OtherWindow() { DestroyWindow(window_); }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;
  HWND Handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// The messages of this thread's own window, so that activation can pass to and fro.
bool Pumped() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  return true;
}

void PressDelete(HWND list) {
  PostMessageA(list, WM_KEYDOWN, VK_DELETE, 0x01530001);
  PostMessageA(list, WM_KEYUP, VK_DELETE, 0xC1530001);
}

TEST(MainWindow, FullListDeleteKeyAndFocusAfterAnotherProgram) {
  std::string settings = "[LastChange]\r\nCurrentThemeNumber=0\r\n[Themes]\r\n";
  for (int i = 0; i < 40; ++i) settings += "Entry" + std::to_string(i) + "=C:\\Themes\\t" + std::to_string(i) + ".theme\r\n";
  SettingsRun run("win10", false, settings);
  ASSERT_NE(run.Main(), nullptr);
  HWND list = run.Control(kList);
  ASSERT_EQ(run.Rows().size(), 40u);
  ASSERT_TRUE(WaitUntil([&] { return run.Enabled(kRemove); }, 10s));

  // 40 rows need the vertical bar; the column makes room for it, so no horizontal one.
  auto column = [&] { return static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0)); };
  auto style = [&] { return GetWindowLongPtrA(list, GWL_STYLE); };
  EXPECT_TRUE(WaitUntil([&] { return column() == 462 - GetSystemMetrics(SM_CXVSCROLL); }, 5s)) << column();
  EXPECT_TRUE(style() & WS_VSCROLL);
  EXPECT_FALSE(style() & WS_HSCROLL) << "a horizontal scroll bar for a few pixels";

  // Delete asks as "Entfernen" does; No keeps the rows, Yes removes the selected ones.
  PressDelete(list);
  HWND question = run.WaitForQuestion();
  ASSERT_NE(question, nullptr) << "Delete did nothing";
  EXPECT_EQ(WindowText(question), "Frage");
  EXPECT_EQ(MessageBoxText(question), "M\xF6"
                                      "chten Sie die gew\xE4hlten Themes wirklich aus der Liste entfernen ?");
  AnswerMessageBox(question, IDNO);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }, 10s));
  EXPECT_EQ(run.Rows().size(), 40u);

  std::vector<int> most;
  for (int i = 0; i < 36; ++i) most.push_back(i);
  ListViewSelect(list, most);
  PressDelete(list);
  question = run.WaitForQuestion();
  ASSERT_NE(question, nullptr);
  AnswerMessageBox(question, IDYES);
  ASSERT_TRUE(WaitUntil([&] { return run.Rows().size() == 4; }, 10s));
  // Without the bar the column fills the list again.
  EXPECT_TRUE(WaitUntil([&] { return column() == 462 && !(style() & WS_VSCROLL); }, 5s)) << column();
  EXPECT_FALSE(style() & WS_HSCROLL);

  // Without a selection "Entfernen" is disabled, and Delete asks nothing.
  ASSERT_TRUE(WaitUntil([&] { return !run.Enabled(kRemove); }, 10s));
  PressDelete(list);
  EXPECT_EQ(WaitForMessageBox(run.Program().Id(), 1s), nullptr);

  // Another program takes the activation; coming back, the control that had the focus has it.
  for (const int control : {kList, kAdd}) {
    SCOPED_TRACE(control);
    if (control == kAdd) {
      PostMessageA(list, WM_KEYDOWN, VK_TAB, 0);
      ASSERT_TRUE(WaitUntil([&] { return FocusOf(run.Main()) == run.Control(kAdd); }, 5s));
    }
    ASSERT_EQ(FocusOf(run.Main()), run.Control(control));
    {
      OtherWindow other;
      SetForegroundWindow(other.Handle());
      ASSERT_TRUE(WaitUntil([&] { return Pumped() && GetForegroundWindow() == other.Handle(); }, 5s));
      SetForegroundWindow(run.Main());
      ASSERT_TRUE(WaitUntil([&] { return Pumped() && GetForegroundWindow() == run.Main(); }, 5s));
    }
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.Main()) == run.Control(control); }, 5s))
        << "the focus went to " << ClassName(FocusOf(run.Main()));
  }

  PostMessageA(run.Main(), WM_CLOSE, 0, 0);
  question = run.WaitForQuestion();
  ASSERT_NE(question, nullptr);
  AnswerMessageBox(question, IDYES);
  EXPECT_EQ(run.Program().Wait(10s), DWORD{0});
}

}  // namespace
}  // namespace vistrel::e2e
