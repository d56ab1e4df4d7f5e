// The wallpaper dialog's logic against a fake window and a fake system: start folder, scan,
// pre-ticking, the text built on "OK", what each control does, and the dialog while the theme
// file or the folder has not answered yet.
#include "settings/WallpaperDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "common/Cp1252Text.h"

namespace vistrel {
namespace {

// A window with no screen: lifecycle calls go to the shared log, while rows, ticks, selection,
// folder text and checkbox state are plain fields that tests set and read directly.
class FakeDialogWindow : public WallpaperDialogWindow {
 public:
  explicit FakeDialogWindow(std::vector<std::string>& log) : log_(log) {}

  struct Row {
    // Each row carries the flag that marks it as the standard row, alongside its text and tick.
    WallpaperRow text;
    bool standard = false;
    bool ticked = false;
  };
  // Makes Create fail, to test a dialog whose window never came up.
  bool createFails = false;
  std::vector<Row> rows;
  // -1 means no row is selected.
  int selected = -1;
  std::string folder;
  // Index chosen in the folder list; ShowFolder resets it to 0, the shown folder, and
  // ChooseFolderEntry sets 1 to ask for another folder.
  int folderSelection = -1;
  // State of the "Alle Auswählen/Abwählen" box.
  bool selectAll = false;
  bool okEnabled = true;

  bool Create() override {
    log_.push_back(createFails ? "Create failed" : "Create");
    return !createFails;
  }
  void Show() override { log_.push_back("Show"); }
  void Destroy() override { log_.push_back("Destroy"); }
  void ShowFolder(const std::string& text) override {
    folder = text;
    folderSelection = 0;
  }
  int FolderListSelection() const override { return folderSelection; }
  // The selection goes with the rows, so a stale index cannot point past the new list.
  void ClearRows() override {
    rows.clear();
    selected = -1;
  }
  // New rows arrive unticked; ticking them is left to the dialog.
  void AppendRow(const WallpaperRow& row, bool standard) override { rows.push_back({row, standard, false}); }
  int RowCount() const override { return static_cast<int>(rows.size()); }
  // at() throws on a bad row index, so a dialog that reaches past its rows makes the test fail
  // instead of reading junk.
  bool IsRowTicked(int row) const override { return rows.at(static_cast<std::size_t>(row)).ticked; }
  void SetRowTicked(int row, bool ticked) override { rows.at(static_cast<std::size_t>(row)).ticked = ticked; }
  int SelectedRow() const override { return selected; }
  // Only the selected row can be deselected; any other index leaves the selection alone.
  void DeselectRow(int row) override {
    if (selected == row) selected = -1;
  }
  bool IsSelectAllTicked() const override { return selectAll; }
  void SetSelectAllTicked(bool ticked) override { selectAll = ticked; }
  void EnableOk(bool enabled) override { okEnabled = enabled; }

  // Texts and Ticks flatten the rows so that a whole list can be compared in one expectation.
  std::vector<WallpaperRow> Texts() const {
    std::vector<WallpaperRow> texts;
    for (const Row& row : rows) texts.push_back(row.text);
    return texts;
  }
  std::vector<bool> Ticks() const {
    std::vector<bool> ticks;
    for (const Row& row : rows) ticks.push_back(row.ticked);
    return ticks;
  }

 private:
  std::vector<std::string>& log_;
};

// A system fake whose reads either answer at once, inside the call that starts them, or wait until
// the test answers them, so both orders of arrival can be tested.
class FakeDialogSystem : public WallpaperDialogSystem {
 public:
  explicit FakeDialogSystem(std::vector<std::string>& log) : log_(log) {}

  std::map<std::string, std::string> themeWallpapers;  // theme path -> wallpaper
  std::string programFiles = "C:\\Program Files";
  // 60 lies below the PNG threshold of 80, so by default no PNG file is offered.
  int osVersionCode = 60;
  // Listings by folder path; a folder missing from the map lists as empty.
  std::map<std::string, std::vector<FolderEntry>> folders;
  // Answers of the folder-choice dialog in turn; an empty text is a cancel.
  std::vector<std::string> choices;
  // Each start folder handed to the folder-choice dialog, in order.
  std::vector<std::string> choiceStarts;
  // Runs inside ChooseFolder, standing for events that reach the dialog while the folder choice is
  // open.
  std::function<void()> whileChoosing;
  int beeps = 0;

  // The dialog the reads answer. They answer at once unless `answerLater`; then they wait in
  // `wallpaperReads` and `listings` until the test answers them.
  WallpaperDialog* dialog = nullptr;
  bool answerLater = false;
  std::vector<std::string> wallpaperReads;
  std::vector<std::pair<int, std::string>> listings;

  // Without answerLater the answer comes back re-entrantly, before the dialog's own call returns,
  // so `dialog` must be set before Open.
  void StartThemeWallpaperRead(const std::string& themePath) override {
    log_.push_back("ReadThemeWallpaper");
    if (answerLater) {
      wallpaperReads.push_back(themePath);
    } else {
      dialog->ThemeWallpaperRead(Wallpaper(themePath));
    }
  }
  std::string ProgramFilesFolder() override { return programFiles; }
  int OsVersionCode() override { return osVersionCode; }
  // The listing number goes back with the answer, which is how the dialog can tell a stale
  // folder's listing from the current one.
  void StartFolderListing(int listing, const std::string& folder) override {
    if (answerLater) {
      listings.emplace_back(listing, folder);
    } else {
      dialog->FolderListed(listing, Entries(folder));
    }
  }
  // The read is answered but stays queued; tests that reuse the fixture clear the queue
  // themselves.
  void AnswerWallpaperRead() {
    ASSERT_EQ(wallpaperReads.size(), 1u);
    dialog->ThemeWallpaperRead(Wallpaper(wallpaperReads.front()));
  }
  // Answers the listing started `index`th among those still waiting.
  void AnswerListing(std::size_t index) {
    ASSERT_LT(index, listings.size());
    const auto [listing, folder] = listings[index];
    listings.erase(listings.begin() + static_cast<std::ptrdiff_t>(index));
    dialog->FolderListed(listing, Entries(folder));
  }
  // An unknown theme yields an empty wallpaper path.
  std::string Wallpaper(const std::string& themePath) const {
    const auto found = themeWallpapers.find(themePath);
    return found == themeWallpapers.end() ? std::string() : found->second;
  }
  std::vector<FolderEntry> Entries(const std::string& folder) const {
    const auto found = folders.find(folder);
    return found == folders.end() ? std::vector<FolderEntry>() : found->second;
  }
  // An empty result stands for a cancel, and is also what an empty `choices` gives.
  std::string ChooseFolder(const std::string& start) override {
    choiceStarts.push_back(start);
    if (whileChoosing) whileChoosing();
    if (choices.empty()) return {};
    std::string chosen = choices.front();
    choices.erase(choices.begin());
    return chosen;
  }
  void Beep() override { ++beeps; }
  void EnableMainWindow(bool enabled) override { log_.push_back(enabled ? "EnableMain" : "DisableMain"); }
  void FocusThemeList() override { log_.push_back("FocusThemeList"); }

 private:
  std::vector<std::string>& log_;
};

const char kTheme[] = "C:\\Themes\\Blue.theme";
// The trailing backslash matches how the dialog reports folders.
const char kBilder[] = "D:\\Bilder\\";

// Entries with the flag false, as for every entry the scan keeps.
std::vector<FolderEntry> Files(std::initializer_list<const char*> names) {
  std::vector<FolderEntry> entries;
  for (const char* name : names) entries.push_back({name, false});
  return entries;
}

// The theme's wallpaper img0.jpg lies in a folder that also holds img1.jpg; kBilder holds two JPG
// files and a BMP.
class WallpaperDialogTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;
  FakeDialogWindow window{log};
  FakeDialogSystem system{log};
  WallpaperSlotTable slots;
  // Optional so that each Open builds a fresh dialog on the same window, system and slot table.
  std::optional<WallpaperDialog> dialog;

  WallpaperDialogTest() {
    system.themeWallpapers[kTheme] = "C:\\Windows\\Web\\img0.jpg";
    system.folders["C:\\Windows\\Web\\"] = Files({"img0.jpg", "img1.jpg"});
    system.folders[kBilder] = Files({"a.jpg", "b.jpg", "c.bmp"});
  }

  // The slot is filled before the dialog exists, since opening reads it; `system.dialog` is set
  // before Open because answers may arrive inside it.
  bool Open(int position = 3, const std::string& stored = "") {
    slots.SetSlot(position, stored);
    dialog.emplace(window, system, slots, kTheme, position);
    system.dialog = &*dialog;
    return dialog->Open();
  }
  void Send(WallpaperDialogEvent event) { dialog->HandleEvent(event); }
  // Sets the tick, then sends the ListView event that the dialog reacts to.
  void Tick(int row, bool ticked) {
    window.SetRowTicked(row, ticked);
    Send(WallpaperDialogEvent::ListView);
  }
  // Picking entry 1 of the folder list is what opens the folder choice.
  void ChooseFolderEntry() {
    window.folderSelection = 1;
    Send(WallpaperDialogEvent::FolderList);
  }
  // Ends with "OK" and returns what the slot holds then.
  std::string Confirm(int position = 3) {
    Send(WallpaperDialogEvent::Ok);
    EXPECT_TRUE(dialog->Ended());
    EXPECT_EQ(dialog->Result(), 1);
    dialog->Close();
    return slots.Slot(position);
  }
};

// The name loses its folder and extension and gets "  (Standard)"; the type is the upper-cased
// extension and stays empty when the path has none.
TEST(WallpaperDialogRules, StandardRowShowsTheThemeWallpapersBaseNameAndType) {
  struct Case {
    const char* wallpaper;
    WallpaperRow row;
  };
  const Case cases[] = {
      {"C:\\Windows\\Web\\img0.jpg", {"img0  (Standard)", "JPG"}},
      {"C:\\Web\\Blue.Bmp", {"Blue  (Standard)", "BMP"}},
      {"D:\\Bilder\\\xE4rger.jpeg", {"\xE4rger  (Standard)", "JPEG"}},  // ärger -> JPEG, name unchanged
      {kNoThemeWallpaper, {"<Kein Bild>  (Standard)", ""}},               // the "!" is what goes
      {"C:\\Web\\Plain", {"Plai  (Standard)", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wallpaper);
    EXPECT_EQ(StandardRow(c.wallpaper), c.row);
  }
}

// Only BMP, JPG and JPEG files are kept at the default version; flagged entries, names that are
// only an extension, ".jpe", ".png" and the theme wallpaper IMG0.jpg are left out.
TEST(WallpaperDialogRules, ScanKeepsBmpAndJpegFilesInListingOrderWithoutTheThemeWallpaper) {
  const std::vector<FolderEntry> entries = {
      {"photo.Jpeg", false}, {"image.BMP", false},  {"notes.txt", false},     {"scan.png", false},
      {"pics.jpg", true},    {".", true},           {"..", true},           {"IMG0.jpg", false},
      {".jpg", false},       {"jpg", false},        {"a.b.jpg", false},      {"x.jpg.txt", false},
      {"my photo.jpg", false}, {"\xDC" "BER.JPG", false}, {"ende.jpe", false}, {"z.bmp", false},
  };
  // The theme wallpaper is matched without regard to case, umlauts included.
  const std::vector<WallpaperRow> rows = FileRows("D:\\Bilder\\", entries, "d:\\bilder\\img0.JPG");
  EXPECT_EQ(rows, (std::vector<WallpaperRow>{{"photo", "JPEG"},
                                             {"image", "BMP"},
                                             {"a.b", "JPG"},
                                             {"my photo", "JPG"},
                                             {"\xDC" "BER", "JPG"},
                                             {"z", "BMP"}}));
  // Still six rows: ÜBER.JPG now matches the theme wallpaper and drops out, while IMG0.jpg comes
  // back in.
  EXPECT_EQ(FileRows("D:\\Bilder\\", entries, "D:\\Bilder\\\xFC" "ber.jpg").size(), 6u)
      << "\xFC" "ber.jpg is another file than img0.JPG";
  // Folder and file name both match regardless of case, umlauts included.
  EXPECT_EQ(FileRows("D:\\Bilder\\", {{"\xDC" "BER.JPG", false}}, "D:\\BILDER\\\xFC" "ber.jpg").size(), 0u);
}

// Each ticked row becomes folder + name + "." + type, joined by "*", with "*0" appended; with
// nothing ticked the text is empty, without even the "*0".
TEST(WallpaperDialogRules, ListTextHoldsTheTickedPathsWithTypesInUpperCaseAndPositionZero) {
  const std::vector<WallpaperRow> rows = {{"Berg", "JPG"}, {"Wald", "BMP"}, {"See", "JPEG"}};
  EXPECT_EQ(WallpaperListText("D:\\Bilder\\", rows, {true, false, true}), "D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPEG*0");
  EXPECT_EQ(WallpaperListText("D:\\Bilder\\", rows, {false, false, false}), "");
  EXPECT_EQ(WallpaperListText("D:\\Bilder\\", {}, {}), "");
}

// The quick test answers exactly as the plain case-blind substring test, also where a stored
// path runs on past a row's path, starts inside another folder, or has separators of either
// kind, and for folders without a trailing separator.
TEST(WallpaperDialogRules, StoredListTestAnswersAsThePlainSubstringTest) {
  const std::string stored =
      "D:\\Bilder\\a.jpg.JPG*d:\\BILDER\\b.jpg*X:\\d:\\bilder\\c.bmp*D:\\Bilder\\Urlaub\\d.jpg*"
      "D:/Bilder/e.JPEG*D:\\Bilder\\f.jpg \\g.jpg*D:\\Bilder\\\xC4.JPG*D:\\Bilder\\ab*0";
  const std::string paths[] = {
      "a.jpg", "a.jpg.jpg", "a.jp", "A.JPG.JPG.JPG", "b.JPG", "c.BMP", "Urlaub", "d.jpg", "e.jpeg", "f.jpg",
      "f.jpg \\g.jpg", "g.jpg", "\xE4.jpg", "\xC4.JPG", "ab", "a", "", "*0", "b.jpg*X:", "h.jpg", "e.JPEG",
  };
  // Folders in lower case, with forward slashes, without a trailing separator, empty, or from
  // another drive.
  for (const std::string folder : {"D:\\Bilder\\", "d:\\bilder\\urlaub\\", "D:/Bilder/", "D:\\Bild", "", "X:\\"}) {
    const StoredListTest test(stored, folder);
    for (const std::string& name : paths) {
      const std::string path = folder + name;
      // The reference answer: a case-blind Cp1252 substring search of the whole stored text.
      const bool plain = LowerCaseCp1252(stored).find(LowerCaseCp1252(path)) != std::string::npos;
      EXPECT_EQ(test.Holds(path), plain) << path;
    }
  }
}

// Only a trailing backslash is cut, and never at a root: "C:\" and "\" stay as they are, and
// forward slashes are left alone.
TEST(WallpaperDialogRules, FolderChoiceStartsWithoutTheTrailingBackslashExceptAtARoot) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\Bilder\\", "D:\\Bilder"}, {"C:\\", "C:\\"}, {"\\", "\\"},
      {"\\\\server\\share\\", "\\\\server\\share"}, {"D:/Bilder/", "D:/Bilder/"},
  };
  for (const auto& [folder, start] : cases) EXPECT_EQ(FolderChoiceStart(folder), start) << folder;
}

// A stored text, once present, shuts out the theme wallpaper even when its path has no folder;
// then the Program Files folder is used, and a lone "\" is what remains when that is empty too.
TEST_F(WallpaperDialogTest, StartFolderComesFromTheStoredListThenTheThemeWallpaperThenProgramFiles) {
  struct Case {
    const char* name;
    const char* wallpaper;  // what the theme file names; nullptr: none
    const char* stored;
    const char* programFiles;
    const char* folder;
  };
  const Case cases[] = {
      {"theme wallpaper", "C:\\Windows\\Web\\img0.jpg", "", "C:\\Programme", "C:\\Windows\\Web\\"},
      {"stored list wins", "C:\\Windows\\Web\\img0.jpg", "D:\\Bilder\\a.JPG*D:\\Bilder\\b.JPG*2", "", "D:\\Bilder\\"},
      {"stored text without asterisk", nullptr, "E:\\Fotos\\x.JPG", "", "E:\\Fotos\\"},
      {"stored path without folder", "C:\\Windows\\Web\\img0.jpg", "x.JPG*0", "C:\\Programme", "C:\\Programme\\"},
      {"no wallpaper", nullptr, "", "C:\\Program Files", "C:\\Program Files\\"},
      {"program files with backslash", nullptr, "", "C:\\Progs\\", "C:\\Progs\\"},
      {"nothing at all", nullptr, "", "", "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    if (c.wallpaper) {
      system.themeWallpapers[kTheme] = c.wallpaper;
    } else {
      system.themeWallpapers.erase(kTheme);
    }
    system.programFiles = c.programFiles;
    ASSERT_TRUE(Open(3, c.stored));
    EXPECT_EQ(dialog->Folder(), c.folder);
    EXPECT_EQ(window.folder, c.folder);
    EXPECT_EQ(window.folderSelection, 0);
    // The standard row is row 0 whatever the folder is.
    EXPECT_EQ(window.rows.at(0).text,
              StandardRow(c.wallpaper ? c.wallpaper : kNoThemeWallpaper));
    dialog->Close();
  }
}

TEST_F(WallpaperDialogTest, OpensWithTheGreyStandardRowTickedAndTheFolderListed) {
  ASSERT_TRUE(Open());
  // img0.jpg is both the standard row and a file in the folder, and it is shown once.
  ASSERT_EQ(window.rows.size(), 2u) << "img0.jpg must not come twice";
  EXPECT_EQ(window.Texts(), (std::vector<WallpaperRow>{{"img0  (Standard)", "JPG"}, {"img1", "JPG"}}));
  EXPECT_TRUE(window.rows[0].standard);
  EXPECT_FALSE(window.rows[1].standard);
  EXPECT_EQ(window.Ticks(), (std::vector<bool>{true, false}));
  // The main window is disabled before the dialog is shown, and the read starts last.
  EXPECT_EQ(log, (std::vector<std::string>{"Create", "DisableMain", "Show", "ReadThemeWallpaper"}));
  EXPECT_TRUE(window.okEnabled);

  log.clear();
  Send(WallpaperDialogEvent::Cancel);
  EXPECT_TRUE(dialog->Ended());
  dialog->Close();
  // Closing reverses the opening: the main window is enabled before the dialog is destroyed, then
  // the theme list gets the focus.
  EXPECT_EQ(log, (std::vector<std::string>{"EnableMain", "Destroy", "FocusThemeList"}));
}

// Windows sets PNG wallpapers from Windows 7 (80) on; the standard row shows a PNG theme
// wallpaper with its type on every version.
TEST_F(WallpaperDialogTest, PngFilesAreOfferedFromWindows7On) {
  system.themeWallpapers[kTheme] = "D:\\Bilder\\Wald.png";
  // "d.pngx" is never offered, and Wald.png only as the standard row.
  system.folders[kBilder] = Files({"a.png", "Wald.png", "b.PNG", "c.jpg", "d.pngx"});
  const std::pair<int, std::vector<WallpaperRow>> cases[] = {
      {70, {{"Wald  (Standard)", "PNG"}, {"c", "JPG"}}},
      {80, {{"Wald  (Standard)", "PNG"}, {"a", "PNG"}, {"b", "PNG"}, {"c", "JPG"}}},
      {110, {{"Wald  (Standard)", "PNG"}, {"a", "PNG"}, {"b", "PNG"}, {"c", "JPG"}}},
  };
  for (const auto& [code, rows] : cases) {
    system.osVersionCode = code;
    ASSERT_TRUE(Open()) << code;
    EXPECT_EQ(window.Texts(), rows) << code;
    Send(WallpaperDialogEvent::Cancel);
    dialog->Close();
  }
}

// "OK" with no file ticked replaces a stored list with the empty text.
TEST_F(WallpaperDialogTest, MissingFolderListsTheStandardRowAloneAndOkStoresNothing) {
  system.folders.clear();
  ASSERT_TRUE(Open(3, "D:\\Bilder\\a.JPG*1"));
  EXPECT_EQ(window.rows.size(), 1u);
  EXPECT_EQ(Confirm(), "");
}

// Rows 1 and 2 are the stored a and b; the position 2 goes back to 0.
TEST_F(WallpaperDialogTest, StoredListPreTicksItsFilesAndOkStartsItAgainAtPositionZero) {
  ASSERT_TRUE(Open(3, "D:\\Bilder\\a.JPG*D:\\Bilder\\b.JPG*2"));
  EXPECT_EQ(window.Ticks(), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(Confirm(), "D:\\Bilder\\a.JPG*D:\\Bilder\\b.JPG*0");
}

TEST_F(WallpaperDialogTest, PreTickingIsACaseBlindSubstringTest) {
  // Row 5 ("ä.jpg") is ticked by "Ä.JPG" in the stored text, matched regardless of case.
  system.folders[kBilder] = Files({"a.jpg", "a.jpg.jpg", "b.JPG", "c.bmp", "\xE4.jpg"});
  ASSERT_TRUE(Open(3, "D:\\Bilder\\a.jpg.JPG*d:\\BILDER\\b.jpg*D:\\Bilder\\\xC4.JPG*0"));
  // a.jpg is ticked because its path is part of a.jpg.JPG's.
  EXPECT_EQ(window.Ticks(), (std::vector<bool>{true, true, true, true, false, true}));
}

// Row 1 is a.jpg and row 3 c.bmp; the text follows row order, not the order of ticking.
TEST_F(WallpaperDialogTest, OkStoresTheTickedFilesInRowOrderAndNothingTickedStoresTheEmptyText) {
  ASSERT_TRUE(Open(3, "D:\\Bilder\\old.JPG*1"));
  Tick(3, true);
  Tick(1, true);
  EXPECT_EQ(Confirm(), "D:\\Bilder\\a.JPG*D:\\Bilder\\c.BMP*0");

  // The empty text still counts as confirmed.
  ASSERT_TRUE(Open(5, "D:\\Bilder\\a.JPG*D:\\Bilder\\b.JPG*0"));
  Tick(1, false);
  Tick(2, false);
  EXPECT_EQ(Confirm(5), "");
}

TEST_F(WallpaperDialogTest, CancelLeavesTheStoredListAsItWas) {
  ASSERT_TRUE(Open(3, "D:\\Bilder\\a.JPG*1"));
  Tick(2, true);
  Send(WallpaperDialogEvent::Cancel);
  EXPECT_TRUE(dialog->Ended());
  EXPECT_EQ(dialog->Result(), 0);
  dialog->Close();
  EXPECT_EQ(slots.Slot(3), "D:\\Bilder\\a.JPG*1");
}

// Select all also clears the selection (row 2 to -1), and unticking through the box leaves the
// standard row ticked.
TEST_F(WallpaperDialogTest, SelectAllTicksAndUnticksEveryFileButLeavesTheStandardRow) {
  ASSERT_TRUE(Open(3, "D:\\Bilder\\a.JPG*0"));
  window.selected = 2;
  window.selectAll = true;
  Send(WallpaperDialogEvent::SelectAll);
  EXPECT_EQ(window.Ticks(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(window.selected, -1);

  window.selectAll = false;
  Send(WallpaperDialogEvent::SelectAll);
  EXPECT_EQ(window.Ticks(), (std::vector<bool>{true, false, false, false}));

  window.selectAll = true;
  Send(WallpaperDialogEvent::SelectAll);
  Tick(2, false);
  EXPECT_EQ(Confirm(), "D:\\Bilder\\a.JPG*D:\\Bilder\\c.BMP*0");
  EXPECT_EQ(system.beeps, 0);
}

// The standard row is ticked again whenever it is unticked, and deselected whenever it is
// selected, each time with one beep; a selection elsewhere is kept without a beep.
TEST_F(WallpaperDialogTest, StandardRowCannotBeUntickedNorStaySelected) {
  ASSERT_TRUE(Open());
  struct Case {
    const char* name;
    bool unticked;
    int selected;
    int beeps;
  };
  const Case cases[] = {
      {"unticked", true, -1, 1},
      {"selected", false, 0, 1},
      {"unticked while selected: ticking it again deselects it", true, 0, 1},
      {"another row selected", false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system.beeps = 0;
    window.rows[0].ticked = !c.unticked;
    window.selected = c.selected;
    Send(WallpaperDialogEvent::ListView);
    EXPECT_TRUE(window.rows[0].ticked);
    EXPECT_EQ(window.selected, c.selected == 0 ? -1 : c.selected);
    EXPECT_EQ(system.beeps, c.beeps);
  }
}

// The choice starts in "D:\Bilder", the old folder with its backslash cut; the new folder's rows
// come in unticked and the select-all box is cleared.
TEST_F(WallpaperDialogTest, FolderChangeListsTheNewFolderWithoutTheOldTicks) {
  system.folders["E:\\Fotos\\"] = Files({"x.jpg", "a.jpg"});
  system.choices = {"E:\\Fotos", kBilder};  // a choice without trailing backslash gets one
  ASSERT_TRUE(Open(3, "D:\\Bilder\\a.JPG*0"));
  Tick(2, true);
  window.selectAll = true;
  ChooseFolderEntry();
  EXPECT_FALSE(window.selectAll) << "\"Alle Ausw\xE4hlen/Abw\xE4hlen\" stayed ticked over unticked rows";
  EXPECT_EQ(system.choiceStarts, std::vector<std::string>{"D:\\Bilder"});
  EXPECT_EQ(dialog->Folder(), "E:\\Fotos\\");
  EXPECT_EQ(window.folder, "E:\\Fotos\\");
  EXPECT_EQ(window.folderSelection, 0);
  EXPECT_EQ(window.Texts(), (std::vector<WallpaperRow>{{"img0  (Standard)", "JPG"}, {"x", "JPG"}, {"a", "JPG"}}));
  EXPECT_EQ(window.Ticks(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(window.rows[0].standard);

  // Back in the first folder the stored a.JPG is not ticked again: only opening pre-ticks.
  ChooseFolderEntry();
  // The second choice starts from the folder chosen first.
  EXPECT_EQ(system.choiceStarts.back(), "E:\\Fotos");
  EXPECT_EQ(window.Ticks(), (std::vector<bool>{true, false, false, false}));
  Tick(3, true);
  EXPECT_EQ(Confirm(), "D:\\Bilder\\c.BMP*0");
}

// A cancelled choice keeps rows, ticks and the box, and the folder list goes back to entry 0.
TEST_F(WallpaperDialogTest, CancelledOrVirtualFolderChoiceKeepsFolderAndRows) {
  ASSERT_TRUE(Open(3, "D:\\Bilder\\a.JPG*0"));
  Tick(3, true);
  window.selectAll = true;
  ChooseFolderEntry();  // no answer: cancelled, or a folder without a file-system path
  EXPECT_TRUE(window.selectAll) << "the rows stayed, and so does the box";
  EXPECT_EQ(dialog->Folder(), kBilder);
  EXPECT_EQ(window.folder, kBilder);
  EXPECT_EQ(window.folderSelection, 0);
  EXPECT_EQ(window.Ticks(), (std::vector<bool>{true, true, false, true}));

  // Choosing the first entry does nothing.
  window.folderSelection = 0;
  // Entry 0 is the shown folder itself, so no folder choice opens.
  Send(WallpaperDialogEvent::FolderList);
  EXPECT_EQ(system.choiceStarts.size(), 1u);
  EXPECT_EQ(Confirm(), "D:\\Bilder\\a.JPG*D:\\Bilder\\c.BMP*0");
}

// All three events come in while ChooseFolder runs; after them the dialog is not ended, no second
// choice opens, and the chosen folder is kept.
TEST_F(WallpaperDialogTest, CommandsArrivingWhileTheFolderIsChosenAreIgnored) {
  ASSERT_TRUE(Open());
  system.choices = {kBilder};
  system.whileChoosing = [&] {
    Send(WallpaperDialogEvent::Ok);
    Send(WallpaperDialogEvent::Cancel);
    Send(WallpaperDialogEvent::FolderList);
  };
  ChooseFolderEntry();
  EXPECT_FALSE(dialog->Ended());
  EXPECT_EQ(system.choiceStarts.size(), 1u);
  EXPECT_EQ(dialog->Folder(), kBilder);
}

// Out-of-range positions make Open fail before anything is created or read.
TEST_F(WallpaperDialogTest, NoDialogBeyondTheSlotTableOrWithoutAWindow) {
  for (int position : {-1, kWallpaperSlotCount, kWallpaperSlotCount + 5}) {
    SCOPED_TRACE(position);
    log.clear();
    dialog.emplace(window, system, slots, kTheme, position);
    system.dialog = &*dialog;
    EXPECT_FALSE(dialog->Open());
    EXPECT_TRUE(log.empty()) << "nothing may be asked for a theme without a slot";
  }

  // A failed Create leaves the main window enabled and starts no read; "OK" is ignored, Close does
  // nothing, and the slot keeps its text.
  window.createFails = true;
  log.clear();
  EXPECT_FALSE(Open(7, "D:\\Bilder\\a.JPG*1"));
  EXPECT_EQ(log, (std::vector<std::string>{"Create failed"}))
      << "the main window must stay enabled, and nothing is read for a dialog that is not there";
  Send(WallpaperDialogEvent::Ok);
  EXPECT_FALSE(dialog->Ended());
  dialog->Close();
  EXPECT_EQ(slots.Slot(7), "D:\\Bilder\\a.JPG*1");
  EXPECT_EQ(log.size(), 1u) << "a dialog that never opened is not closed";
}

// The theme file and the folder may lie on a share that answers late: the dialog is there at
// once, its list fills when both have answered, in whichever order, and until then "OK" can
// store nothing while "Abbrechen" works.
TEST_F(WallpaperDialogTest, OpensAtOnceAndFillsItsListWhenTheThemeFileAndTheFolderHaveAnswered) {
  // With a stored list the folder listing starts at Open; without one it waits for the theme file,
  // which names the folder.
  struct Case {
    const char* name;
    const char* stored;
    bool listingFirst;  // the folder answers before the theme file
  };
  const Case cases[] = {
      {"stored list, theme file first", "D:\\Bilder\\a.JPG*0", false},
      {"stored list, folder first", "D:\\Bilder\\a.JPG*0", true},
      {"folder of the theme wallpaper", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system.answerLater = true;
    system.wallpaperReads.clear();
    system.listings.clear();
    window.rows.clear();
    log.clear();
    ASSERT_TRUE(Open(3, c.stored));
    EXPECT_EQ(log, (std::vector<std::string>{"Create", "DisableMain", "Show", "ReadThemeWallpaper"}));
    EXPECT_TRUE(window.rows.empty());
    // "OK" stays disabled, and its event is ignored, until the rows are in.
    EXPECT_FALSE(window.okEnabled);
    Send(WallpaperDialogEvent::Ok);
    EXPECT_FALSE(dialog->Ended()) << "\"OK\" before the rows came would drop the stored list";

    // True when the case has a stored list.
    const bool stored = *c.stored != '\0';
    // Without a stored list the folder is the theme wallpaper's: it is listed once that is known.
    ASSERT_EQ(system.listings.size(), stored ? 1u : 0u);
    if (c.listingFirst) {
      system.AnswerListing(0);
      // A listing that comes first shows nothing, since the rows must leave out the theme
      // wallpaper, still unknown.
      EXPECT_TRUE(window.rows.empty()) << "the rows leave out the theme wallpaper, still unknown";
    }
    system.AnswerWallpaperRead();
    if (!c.listingFirst) {
      ASSERT_EQ(system.listings.size(), 1u);
      EXPECT_EQ(system.listings[0].second, stored ? kBilder : "C:\\Windows\\Web\\");
      EXPECT_TRUE(window.rows.empty());
      system.AnswerListing(0);
    }
    EXPECT_TRUE(window.okEnabled);
    if (stored) {
      EXPECT_EQ(window.folder, kBilder);
      EXPECT_EQ(window.Texts(),
                (std::vector<WallpaperRow>{{"img0  (Standard)", "JPG"}, {"a", "JPG"}, {"b", "JPG"}, {"c", "BMP"}}));
      EXPECT_EQ(window.Ticks(), (std::vector<bool>{true, true, false, false}));
      EXPECT_EQ(Confirm(), "D:\\Bilder\\a.JPG*0");
    } else {
      EXPECT_EQ(window.folder, "C:\\Windows\\Web\\");
      EXPECT_EQ(window.Texts(), (std::vector<WallpaperRow>{{"img0  (Standard)", "JPG"}, {"img1", "JPG"}}));
      Send(WallpaperDialogEvent::Cancel);
      dialog->Close();
    }
  }
}

// The dialog object outlives Close, so the late answers still reach it, and they change neither
// the rows nor the slot.
TEST_F(WallpaperDialogTest, CancelWhileNothingHasAnsweredEndsAndLaterAnswersAreDropped) {
  system.answerLater = true;
  ASSERT_TRUE(Open(3, "D:\\Bilder\\a.JPG*1"));
  Send(WallpaperDialogEvent::Cancel);
  ASSERT_TRUE(dialog->Ended());
  EXPECT_EQ(dialog->Result(), 0);
  dialog->Close();
  system.AnswerWallpaperRead();
  system.AnswerListing(0);
  EXPECT_TRUE(window.rows.empty());
  EXPECT_EQ(slots.Slot(3), "D:\\Bilder\\a.JPG*1");
}

// A folder that does not answer must not keep the user from another one, and its answer, when
// it comes at last, must not take the place of the newer folder's rows.
TEST_F(WallpaperDialogTest, AFolderChangeWhileTheListingHangsShowsTheNewFolderAndDropsTheStaleAnswer) {
  system.folders["E:\\Fotos\\"] = Files({"x.jpg"});
  const std::vector<WallpaperRow> fotos = {{"img0  (Standard)", "JPG"}, {"x", "JPG"}};
  for (const bool staleFirst : {false, true}) {
    SCOPED_TRACE(staleFirst ? "the stale answer comes first" : "the stale answer comes last");
    system.answerLater = true;
    system.wallpaperReads.clear();
    system.listings.clear();
    system.choices = {"E:\\Fotos\\"};
    window.rows.clear();
    ASSERT_TRUE(Open(3, "D:\\Bilder\\x.JPG*0"));
    system.AnswerWallpaperRead();
    ChooseFolderEntry();
    EXPECT_EQ(window.folder, "E:\\Fotos\\");
    EXPECT_TRUE(window.rows.empty());
    EXPECT_FALSE(window.okEnabled);
    ASSERT_EQ(system.listings.size(), 2u);
    if (staleFirst) {
      system.AnswerListing(0);
      EXPECT_TRUE(window.rows.empty()) << "D:\\Bilder\\ was shown for E:\\Fotos\\";
      EXPECT_FALSE(window.okEnabled);
      system.AnswerListing(0);
    } else {
      system.AnswerListing(1);
      system.AnswerListing(0);
    }
    EXPECT_EQ(window.Texts(), fotos);
    EXPECT_EQ(window.Ticks(), (std::vector<bool>{true, false}));
    Tick(1, true);
    EXPECT_EQ(Confirm(), "E:\\Fotos\\x.JPG*0");
  }
}

// The choice starts from the empty text because no folder is known yet; once the theme file
// answers, no listing of its wallpaper's folder is started, and the chosen folder is listed.
TEST_F(WallpaperDialogTest, AFolderChosenBeforeTheThemeFileAnswersIsKept) {
  system.answerLater = true;
  system.choices = {kBilder};
  ASSERT_TRUE(Open());
  ChooseFolderEntry();
  EXPECT_EQ(system.choiceStarts, std::vector<std::string>{""});
  ASSERT_EQ(system.listings.size(), 1u);
  system.AnswerListing(0);
  EXPECT_TRUE(window.rows.empty());
  system.AnswerWallpaperRead();
  EXPECT_TRUE(system.listings.empty()) << "the theme wallpaper's folder was listed over the chosen one";
  EXPECT_EQ(dialog->Folder(), kBilder);
  EXPECT_EQ(window.folder, kBilder);
  EXPECT_EQ(window.Texts(),
            (std::vector<WallpaperRow>{{"img0  (Standard)", "JPG"}, {"a", "JPG"}, {"b", "JPG"}, {"c", "BMP"}}));
}

}  // namespace
}  // namespace vistrel
