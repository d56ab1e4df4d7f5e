// The settings program with its files on a share that misbehaves as network shares and USB
// sticks do (tests/e2e/share/misbehaving_share.py, shown to Wine as C:\share and as the network
// drive N:): a read that fails midway gives the fallback, never a crash, and a read that never
// answers holds up only its own row, at a selection and at start-up, and never the closing;
// nor does it hold up the wallpaper dialog.
// These tests run through tests/e2e/share/run-share-tests.sh, which mounts the share; in the
// plain end-to-end run they are skipped.
#include "e2e/support/Gui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace vistrel::e2e {
namespace {

constexpr int kIdBase = 100;
enum : int { kFrame = 8, kList = 9, kPreview = 10 };
// The wallpaper dialog's controls, all on its panel.
enum : int { kPanel = 201, kFileList = 203, kOk = 205, kCancel = 206 };

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A 640 x 480 BMP of one colour, 900 KB: its reads go far past the share's first 64 KiB.
std::string LargeBmp() {
  const int width = 640, height = 480, stride = width * 3;
  std::string file(54 + static_cast<std::size_t>(stride) * height, '\x60');
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
  };
  std::fill(file.begin(), file.begin() + 54, '\0');
  file[0] = 'B', file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size())), put32(10, 54), put32(14, 40), put32(18, width), put32(22, height);
  file[26] = 1, file[28] = 24;
  return file;
}

std::string Theme(const std::string& wallpaper, const std::string& style) {
  return "[Control Panel\\Desktop]\r\nWallpaper=" + wallpaper + "\r\n[VisualStyles]\r\nPath=C:\\Styles\\" + style +
         ".msstyles\r\n";
}

// Whether the window takes a message within a bound far beyond any answer of a window that
// is not stuck.
bool Answers(HWND window) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored) != 0;
}

// Runs `talk` (messages sent to the program's window) on a thread of its own, so that a window
// that never answers cannot hold the test for good: false when it has not come back within a
// bound far beyond any answer, and the program is then ended, which lets the talk return.
bool Bounded(Process& program, std::function<void()> talk) {
  std::packaged_task<void()> task(std::move(talk));
  std::future<void> done = task.get_future();
  std::thread thread(std::move(task));
  const bool answered = done.wait_for(10s) == std::future_status::ready;
  if (!answered) program.Kill();
  thread.join();
  return answered;
}

// While it lives, reads of the share's "hangs-" files answer nothing.
class Offline {
 public:
  Offline() : flag_(Variable("VISTREL_SHARE_OFFLINE")) { WriteFile(flag_, ""); }
  ~Offline() { DeleteFileA(flag_.c_str()); }
  Offline(const Offline&) = delete;
  Offline& operator=(const Offline&) = delete;

 private:
  std::string flag_;
};

class Share : public ::testing::Test {
 protected:
  void SetUp() override {
    backing_ = Variable("VISTREL_SHARE_BACKING");
    if (backing_.empty()) GTEST_SKIP() << "needs the share of tests/e2e/share/run-share-tests.sh";
    backing_ += "\\";
  }

  // A file put on the share; `name` as it is seen there.
  void OnShare(const std::string& name, const std::string& bytes) { WriteFile(backing_ + name, bytes); }

  // The program on these rows, `current` selected at the start; `wallpapers`, when given, is
  // the first row's stored wallpaper list text.
  void Start(const std::vector<std::string>& rows, int current, const std::string& wallpapers = "") {
    CreateDirectoryA(box_.Path("AppData").c_str(), nullptr);
    CreateDirectoryA(box_.Path("AppData\\Vistrel").c_str(), nullptr);
    std::string ini = "[LastChange]\r\nCurrentThemeNumber=" + std::to_string(current) + "\r\n[Themes]\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) ini += "Entry" + std::to_string(i) + "=" + rows[i] + "\r\n";
    if (!wallpapers.empty()) ini += "[Wallpapers]\r\nEntry0=" + wallpapers + "\r\n";
    WriteFile(box_.Path("AppData\\Vistrel\\Vistrel.ini"), ini);
    process_.emplace(box_.CopyProgram("Vistrel.exe"), std::map<std::string, std::string>{{"APPDATA", box_.Path("AppData")}});
    main_ = WaitForTitledWindow(process_->Id(), "Vistrel v1.6", 20s);
  }

  std::string Local(const std::string& name, const std::string& bytes) {
    WriteFile(box_.Path(name), bytes);
    return box_.Path(name);
  }
  std::string Style() const {
    return Answers(main_) ? StatusBarField(GetDlgItem(main_, kIdBase), 1).text : "(the window does not answer)";
  }
  bool Select(int row) {
    return Bounded(*process_, [&] {
      ListViewSelect(GetDlgItem(GetDlgItem(main_, kIdBase + kFrame), kIdBase + kList), {row});
    });
  }
  bool Running() { return !process_->Wait(0ms); }
  // Closes the window; the program must end at once, whatever it still reads.
  std::optional<DWORD> Close() {
    PostMessageA(main_, WM_CLOSE, 0, 0);
    return process_->Wait(10s);
  }

  // Clicks the preview button of the selected row: the wallpaper dialog, or null when none came.
  HWND OpenWallpaperDialog() {
    HWND preview = GetDlgItem(main_, kIdBase + kPreview);
    if (!WaitUntil([&] { return IsWindowEnabled(preview) != FALSE; }, 10s)) return nullptr;
    PostClick(preview);
    return WaitForTitledWindow(process_->Id(), "Wallpapers", 10s);
  }

  std::string backing_;
  Sandbox box_{"share"};
  std::optional<Process> process_;
  HWND main_ = nullptr;
};

TEST_F(Share, AReadThatFailsMidwayGivesTheFallbackNotACrash) {
  OnShare("fails-Berge.bmp", LargeBmp());
  OnShare("fails300-Gruen.themepack", ReadFile(SourceDir() + "tests\\data\\packs\\named.themepack"));
  const std::vector<std::pair<std::string, std::string>> rows = {
      {Local("Fest.theme", Theme("C:\\share\\fails-Berge.bmp", "Fest")), "Fest"},
      {Local("Netz.theme", Theme("N:\\fails-Berge.bmp", "Netz")), "Netz"},
      {"C:\\share\\fails300-Gruen.themepack", "<Unbekannt>"},
      {"N:\\fails300-Gruen.themepack", "<Unbekannt>"},
  };
  std::vector<std::string> paths;
  for (const auto& row : rows) paths.push_back(row.first);
  paths.push_back(Local("Gut.theme", Theme("", "Gut")));
  Start(paths, 4);
  ASSERT_NE(main_, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Style() == "Gut"; }, 10s)) << Style();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].first);
    ASSERT_TRUE(Select(static_cast<int>(i))) << "the window stopped answering";
    // The style comes with the picture, so the read has ended once it is shown.
    EXPECT_TRUE(WaitUntil([&] { return Style() == rows[i].second || !Running(); }, 20s)) << Style();
    ASSERT_TRUE(Running()) << "the program ended";
    EXPECT_TRUE(Answers(main_));
  }
  EXPECT_EQ(Close(), DWORD{0});
}

TEST_F(Share, AThemeFileThatNeverAnswersHoldsUpOnlyItsRow) {
  OnShare("hangs-Haengt.theme", Theme("", "Haengt"));
  const Offline offline;
  Start({Local("Gut.theme", Theme("", "Gut")), "C:\\share\\hangs-Haengt.theme", "N:\\hangs-Haengt.theme",
         Local("Zwei.theme", Theme("", "Zwei"))},
        0);
  ASSERT_NE(main_, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Style() == "Gut"; }, 10s)) << Style();
  for (int row : {1, 2}) {
    ASSERT_TRUE(Select(row)) << "row " << row << ": the window stopped answering";
    EXPECT_TRUE(Answers(main_)) << "row " << row;
    EXPECT_EQ(Style(), "") << "row " << row << ": nothing to show until the share answers";
  }
  // Each of the stuck reads holds up its own row only.
  ASSERT_TRUE(Select(3));
  EXPECT_TRUE(WaitUntil([&] { return Style() == "Zwei"; }, 10s)) << Style();
  ASSERT_TRUE(Select(0));
  EXPECT_TRUE(WaitUntil([&] { return Style() == "Gut"; }, 10s)) << Style();
  ASSERT_TRUE(Select(1));
  EXPECT_TRUE(Answers(main_));
  EXPECT_EQ(Close(), DWORD{0});
}

TEST_F(Share, StartedOnARowThatNeverAnswers) {
  OnShare("hangs-Haengt.theme", Theme("", "Haengt"));
  const Offline offline;
  Start({"N:\\hangs-Haengt.theme", Local("Gut.theme", Theme("", "Gut"))}, 0);
  ASSERT_NE(main_, nullptr) << "the window never came";
  EXPECT_TRUE(Answers(main_));
  EXPECT_EQ(Style(), "");
  ASSERT_TRUE(Select(1));
  EXPECT_TRUE(WaitUntil([&] { return Style() == "Gut"; }, 10s)) << Style();
  ASSERT_TRUE(Select(0));
  EXPECT_TRUE(Answers(main_));
  EXPECT_EQ(Close(), DWORD{0});
}

// The wallpaper dialog of a theme whose theme file or folder does not answer is there at once,
// its list empty and "OK" disabled until the share answers; "Abbrechen" closes it, neither
// window stops answering, and the program ends at once while the read still hangs, also when
// it was asked to close while the dialog was open.
TEST_F(Share, TheWallpaperDialogOfAThemeThatNeverAnswers) {
  OnShare("hangs-Haengt.theme", Theme("", "Haengt"));
  CreateDirectoryA((backing_ + "hangs-Ordner").c_str(), nullptr);
  OnShare("hangs-Ordner\\Berg.jpg", "x");
  struct Case {
    const char* name;
    std::string theme;
    std::string stored;  // the theme's wallpaper list text: where the dialog opens
    bool answersLater;   // the share comes back while the dialog is open
    bool closeProgram;   // the program is asked to close while the dialog is still open
  };
  const std::string local = Local("Gut.theme", Theme("", "Gut"));
  const Case cases[] = {
      {"theme file on the network drive", "N:\\hangs-Haengt.theme", "", false, false},
      {"folder on the network drive", local, "N:\\hangs-Ordner\\Berg.JPG*0", false, false},
      {"folder on the fixed drive, answering later", local, "C:\\share\\hangs-Ordner\\Berg.JPG*0", true, false},
      {"program closed over the dialog", local, "N:\\hangs-Ordner\\Berg.JPG*0", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Offline> offline(std::in_place);
    Start({c.theme}, 0, c.stored);
    ASSERT_NE(main_, nullptr);
    const HWND dialog = OpenWallpaperDialog();
    ASSERT_NE(dialog, nullptr) << "the dialog did not come";
    const HWND panel = GetDlgItem(dialog, kPanel);
    EXPECT_TRUE(Answers(dialog));
    EXPECT_TRUE(Answers(main_));
    std::vector<std::string> rows;
    ASSERT_TRUE(Bounded(*process_, [&] { rows = ListViewColumnTexts(GetDlgItem(panel, kFileList), 0); }));
    EXPECT_TRUE(rows.empty()) << rows.size() << " rows";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, kOk)));
    if (c.answersLater) {
      offline.reset();
      EXPECT_TRUE(WaitUntil(
          [&] {
            return ListViewColumnTexts(GetDlgItem(panel, kFileList), 0) ==
                   std::vector<std::string>{"<Kein Bild>  (Standard)", "Berg"};
          },
          10s));
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(panel, kOk)));
    }
    // The main window takes the request while the dialog is open and acts on it once it is closed.
    if (c.closeProgram) PostMessageA(main_, WM_CLOSE, 0, 0);
    PostClick(GetDlgItem(panel, kCancel));
    if (c.closeProgram) {
      EXPECT_EQ(process_->Wait(10s), DWORD{0}) << "the program did not end while the listing hangs";
      continue;
    }
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 10s)) << "\"Abbrechen\" did not close the dialog";
    EXPECT_TRUE(Answers(main_));
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(Close(), DWORD{0});
  }
}

}  // namespace
}  // namespace vistrel::e2e
