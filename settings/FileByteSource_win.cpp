/*
 * Reads a user's file through ReadFile calls at explicit offsets, on a handle opened for reading
 * with every share mode, so other programs may go on writing, renaming or deleting it. The
 * constructor opens the file only if it exists and its size is at most `maxBytes`, and it records
 * that size once. ReadAt loops until the span is full, the file ends or a read fails.
 * ReadSmallFile builds on both and wants exactly the recorded size back.
 */
#include "settings/FileByteSource_win.h"

#include <algorithm>

#include "common/Cp1252Wide_win.h"

namespace vistrel {

FileByteSource::FileByteSource(const std::string& path, std::uint64_t maxBytes) {
  if (path.empty()) return;
  HANDLE file = CreateFileW(WideFromCp1252(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
    CloseHandle(file);
    return;
  }
  file_ = file;
  size_ = static_cast<std::uint64_t>(size.QuadPart);
}

FileByteSource::~FileByteSource() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

std::optional<std::size_t> FileByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
  if (!IsOpen()) return std::nullopt;
  std::size_t done = 0;
  while (done < into.size()) {
    // Each read names its offset, so no file position is shared between reads.
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    // Each read is capped at 1 GiB, so the count always fits a DWORD.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size() - done, DWORD{1} << 30));
    DWORD got = 0;
    if (!ReadFile(file_, into.data() + done, want, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return std::nullopt;
    }
    if (got == 0) break;  // the end of the file
    done += got;
  }
  return done;
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::uint64_t maxBytes) {
  FileByteSource file(path, maxBytes);
  if (!file.IsOpen()) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  const std::optional<std::size_t> read =
      file.ReadAt(0, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  // A file that shrank after opening gives a short read, and so nothing.
  if (!read || *read != bytes.size()) return std::nullopt;
  return bytes;
}

}  // namespace vistrel
