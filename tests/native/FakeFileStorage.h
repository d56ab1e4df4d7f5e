#pragma once
// An in-memory file system for IniFile: files are path -> bytes. Enough of Windows' rules to
// matter: a read-only file opens only for reading, a busy file cannot be replaced, a folder may
// refuse new files, a link leads to its target, and open handles are counted so that a test sees
// every file released.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "common/IniFileStorage.h"

namespace vistrel::testing {

class FakeFileStorage final : public IniFileStorage {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> links;  // a symbolic link -> the path it leads to
  std::set<std::string> readOnly;  // opened only for reading, never held for replacing
  std::set<std::string> locked;    // cannot be opened at all
  // Cannot be opened, for the reason given (a folder of that name, access denied, ...).
  std::map<std::string, FileFault> unopenable;
  // Opens, but reading it fails for the reason given (too large, a read error midway).
  std::map<std::string, FileFault> unreadable;
  // Kept open by another program that reads it: the file cannot be renamed over; it can be
  // written in place only when that reader lets others write (true).
  std::map<std::string, bool> heldByReader;
  std::set<std::string> closedFolders;  // folders (ending in a backslash) that take no new files
  int moveFailures = 0;            // so many MoveReplacing calls fail first (a busy target)
  int pauses = 0;
  int openHandles = 0;
  FileFault lastFault = FileFault::None;

  Opened OpenExisting(const std::string& path) override;
  std::unique_ptr<StoredFile> HoldForReplacing(const std::string& path, bool& missing) override;
  std::unique_ptr<StoredFile> CreateExclusive(const std::string& path) override;
  std::unique_ptr<StoredFile> OpenForRewriting(const std::string& path, bool create) override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override { files.erase(Resolve(path)); }
  void Pause(int) override {
    ++pauses;
    if (onPause) onPause();
  }
  std::function<void()> onPause;  // what happens meanwhile
  // The spare place of a file's copy: `spareFolder` plus the file's name, or none.
  std::string SpareCopyPath(const std::string& path) override {
    return spareFolder.empty() ? std::string() : spareFolder + path.substr(path.rfind('\\') + 1) + ".copy";
  }
  std::string spareFolder;
  FileFault LastFault() const override { return lastFault; }

  // The path a link leads to; any other path as it is.
  std::string Resolve(const std::string& path) const;

 private:
  std::unique_ptr<StoredFile> Handle(const std::string& path);
  std::unique_ptr<StoredFile> Refuse(FileFault fault);
  bool MayCreate(const std::string& path) const;
  bool ReaderKeepsWritersOut(const std::string& path) const;
};

}  // namespace vistrel::testing
