#pragma once
// An INI file on disk: the settings file Vistrel.ini, and Windows theme files, which are read
// only. The dialect itself is IniDocument; this class adds opening, holding and writing back.
//
//   IniFile ini(storage);
//   if (ini.OpenIniFile(path)) {
//     if (ini.SelectIniGroup("LastChange")) day = ini.ReadIniInteger("Day", 1);
//     ini.CloseIniFile();
//   }
//
// Writing back never leaves a half-written file where it can be helped: the new content goes
// into a temporary file beside the old one (the path plus ".tmp"), is flushed, and only then
// replaces the old file in one rename, so that the file on disk holds the old content or the new
// one at every moment. The replacement keeps the file's hidden and system attributes, and a file
// reached through a symbolic link is replaced where it lies, so that the link stays a link.
// Where no replacement can be made (another program keeps the old file open, the folder lets
// files be changed but not created), the content is written into the file itself instead. A
// complete copy of it (common/SealedCopy.h) lies beside the file during that write (in a
// folder that takes no new files, in the storage's spare place), so that the next read, by
// either program, finishes a write that was cut off.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/IniDocument.h"
#include "common/IniFileStorage.h"

namespace vistrel {

class IniFile {
 public:
  explicit IniFile(IniFileStorage& storage) : storage_(storage) {}
  // Closes a file that is still open, writing it back when it was changed.
  ~IniFile() { CloseIniFile(); }
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Starts an empty file that replaces any file of that name at CloseIniFile (even when
  // nothing is written). False when the file cannot be created or is read-only, or when another
  // program keeps it open for writing beyond a short wait; the old content stays on disk until
  // CloseIniFile.
  bool CreateIniFile(const std::string& path);
  // Reads an existing file. False when it does not exist or cannot be read whole; LastFault
  // says why (NotFound when there is none). A file that can
  // be opened only for reading (read-only, or held by the other program) is read normally,
  // and what is written into it is dropped at CloseIniFile without notice.
  bool OpenIniFile(const std::string& path);

  bool SelectIniGroup(std::string_view name) { return document_.SelectGroup(name); }
  std::int32_t ReadIniInteger(std::string_view key, std::int32_t fallback) const {
    return document_.ReadInteger(key, fallback);
  }
  std::string ReadIniText(std::string_view key, std::string_view fallback) const {
    return document_.ReadText(key, fallback);
  }
  std::size_t CountIniKeys() const { return document_.CountKeys(); }
  void ReserveIniWrites(std::size_t bytes) { document_.ReserveWrites(bytes); }
  void WriteIniComment(std::string_view text) { document_.WriteComment(text); }
  void WriteIniInteger(std::string_view key, std::int32_t value) { document_.WriteInteger(key, value); }
  void WriteIniText(std::string_view key, std::string_view value) { document_.WriteText(key, value); }

  // Writes the file back when it was created or changed, then closes it. False when the new
  // content could not be stored (LastFault says why); the old file then stays as it was.
  bool CloseIniFile();

  bool IsOpen() const { return open_; }
  // Why the last CreateIniFile, OpenIniFile or CloseIniFile failed; None after a success.
  FileFault LastFault() const { return fault_; }
  // The bytes the open file held when it was read; empty for a created file.
  std::string_view ContentRead() const { return document_.ParsedBytes(); }

  // A value exactly as the file stores it: Windows-1252, or UTF-8 in a UTF-8 file. For
  // rewriting a value in part without passing the rest through the code page.
  std::string ReadIniStoredText(std::string_view key, std::string_view fallback) const {
    return document_.ReadStoredText(key, fallback);
  }
  void WriteIniStoredText(std::string_view key, std::string_view stored) { document_.WriteStoredText(key, stored); }
  bool IsUtf8() const { return document_.TextEncoding() == IniDocument::Encoding::Utf8; }
  // Makes a file created and not yet written a UTF-8 file (with the byte-order mark), for
  // values that Windows-1252 cannot hold.
  void MakeIniUtf8() {
    if (created_ && !document_.Changed()) document_ = IniDocument(IniDocument::Encoding::Utf8);
  }

  // How often, 100 ms apart, the replacement is tried while a reader still has the old file
  // open, and a created file is asked for while another writer holds it. The other program
  // holds the file only for the moment of one read or write; a reader that stays longer (an
  // indexer, a virus scanner, a sync tool) gets the content written into the file instead.
  static constexpr int kReplaceAttempts = 10;
  static std::string TemporaryPathFor(const std::string& path) { return path + ".tmp"; }

 private:
  bool WriteBack();
  // Puts in place what a write into the file itself that was cut off left in its copy, when
  // `writable`, and gives it as `bytes` either way; drops a copy that was cut off itself.
  void FinishInterruptedWrite(const std::string& path, StoredFile* file, bool writable, std::string& bytes);
  // Where the copy of a write in place may lie: beside the file, else the storage's spare place.
  std::vector<std::string> CopyPathsFor(const std::string& path);
  bool ReplaceWhole(const std::string& bytes);
  bool Fail(FileFault fault);

  IniFileStorage& storage_;
  std::string path_;    // where the file really lies, links followed
  std::unique_ptr<StoredFile> held_;       // the file itself, kept from other writers
  std::unique_ptr<StoredFile> temporary_;  // a created file's replacement, kept from the start
  IniDocument document_;
  bool open_ = false;
  bool created_ = false;
  bool readOnly_ = false;
  bool inPlace_ = false;  // no replacement could be made beside the file: write into it
  FileFault readOnlyFault_ = FileFault::None;
  FileFault fault_ = FileFault::None;
};

}  // namespace vistrel
