#include "settings/WallpaperDialog.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "common/Cp1252Text.h"
#include "common/PathRules.h"
#include "settings/SettingsTexts.h"

namespace vistrel {
namespace {

constexpr int kStandardRow = 0;
constexpr int kChangeFolderEntryIndex = 1;

bool IsWallpaperType(const std::string& upperCaseExtension, bool offerPng) {
  return upperCaseExtension == "BMP" || upperCaseExtension == "JPG" || upperCaseExtension == "JPEG" ||
         (offerPng && upperCaseExtension == "PNG");
}

}  // namespace

WallpaperRow StandardRow(const std::string& themeWallpaper) {
  return {BaseName(PathFilePart(themeWallpaper)) + texts::kStandardRowSuffix,
          UpperCaseCp1252(PathExtension(themeWallpaper))};
}

std::vector<WallpaperRow> FileRows(const std::string& folder, const std::vector<FolderEntry>& entries,
                                   const std::string& themeWallpaper, bool offerPng) {
  const std::string themeWallpaperLower = LowerCaseCp1252(themeWallpaper);
  std::vector<WallpaperRow> rows;
  for (const FolderEntry& entry : entries) {
    if (entry.isFolder) continue;
    std::string type = UpperCaseCp1252(PathExtension(entry.name));
    if (!IsWallpaperType(type, offerPng)) continue;
    // The theme wallpaper already heads the list as the standard row.
    if (LowerCaseCp1252(folder + entry.name) == themeWallpaperLower) continue;
    rows.push_back({BaseName(entry.name), std::move(type)});
  }
  return rows;
}

std::string RowPath(const std::string& folder, const WallpaperRow& row) {
  return folder + row.name + "." + row.type;
}

std::string WallpaperListText(const std::string& folder, const std::vector<WallpaperRow>& rows,
                              const std::vector<bool>& ticked) {
  std::string text;
  for (std::size_t r = 0; r < rows.size() && r < ticked.size(); ++r) {
    if (ticked[r]) text += RowPath(folder, rows[r]) + "*";
  }
  // A freshly edited list starts with the theme's own wallpaper.
  if (!text.empty()) text += "0";
  return text;
}

namespace {

constexpr std::string_view kRestEnds = "\\/*";

}  // namespace

StoredListTest::StoredListTest(const std::string& stored, const std::string& folder)
    : stored_(LowerCaseCp1252(stored)), folder_(LowerCaseCp1252(folder)) {
  // A rest that begins right after the folder's own last separator cannot run across one.
  if (folder_.empty() || (folder_.back() != '\\' && folder_.back() != '/')) return;
  const std::string_view text = stored_;
  for (std::size_t at = text.find(folder_); at != std::string_view::npos; at = text.find(folder_, at + 1)) {
    const std::size_t start = at + folder_.size();
    const std::size_t end = text.find_first_of(kRestEnds, start);
    rests_.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  }
  std::sort(rests_.begin(), rests_.end());
  indexed_ = true;
}

bool StoredListTest::Holds(const std::string& path) const {
  const std::string lower = LowerCaseCp1252(path);
  const std::string_view rest = std::string_view(lower).substr(std::min(folder_.size(), lower.size()));
  if (!indexed_ || !lower.starts_with(folder_) || rest.find_first_of(kRestEnds) != std::string_view::npos) {
    return stored_.find(lower) != std::string::npos;
  }
  // The rests that begin with `rest` sort right from where `rest` itself would go.
  const auto first = std::lower_bound(rests_.begin(), rests_.end(), rest);
  return first != rests_.end() && first->starts_with(rest);
}

std::string FolderChoiceStart(const std::string& folder) {
  const bool root = folder == "\\" || (folder.size() == 3 && folder[1] == ':' && folder[2] == '\\');
  if (root || folder.empty() || folder.back() != '\\') return folder;
  return folder.substr(0, folder.size() - 1);
}

WallpaperDialog::WallpaperDialog(WallpaperDialogWindow& window, WallpaperDialogSystem& system,
                                 WallpaperSlotTable& slots, std::string themePath, int themePosition)
    : window_(window),
      system_(system),
      slots_(slots),
      themePath_(std::move(themePath)),
      themePosition_(themePosition) {}

bool WallpaperDialog::Open() {
  // A theme beyond the slot table has nowhere to keep extra wallpapers.
  if (!HasWallpaperSlot(themePosition_)) return false;
  if (!window_.Create()) return false;
  system_.EnableMainWindow(false);
  open_ = true;
  preTick_ = true;
  // A stored list names the folder itself; otherwise it waits for the theme wallpaper.
  folderKnown_ = !slots_.Slot(themePosition_).empty();
  if (folderKnown_) folder_ = StartFolder();
  window_.ShowFolder(folder_);
  window_.EnableOk(false);
  window_.Show();
  // Either answer may come at once, from within these calls.
  if (folderKnown_) StartListing();
  if (open_ && !ended_) system_.StartThemeWallpaperRead(themePath_);
  return true;
}

std::string WallpaperDialog::StartFolder() {
  std::string folder = PathFolderPart(themeWallpaper_);
  // The folder of the stored extra wallpapers wins over that of the theme wallpaper.
  const std::string& stored = slots_.Slot(themePosition_);
  if (!stored.empty()) folder = PathFolderPart(stored.substr(0, stored.find('*')));
  if (folder.empty()) {
    // Without "ProgramFiles" this is "\", the root of the current drive.
    folder = system_.ProgramFilesFolder();
    if (folder.empty() || folder.back() != '\\') folder += '\\';
  }
  return folder;
}

void WallpaperDialog::StartListing() {
  waiting_ = true;
  entries_.reset();
  window_.EnableOk(false);
  system_.StartFolderListing(++listing_, folder_);
}

void WallpaperDialog::ThemeWallpaperRead(const std::string& wallpaper) {
  if (!open_ || ended_ || wallpaperKnown_) return;
  wallpaperKnown_ = true;
  themeWallpaper_ = wallpaper.empty() ? kNoThemeWallpaper : wallpaper;
  standardRow_ = StandardRow(themeWallpaper_);
  if (!folderKnown_) {
    folderKnown_ = true;
    folder_ = StartFolder();
    window_.ShowFolder(folder_);
    StartListing();
  } else if (entries_) {
    ShowRows();
  }
}

void WallpaperDialog::FolderListed(int listing, std::vector<FolderEntry> entries) {
  // An answer for a folder that is no longer shown: the user has moved on.
  if (!open_ || ended_ || listing != listing_ || !waiting_) return;
  entries_ = std::move(entries);
  // The rows leave out the theme wallpaper, so they wait for it.
  if (wallpaperKnown_) ShowRows();
}

void WallpaperDialog::ShowRows() {
  std::vector<WallpaperRow> files = FileRows(folder_, *entries_, themeWallpaper_,
                                             system_.OsVersionCode() >= kFirstOsWithPngWallpapers);
  entries_.reset();
  waiting_ = false;
  window_.BeginRowChanges();
  window_.ClearRows();
  // New rows are all unticked, and the box says so.
  window_.SetSelectAllTicked(false);
  window_.AppendRow(standardRow_, true);
  window_.SetRowTicked(kStandardRow, true);
  window_.AppendRows(files);
  window_.EndRowChanges();
  rows_.assign(1, standardRow_);
  rows_.insert(rows_.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  if (preTick_) PreTick();
  preTick_ = false;
  window_.EnableOk(true);
}

void WallpaperDialog::PreTick() {
  // A plain substring test, so a stored path can tick more than its own file (a.jpg.JPG ticks
  // a.jpg too); that is how lists have always been read back.
  const std::string& stored = slots_.Slot(themePosition_);
  if (stored.empty()) return;
  const StoredListTest test(stored, folder_);
  window_.BeginRowChanges();
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    if (test.Holds(RowPath(folder_, rows_[r]))) window_.SetRowTicked(static_cast<int>(r), true);
  }
  window_.EndRowChanges();
}

void WallpaperDialog::HandleEvent(WallpaperDialogEvent event) {
  if (!open_ || ended_) return;
  if (choosingFolder_ && event != WallpaperDialogEvent::ListView) return;
  switch (event) {
    case WallpaperDialogEvent::ListView:
      KeepStandardRow();
      break;
    case WallpaperDialogEvent::SelectAll:
      TickAllFiles();
      break;
    case WallpaperDialogEvent::FolderList:
      if (window_.FolderListSelection() == kChangeFolderEntryIndex) ChangeFolder();
      break;
    case WallpaperDialogEvent::Ok:
      // Rows not yet shown cannot have been chosen, and storing none would drop the old list.
      if (!waiting_) Confirm();
      break;
    case WallpaperDialogEvent::Cancel:
      result_ = 0;
      ended_ = true;
      break;
  }
}

void WallpaperDialog::KeepStandardRow() {
  if (window_.RowCount() == 0) return;
  if (!window_.IsRowTicked(kStandardRow)) {
    window_.SetRowTicked(kStandardRow, true);
    window_.DeselectRow(kStandardRow);
    system_.Beep();
  }
  if (window_.SelectedRow() == kStandardRow) {
    window_.DeselectRow(kStandardRow);
    system_.Beep();
  }
}

void WallpaperDialog::TickAllFiles() {
  const bool ticked = window_.IsSelectAllTicked();
  window_.BeginRowChanges();
  const int rows = window_.RowCount();
  for (int row = kStandardRow + 1; row < rows; ++row) {
    window_.SetRowTicked(row, ticked);
    window_.DeselectRow(row);
  }
  window_.EndRowChanges();
}

void WallpaperDialog::ChangeFolder() {
  choosingFolder_ = true;
  std::string chosen = system_.ChooseFolder(FolderChoiceStart(folder_));
  choosingFolder_ = false;
  if (!chosen.empty()) {
    if (chosen.back() != '\\') chosen += '\\';
    folder_ = std::move(chosen);
    folderKnown_ = true;
    // Ticks of the old folder are gone, and nothing is pre-ticked in the new one. Its rows are
    // gone at once: shown until the new folder answers, they could be ticked as if they were
    // the new folder's.
    preTick_ = false;
    rows_.clear();
    window_.BeginRowChanges();
    window_.ClearRows();
    window_.SetSelectAllTicked(false);
    window_.EndRowChanges();
    StartListing();
  }
  window_.ShowFolder(folder_);
}

void WallpaperDialog::Confirm() {
  std::vector<WallpaperRow> files(rows_.begin() + 1, rows_.end());
  std::vector<bool> ticked;
  for (int row = kStandardRow + 1; row < static_cast<int>(rows_.size()); ++row) {
    ticked.push_back(window_.IsRowTicked(row));
  }
  slots_.SetSlot(themePosition_, WallpaperListText(folder_, files, ticked));
  result_ = 1;
  ended_ = true;
}

void WallpaperDialog::Close() {
  if (!open_) return;
  open_ = false;
  system_.EnableMainWindow(true);
  window_.Destroy();
  system_.FocusThemeList();
}

}  // namespace vistrel
