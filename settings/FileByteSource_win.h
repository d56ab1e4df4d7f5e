#pragma once
// A user's file (a wallpaper, a theme pack, a theme file) read with ReadFile, never mapped: on a
// share that dropped or a stick pulled out, a mapped page that cannot be read ends the program,
// while a read that fails is only an error code, and the preview shows its fallback.
//
// Other programs may go on reading, writing, renaming and deleting the file meanwhile (a sync
// tool, an editor): the bytes can then change under a decoder, which every decoder must bear
// anyway, and a file cut short fails its next read.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "image/ByteSource.h"

namespace vistrel {

class FileByteSource final : public ByteSource {
 public:
  // `path` in Windows-1252. Not open for a missing file, a folder, or one larger than
  // `maxBytes`.
  FileByteSource(const std::string& path, std::uint64_t maxBytes);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
  std::uint64_t Size() const override { return size_; }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override;

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::uint64_t size_ = 0;
};

// The whole of a small file (a theme file), read the same way; nothing when it cannot be
// opened, is larger than `maxBytes`, or a read fails.
std::optional<std::string> ReadSmallFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace vistrel
