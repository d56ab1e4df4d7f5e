#pragma once
// The settings program's main window as its command loop sees it: controls by their fixed
// numbers. MainWindow_win.cpp implements it on Win32; the native tests use a recording fake.
#include <string>
#include <vector>

namespace vistrel {

// The numbers by which the command loop knows its controls (events name their source by them).
enum Control : int {
  kNoControl = 0,
  kAddButton = 1,
  kRemoveButton = 2,
  kIntervalLabel = 3,
  kIntervalEndLabel = 4,
  kIntervalComboBox = 5,
  kApplyButton = 6,
  kDeactivateButton = 7,
  kListFrame = 8,
  kThemeList = 9,
  kPreviewButton = 10,
  kLogonSoundCheckBox = 11,
};

inline constexpr int kStatusStyleField = 0;
inline constexpr int kStatusStyleNameField = 1;
inline constexpr int kNoRow = -1;

class MainWindow {
 public:
  virtual ~MainWindow() = default;

  // Builds the window and every control in its initial layout, still hidden (the decisions that
  // depend on the system are OpenMainWindow's). False when the window cannot be created.
  virtual bool Create() = 0;
  // Shows the window, active, once start-up has put everything in place.
  virtual void Show() = 0;
  // Hides the window for good; it is destroyed when the program ends.
  virtual void Close() = 0;

  virtual void EnableControl(int control, bool enabled) = 0;
  virtual void FocusControl(int control) = 0;

  // The interval combo box: index of the selected item, or -1 when none is selected.
  virtual int IntervalSelection() const = 0;
  // Selects item `index`; an index outside the items leaves no item selected.
  virtual void SelectInterval(int index) = 0;

  virtual bool IsLogonSoundTicked() const = 0;
  virtual void SetLogonSoundTicked(bool ticked) = 0;

  // The theme list. Rows keep the order in which they were added.
  virtual int RowCount() const = 0;
  virtual std::string RowText(int row) const = 0;
  virtual void AppendRow(const std::string& text) = 0;
  // The same for many rows at once, as the Win32 list lays itself out anew after each row it
  // is given singly. The texts are handed over, so that a window keeping them need not copy.
  // By value: the window keeps the rows, and callers move them in.
  virtual void AppendRows(std::vector<std::string> texts) {  // NOLINT(performance-unnecessary-value-param)
    for (const std::string& text : texts) AppendRow(text);
  }
  virtual void RemoveRow(int row) = 0;
  // Removes `rows` (ascending, each at most once) at once, for the same reason.
  virtual void RemoveRows(const std::vector<int>& rows) {
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) RemoveRow(*row);
  }
  virtual bool IsRowSelected(int row) const = 0;
  // The selected rows, ascending.
  virtual std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < RowCount(); ++row) {
      if (IsRowSelected(row)) rows.push_back(row);
    }
    return rows;
  }
  // The lowest selected row, or kNoRow.
  virtual int FirstSelectedRow() const = 0;
  // Clears the selection, then selects, focuses and shows `row`; a row outside the list
  // selects nothing.
  virtual void SelectRow(int row) = 0;

  // Field 1 of the status bar, raised and left-aligned (field 0 holds "Style").
  virtual void SetStatusText(int field, const std::string& text) = 0;
};

}  // namespace vistrel
