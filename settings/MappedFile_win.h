#pragma once
// A wallpaper's bytes as the decoders want them (pointer and size) without copying them: the
// file is mapped read-only, so a decoder that stops early (a progressive JPEG after its DC
// scans) never has the rest of the file read from the disk, and the memory a picture costs is
// the decoder's own, not a second copy of the file.
//
// While the view exists nobody may write to the file. It is opened without sharing writes
// (another program can then neither open it for writing nor cut it short), and Windows refuses
// to shorten a file that has a view anyway. The bytes therefore cannot change or disappear
// under a decoder; a page that vanished would otherwise fault on the next read. A file that
// another program already holds open for writing is not mapped at all: it counts as a file that
// cannot be read, and its preview is the fallback until it is selected again.
#include <windows.h>

#include <string>

#include "image/ImageFormat.h"

namespace vistrel {

class MappedFile {
 public:
  // `path` in Windows-1252. Nothing is mapped for a missing file, a folder, a file that cannot
  // be shared for reading, or one larger than `maxBytes`; an empty file is open with no bytes.
  MappedFile(const std::string& path, std::uint64_t maxBytes);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
  Bytes View() const { return {static_cast<const std::uint8_t*>(view_), size_}; }

 private:
  void Close();

  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE mapping_ = nullptr;
  const void* view_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace vistrel
