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
// Writing back never leaves a half-written file: the new content goes into a temporary file
// beside the old one (the path plus ".tmp"), is flushed, and only then replaces the old file
// in one rename. At every moment the file on disk holds the old content or the new one.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
  // nothing is written). False when the file cannot be created, or when another program holds
  // it open for writing; the old content stays on disk until CloseIniFile.
  bool CreateIniFile(const std::string& path);
  // Reads an existing file. False when it does not exist or cannot be opened. A file that can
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
  void WriteIniComment(std::string_view text) { document_.WriteComment(text); }
  void WriteIniInteger(std::string_view key, std::int32_t value) { document_.WriteInteger(key, value); }
  void WriteIniText(std::string_view key, std::string_view value) { document_.WriteText(key, value); }

  // Writes the file back when it was created or changed, then closes it. Nothing is reported:
  // a write that cannot be completed leaves the old file as it was.
  void CloseIniFile();

  bool IsOpen() const { return open_; }

  // How often, 100 ms apart, the replacement is tried while a reader still has the old file
  // open (the other program holds it only for the moment of one read).
  static constexpr int kReplaceAttempts = 20;
  static std::string TemporaryPathFor(const std::string& path) { return path + ".tmp"; }

 private:
  void WriteBack();

  IniFileStorage& storage_;
  std::string path_;
  std::unique_ptr<StoredFile> held_;       // the file itself, kept from other writers
  std::unique_ptr<StoredFile> temporary_;  // a created file's replacement, kept from the start
  IniDocument document_;
  bool open_ = false;
  bool created_ = false;
  bool readOnly_ = false;
};

}  // namespace vistrel
