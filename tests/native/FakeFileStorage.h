#pragma once
// An in-memory file system for IniFile: files are path -> bytes. Enough of Windows' rules to
// matter: a read-only file opens only for reading, a busy file cannot be replaced, and open
// handles are counted so that a test sees every file released.
#include <map>
#include <set>
#include <string>

#include "common/IniFileStorage.h"

namespace vistrel::testing {

class FakeFileStorage final : public IniFileStorage {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> readOnly;  // opened only for reading, never held for replacing
  std::set<std::string> locked;    // cannot be opened at all
  int moveFailures = 0;            // so many MoveReplacing calls fail first (a busy target)
  int pauses = 0;
  int openHandles = 0;

  Opened OpenExisting(const std::string& path) override;
  std::unique_ptr<StoredFile> HoldForReplacing(const std::string& path, bool& missing) override;
  std::unique_ptr<StoredFile> CreateExclusive(const std::string& path) override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override { files.erase(path); }
  void Pause(int) override { ++pauses; }

 private:
  std::unique_ptr<StoredFile> Handle(const std::string& path);
};

}  // namespace vistrel::testing
