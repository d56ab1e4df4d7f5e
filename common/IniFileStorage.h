#pragma once
// The few file operations an IniFile is built on. The Windows implementation is
// WindowsIniFileStorage (common/IniFileStorage_win.h); tests substitute their own, which is
// how the settings and theme reading logic runs natively and how a write is interrupted at
// every step.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vistrel {

// Why a file operation failed, as far as it tells the user what to do about it. Folder: the
// name is a folder's. TooLarge: longer than a settings or theme file can be (see
// WindowsIniFileStorage::kLargestReadableFile). ReadError: opened, but a read failed midway (a
// share that dropped, a removed stick, a bad sector).
enum class FileFault { None, ReadOnly, InUse, AccessDenied, DiskFull, NotFound, Folder, TooLarge, ReadError, Other };

// One open file. Destroying it closes it (and so lets others at it again).
class StoredFile {
 public:
  virtual ~StoredFile() = default;
  // The whole content from the start.
  virtual bool ReadAll(std::string& bytes) = 0;
  // The whole content, unless the file is longer than `limit` bytes: false then. Files on disk
  // are measured before anything is read.
  virtual bool ReadAllUpTo(std::string& bytes, std::uint64_t limit) {
    return ReadAll(bytes) && bytes.size() <= limit;
  }
  // Appends at the current position; false when not all bytes could be written.
  virtual bool Write(std::string_view bytes) = 0;
  // Forces what was written onto the disk.
  virtual bool Flush() = 0;
  // Replaces the whole content in place and forces it onto the disk: the file grows first
  // where it must, so that a full disk stops the write before anything has changed; then the
  // bytes go in from the start and the file is cut to their length.
  virtual bool Rewrite(std::string_view bytes) = 0;
  // Where the file really lies, links followed (a file reached through a symbolic link is its
  // target); empty when the system cannot tell.
  virtual std::string FinalPath() = 0;
};

class IniFileStorage {
 public:
  virtual ~IniFileStorage() = default;

  struct Opened {
    std::unique_ptr<StoredFile> file;  // empty when the file cannot be opened at all
    bool readOnly = false;
  };
  // Opens an existing file for reading and, when no one else writes it, for writing:
  // 1. read and write, others may read; 2. read only, others may read;
  // 3. read only, others may read and write. While a file is held by attempt 1, the other
  // program gets it only read-only and cannot replace it.
  virtual Opened OpenExisting(const std::string& path) = 0;

  // Holds an existing file as attempt 1 above, before it is replaced. Empty with `missing`
  // set when there is no such file; empty without it when the file is held by someone else
  // or cannot be written.
  virtual std::unique_ptr<StoredFile> HoldForReplacing(const std::string& path, bool& missing) = 0;

  // Creates the file, or empties one of that name, opened for writing by this caller alone.
  virtual std::unique_ptr<StoredFile> CreateExclusive(const std::string& path) = 0;

  // Opens an existing file for writing in place, others may only read; creates it when
  // `create` is set and there is none.
  virtual std::unique_ptr<StoredFile> OpenForRewriting(const std::string& path, bool create) = 0;

  // Renames `from` to `to`, replacing `to` in one step; `from` takes on the attributes the user
  // gave `to` (hidden, system). Fails while `to` is open elsewhere.
  virtual bool MoveReplacing(const std::string& from, const std::string& to) = 0;

  // Where the copy of `path`'s new content goes while the file is written in place, when the
  // file's own folder takes no new files: one place per file, elsewhere. Empty when there is
  // none.
  virtual std::string SpareCopyPath(const std::string& path) = 0;
  virtual void Remove(const std::string& path) = 0;
  virtual void Pause(int milliseconds) = 0;

  // Why the last call that failed, on the storage or on a file it opened, failed.
  virtual FileFault LastFault() const = 0;
};

}  // namespace vistrel
