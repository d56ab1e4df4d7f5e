// How long the real Vistrel.exe takes for the operations that fill, re-fill, add to and remove
// from its two lists, at 100, 1,000 and 10,000 rows: "Hinzufügen" of many theme files,
// "Entfernen" of many selected rows, the wallpaper dialog's first opening on a folder of
// pictures (all of them ticked by the stored list), its change of folder, and "Alle
// Auswählen/Abwählen" both ways. Each time runs from the user's last action (the click, the
// "Ja", the folder chosen) until the list shows the result. Figures, not goals; but an operation
// that does not finish within a bound far above them (30 s where 10,000 rows take well under a
// second on a quiet machine) fails the test, and the larger sizes of it are not tried.
#include "e2e/support/Gui.h"
#include "support/UnixCommand.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

namespace vistrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMainIdBase = 100;
enum : int { kAdd = 1, kRemove = 2, kFrame = 8, kThemeList = 9, kPreview = 10 };
enum : int { kPanel = 201, kFolderList, kFileList, kSelectAll };
const char kMainTitle[] = "Vistrel v1.6";
const int kSizes[] = {100, 1000, 10000};
constexpr auto kLimit = 30s;
constexpr long long kOver = -1;
constexpr long long kNotMeasured = -2;  // a smaller size was already over

// A row of kSizes before anything is measured.
std::map<int, long long> NoneMeasured() {
  std::map<int, long long> times;
  for (int rows : kSizes) times[rows] = kNotMeasured;
  return times;
}

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}


std::string Number(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%05d", n);
  return text;
}

// Asked with a time-out, so that a program busy for minutes cannot hold the test beyond its
// limit: no answer counts as not yet.
LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT noAnswer) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, 200, &result)) return noAnswer;
  return static_cast<LRESULT>(result);
}

int ItemCount(HWND list) { return static_cast<int>(Ask(list, LVM_GETITEMCOUNT, 0, 0, -1)); }

// 1 ticked, 0 not, -1 no answer yet.
int Tick(HWND list, int row) {
  const LRESULT state = Ask(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK, -1);
  return state == -1 ? -1 : ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}
bool Ticked(HWND list, int row) { return Tick(list, row) == 1; }

class ListSpeed : public ::testing::Test {
 protected:
  // One folder for the whole suite, beside the drives (where Wine's folder-choice dialog finds
  // its way in its tree); its many files are made once, when a test first needs them.
  static void SetUpTestSuite() {
    box_ = new Sandbox("lists", "C:\\");
    for (const char* folder : {"AppData", "AppData\\Vistrel", "Themen", "Klein"}) {
      CreateDirectoryA(box_->Path(folder).c_str(), nullptr);
    }
    WriteFile(box_->Path("Klein\\a.jpg"), "x");
    WriteFile(box_->Path("Themen\\Blue.theme"),
              "[Control Panel\\Desktop]\r\nWallpaper=" + box_->Path("Klein\\a.jpg") + "\r\n");
  }
  static void TearDownTestSuite() {
    delete box_;
    box_ = nullptr;
  }

  ListSpeed() : version_("Vistrel.exe", "win10") { exe_ = box_->CopyProgram("Vistrel.exe"); }

  // The time until `done` holds, or kOver.
  static long long TimeUntil(Clock::time_point start, const std::function<bool()>& done) {
    return WaitUntil(done, kLimit) ? MillisecondsSince(start) : kOver;
  }
  ~ListSpeed() override { Stop(); }

  // N theme files of one byte each (kept from one size to the next), and N pictures in a
  // folder of their own. Made on the Linux side in one command: through Wine, 11,100 files of
  // each kind took most of the suite's time. Through Wine where that fails.
  void MakeThemes(int rows) {
    if (FileExists(ThemePath(rows - 1)) || MakeFiles(box_->Path("Themen"), "Thema ", ".theme", rows)) return;
    for (int i = 0; i < rows; ++i) {
      if (!FileExists(ThemePath(i))) WriteFile(ThemePath(i), "x");
    }
  }
  void MakePictures(int rows) {
    const std::string pictures = Pictures(rows);
    if (!CreateDirectoryA(pictures.c_str(), nullptr)) return;
    if (MakeFiles(pictures, "Bild ", ".jpg", rows)) return;
    for (int i = 0; i < rows; ++i) WriteFile(pictures + "\\Bild " + Number(i) + ".jpg", "x");
  }
  // "<prefix>00000<suffix>" and on, one byte each, in `folder`.
  static bool MakeFiles(const std::string& folder, const std::string& prefix, const std::string& suffix, int count) {
    const std::string unixFolder = testing::UnixPath(folder);
    return !unixFolder.empty() &&
           testing::RunUnixCommand("cd '" + unixFolder + "' && seq -f '%05g' 0 " + std::to_string(count - 1) +
                                   " | while read n; do printf x > '" + prefix + "'$n'" + suffix + "'; done");
  }
  static std::string ThemePath(int i) { return box_->Path("Themen\\Thema " + Number(i) + ".theme"); }
  static std::string Pictures(int rows) { return box_->Path("Bilder" + std::to_string(rows)); }

  // The settings program on a settings file with these themes and one wallpaper list.
  HWND Start(const std::vector<std::string>& themes, const std::string& wallpapers = "") {
    std::string settings = "[LastChange]\r\nCurrentThemeNumber=0\r\n[Themes]\r\n";
    for (std::size_t i = 0; i < themes.size(); ++i) settings += "Entry" + std::to_string(i) + "=" + themes[i] + "\r\n";
    if (!wallpapers.empty()) settings += "[Wallpapers]\r\nEntry0=" + wallpapers + "\r\n";
    WriteFile(box_->Path("AppData\\Vistrel\\Vistrel.ini"), settings);
    process_.reset();
    process_.emplace(exe_, std::map<std::string, std::string>{{"APPDATA", box_->Path("AppData")}});
    main_ = WaitForTitledWindow(process_->Id(), kMainTitle, 60s);
    return main_;
  }
  HWND ThemeList() const { return GetDlgItem(GetDlgItem(main_, kMainIdBase + kFrame), kMainIdBase + kThemeList); }
  void Stop() { process_.reset(); }

  long long AddThemes(int rows) {
    if (!Start({})) return kOver;
    PostClick(GetDlgItem(main_, kMainIdBase + kAdd));
    HWND dialog = WaitForTitledWindow(process_->Id(), "Theme(s) w\xE4hlen", 10s);
    if (!dialog) return kOver;
    const std::string folder = box_->Path("Themen");
    OpenFileDialogChoose(dialog, folder + "\\");
    if (!WaitUntil([&] { return OpenFileDialogFolder(dialog) == folder; }, 10s)) return kOver;
    std::string names;
    for (int i = 0; i < rows; ++i) names += "\"Thema " + Number(i) + ".theme\" ";
    OpenFileDialogChoose(dialog, names);
    const auto start = Clock::now();
    // The open-file dialog (Wine's) first takes the names apart and looks at every file; the
    // program's own part starts when it has closed.
    const long long closed = TimeUntil(start, [&] { return !IsWindow(dialog); });
    const long long shown = TimeUntil(start, [&] { return ItemCount(ThemeList()) == rows; });
    afterDialog_[rows] = closed == kOver || shown == kOver ? kOver : shown - closed;
    return shown;
  }
  std::map<int, long long> afterDialog_ = NoneMeasured();

  long long RemoveAll(int rows) {
    std::vector<std::string> themes;
    for (int i = 0; i < rows; ++i) themes.push_back(ThemePath(i));
    if (!Start(themes)) return kOver;
    HWND list = ThemeList();
    if (!WaitUntil([&] { return ItemCount(list) == rows; }, 60s)) return kOver;
    RemoteMemory memory(list, sizeof(LVITEMA));
    LVITEMA item{};
    item.state = item.stateMask = LVIS_SELECTED;
    memory.Write(&item, sizeof item);
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), memory.Address());
    PostClick(GetDlgItem(main_, kMainIdBase + kRemove));
    HWND question = WaitForMessageBox(process_->Id(), 30s);
    if (!question) return kOver;
    const auto start = Clock::now();
    AnswerMessageBox(question, IDYES);
    return TimeUntil(start, [&] { return ItemCount(list) == 0; });
  }

  // The wallpaper dialog of the one theme, whose stored list ticks `ticked` files of `folder`,
  // once its file list shows `rows` rows (the standard row and the folder's files; any number
  // when negative), and the time from the click until then.
  HWND OpenDialog(const std::string& folder, int ticked, int rows, long long* milliseconds) {
    std::string stored;
    for (int i = 0; i < ticked; ++i) stored += folder + "\\Bild " + Number(i) + ".JPG*";
    if (!Start({box_->Path("Themen\\Blue.theme")}, stored.empty() ? "" : stored + "0")) return nullptr;
    HWND preview = GetDlgItem(main_, kMainIdBase + kPreview);
    if (!WaitUntil([&] { return IsWindowEnabled(preview) != FALSE; }, 30s)) return nullptr;
    const auto start = Clock::now();
    PostClick(preview);
    HWND dialog = WaitForTitledWindow(process_->Id(), "Wallpapers", kLimit);
    // The window can show before its file list exists or is filled.
    auto shown = [&] {
      const int count = ItemCount(Files(dialog));
      return rows < 0 ? count > 0 : count == rows;
    };
    if (!dialog || !WaitUntil(shown, kLimit)) {
      ADD_FAILURE() << "the wallpaper dialog did not show " << rows << " rows";
      return nullptr;
    }
    if (milliseconds) *milliseconds = MillisecondsSince(start);
    return dialog;
  }
  static HWND Files(HWND dialog) { return GetDlgItem(GetDlgItem(dialog, kPanel), kFileList); }

  long long FirstOpening(int rows) {
    long long milliseconds = kOver;
    HWND dialog = OpenDialog(Pictures(rows), rows, rows + 1, &milliseconds);
    if (!dialog) return kOver;
    EXPECT_TRUE(WaitUntil([&] { return Ticked(Files(dialog), rows); }, 30s)) << "the stored list ticks the last file";
    return milliseconds;
  }

  long long ChangeFolder(int rows) {
    HWND dialog = OpenDialog(box_->Path("Klein"), 0, -1, nullptr);
    if (!dialog) return kOver;
    HWND combo = GetDlgItem(GetDlgItem(dialog, kPanel), kFolderList);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    PostMessageA(GetDlgItem(dialog, kPanel), WM_COMMAND, MAKEWPARAM(kFolderList, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    HWND choice = WaitForWindow(
        process_->Id(), [&](HWND w) { return ClassName(w) == "#32770" && GetWindow(w, GW_OWNER) == dialog; }, 10s);
    if (!choice || !WaitUntil([&] { return FolderDialogSelection(choice) == "Klein"; }, 30s)) return kOver;
    const auto start = Clock::now();
    if (!FolderDialogChooseBeside(choice, "Bilder" + std::to_string(rows))) return kOver;
    return TimeUntil(start, [&] { return !IsWindow(choice) && ItemCount(Files(dialog)) == rows + 1; });
  }

  // Ticks every file row, then unticks them: the two times. (The stored list ticks one file,
  // so that the dialog opens on the folder.)
  std::pair<long long, long long> SelectAll(int rows) {
    HWND dialog = OpenDialog(Pictures(rows), 1, rows + 1, nullptr);
    if (!dialog) return {kOver, kOver};
    HWND files = Files(dialog);
    HWND box = GetDlgItem(GetDlgItem(dialog, kPanel), kSelectAll);
    auto flip = [&](bool ticked) {
      const auto start = Clock::now();
      PostMessageA(box, BM_CLICK, 0, 0);
      return TimeUntil(start, [&] {
        const int wanted = ticked ? 1 : 0;
        return Tick(files, 1) == wanted && Tick(files, rows) == wanted && Tick(files, rows / 2) == wanted;
      });
    };
    const long long on = flip(true);
    const long long off = on == kOver ? kOver : flip(false);
    EXPECT_TRUE(Ticked(files, 0)) << "the standard row stays ticked";
    return {on, off};
  }

  static Sandbox* box_;
  ScopedWindowsVersion version_;
  ScopedAutostartLink noLink_;
  std::string exe_;
  std::optional<Process> process_;
  HWND main_ = nullptr;
};

std::string Cell(long long milliseconds) {
  if (milliseconds == kNotMeasured) return "-";
  return milliseconds == kOver ? "over " + std::to_string(kLimit.count() * 1000) : std::to_string(milliseconds);
}

// An operation that never finished (or never got to start) is a failure, not a figure.
bool Finished(const char* operation, int rows, long long milliseconds) {
  if (milliseconds != kOver) return true;
  ADD_FAILURE() << operation << " at " << rows << " rows did not finish within " << kLimit.count() << " s";
  return false;
}

void PrintRow(const char* operation, const std::map<int, long long>& times) {
  std::string growth = "-";
  const long long thousand = times.at(1000), tenThousand = times.at(10000);
  if (thousand > 0 && tenThousand >= 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(tenThousand) / static_cast<double>(thousand));
    growth = text;
  }
  std::printf("[ lists    ] %-34s ms: 100 rows %8s | 1000 rows %8s | 10000 rows %8s | 10000/1000 %s\n", operation,
              Cell(times.at(100)).c_str(), Cell(times.at(1000)).c_str(), Cell(tenThousand).c_str(), growth.c_str());
}

Sandbox* ListSpeed::box_ = nullptr;

// One row of figures: the operation at each size, printed as it is measured and as a row.
void Measure(const char* operation, const std::function<long long(int)>& run) {
  std::map<int, long long> times;
  bool over = false;
  for (int rows : kSizes) {
    if (over) {
      times[rows] = kNotMeasured;
      continue;
    }
    times[rows] = run(rows);
    std::printf("[ lists    ] %s, %d rows: %s ms\n", operation, rows, Cell(times[rows]).c_str());
    std::fflush(stdout);
    over = !Finished(operation, rows, times[rows]);
  }
  PrintRow(operation, times);
}

TEST_F(ListSpeed, AddingThemes) {
  Measure("Hinzufuegen of N theme files", [&](int rows) {
    MakeThemes(rows);
    return AddThemes(rows);
  });
  PrintRow("of that, after the dialog closed", afterDialog_);
}

TEST_F(ListSpeed, RemovingSelectedThemes) {
  Measure("Entfernen of N selected rows", [&](int rows) { return RemoveAll(rows); });
}

TEST_F(ListSpeed, WallpaperDialogOpening) {
  Measure("wallpaper dialog opening, N ticked", [&](int rows) {
    MakePictures(rows);
    return FirstOpening(rows);
  });
}

TEST_F(ListSpeed, WallpaperDialogFolderChange) {
  Measure("wallpaper dialog folder change", [&](int rows) {
    MakePictures(rows);
    return ChangeFolder(rows);
  });
}

TEST_F(ListSpeed, TickingAndUntickingAll) {
  std::map<int, long long> off = NoneMeasured();
  Measure("Alle Auswaehlen (tick N)", [&](int rows) {
    MakePictures(rows);
    const auto [on, offTime] = SelectAll(rows);
    off[rows] = offTime;
    // Unticking is not tried when ticking did not finish: only a failure of its own counts.
    if (on != kOver) Finished("Alle Abwaehlen (untick N)", rows, offTime);
    return on;
  });
  PrintRow("Alle Abwaehlen (untick N)", off);
}

}  // namespace
}  // namespace vistrel::e2e
