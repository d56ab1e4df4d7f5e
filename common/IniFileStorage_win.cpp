#include "common/IniFileStorage_win.h"

#include <windows.h>

#include <algorithm>

namespace vistrel {
namespace {

class WindowsFile final : public StoredFile {
 public:
  explicit WindowsFile(HANDLE handle) : handle_(handle) {}
  ~WindowsFile() override { CloseHandle(handle_); }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  bool ReadAll(std::string& bytes) override {
    return ReadAllUpTo(bytes, WindowsIniFileStorage::kLargestReadableFile);
  }

  bool ReadAllUpTo(std::string& bytes, std::uint64_t limit) override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size) || static_cast<std::uint64_t>(size.QuadPart) > limit) return false;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN)) return false;
    bytes.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
      if (!ReadFile(handle_, bytes.data() + done, want, &got, nullptr)) return false;
      if (got == 0) break;  // shorter than it said: another program cut it meanwhile
      done += got;
    }
    bytes.resize(done);
    return true;
  }

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
      if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
      bytes.remove_prefix(written);
    }
    return true;
  }

  bool Flush() override { return FlushFileBuffers(handle_) != FALSE; }

 private:
  HANDLE handle_;
};

std::unique_ptr<StoredFile> Open(const std::string& path, DWORD access, DWORD share, DWORD creation) {
  HANDLE handle = CreateFileA(path.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<WindowsFile>(handle);
}

// Windows refuses to write a file with the read-only attribute; asked first, so that the file
// stays read-only also where the refusal does not come (Wine run by root ignores it).
bool HasReadOnlyAttribute(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

}  // namespace

IniFileStorage::Opened WindowsIniFileStorage::OpenExisting(const std::string& path) {
  if (!HasReadOnlyAttribute(path)) {
    if (auto file = Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING)) {
      return {std::move(file), false};
    }
  }
  if (auto file = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)) return {std::move(file), true};
  return {Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), true};
}

std::unique_ptr<StoredFile> WindowsIniFileStorage::HoldForReplacing(const std::string& path, bool& missing) {
  missing = false;
  if (HasReadOnlyAttribute(path)) return nullptr;
  auto file = Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  missing = !file && GetLastError() == ERROR_FILE_NOT_FOUND;
  return file;
}

std::unique_ptr<StoredFile> WindowsIniFileStorage::CreateExclusive(const std::string& path) {
  return Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
}

bool WindowsIniFileStorage::MoveReplacing(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

void WindowsIniFileStorage::Remove(const std::string& path) { DeleteFileA(path.c_str()); }

void WindowsIniFileStorage::Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

}  // namespace vistrel
