#include "settings/MappedFile_win.h"

#include "common/AnsiWide_win.h"

namespace vistrel {

MappedFile::MappedFile(const std::string& path, std::uint64_t maxBytes) {
  if (path.empty()) return;
  // Deleting or renaming stays allowed: the data lives on until the view is gone.
  HANDLE file = CreateFileW(WideFromAnsi(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
    CloseHandle(file);
    return;
  }
  file_ = file;
  if (size.QuadPart == 0) return;  // no mapping of nothing; the view stays empty
  mapping_ = CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping_) view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
  if (!view_) {
    Close();
    return;
  }
  size_ = static_cast<std::size_t>(size.QuadPart);
}

MappedFile::~MappedFile() { Close(); }

void MappedFile::Close() {
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  view_ = nullptr;
  mapping_ = nullptr;
  file_ = INVALID_HANDLE_VALUE;
  size_ = 0;
}

}  // namespace vistrel
