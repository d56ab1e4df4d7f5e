#pragma once
#include "common/IniFileStorage.h"

namespace vistrel {

// Settings and theme files on the real file system, through the wide file API.
class WindowsIniFileStorage final : public IniFileStorage {
 public:
  Opened OpenExisting(const std::string& path) override;
  std::unique_ptr<StoredFile> HoldForReplacing(const std::string& path, bool& missing) override;
  std::unique_ptr<StoredFile> CreateExclusive(const std::string& path) override;
  std::unique_ptr<StoredFile> OpenForRewriting(const std::string& path, bool create) override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  void Pause(int milliseconds) override;
  // In the user's folder for temporary files.
  std::string SpareCopyPath(const std::string& path) override;
  FileFault LastFault() const override { return lastFault_; }

  // Longer files are not read (FileFault::TooLarge): a settings or theme file is read whole into
  // memory, and no real one comes near this, while a file some tool let grow without end would
  // take the program's memory with it. A settings file beyond it is not taken for an empty one:
  // its program says so and writes nothing over it.
  static constexpr long long kLargestReadableFile = 256LL * 1024 * 1024;

 private:
  // CreateFileW; a failure is kept in lastFault_.
  std::unique_ptr<StoredFile> Open(const std::string& path, unsigned long access, unsigned long share,
                                   unsigned long creation);

  FileFault lastFault_ = FileFault::None;
};

}  // namespace vistrel
