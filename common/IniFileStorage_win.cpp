#include "common/IniFileStorage_win.h"

#include <windows.h>

#include <algorithm>

#include "common/Cp1252Wide_win.h"
#include "common/Cp1252.h"
#include "common/SealedCopy.h"
#include "common/SystemLibrary_win.h"

namespace vistrel {
namespace {

FileFault FaultOf(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return FileFault::InUse;
    case ERROR_ACCESS_DENIED:
      return FileFault::AccessDenied;
    case ERROR_WRITE_PROTECT:
      return FileFault::ReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileFault::DiskFull;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return FileFault::NotFound;
    default:
      return FileFault::Other;
  }
}

// Keeps the reason of the last failure for LastFault; always false, for `return Failed(...)`.
bool Failed(FileFault& fault) {
  fault = FaultOf(GetLastError());
  return false;
}

class WindowsFile final : public StoredFile {
 public:
  WindowsFile(HANDLE handle, FileFault& fault) : handle_(handle), fault_(fault) {}
  ~WindowsFile() override { CloseHandle(handle_); }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  bool ReadAll(std::string& bytes) override {
    return ReadAllUpTo(bytes, WindowsIniFileStorage::kLargestReadableFile);
  }

  bool ReadAllUpTo(std::string& bytes, std::uint64_t limit) override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) return Failed(fault_);
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
      fault_ = FileFault::TooLarge;
      return false;
    }
    if (!MoveTo(0)) return false;
    bytes.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
      if (!ReadFile(handle_, bytes.data() + done, want, &got, nullptr)) {
        // Another program's lock on a part of the file is its hold; anything else is the medium.
        const FileFault fault = FaultOf(GetLastError());
        fault_ = fault == FileFault::InUse || fault == FileFault::AccessDenied ? fault : FileFault::ReadError;
        return false;
      }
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
      if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) return Failed(fault_);
      if (written == 0) {
        fault_ = FileFault::DiskFull;
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

  bool Flush() override { return FlushFileBuffers(handle_) || Failed(fault_); }

  bool Rewrite(std::string_view bytes) override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) return Failed(fault_);
    const auto length = static_cast<long long>(bytes.size());
    if (length > size.QuadPart && !Resize(length)) return false;
    return MoveTo(0) && Write(bytes) && Resize(length) && Flush();
  }

  std::string FinalPath() override {
    // Vista and later; XP has no symbolic links for files.
    using FinalPathName = DWORD WINAPI(HANDLE, LPWSTR, DWORD, DWORD);
    static FinalPathName* const finalPathName =
        ModuleFunction<FinalPathName>(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW");
    if (!finalPathName) return {};
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = finalPathName(handle_, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length >= path.size()) {
      path.assign(length + 1, L'\0');
      length = finalPathName(handle_, path.data(), static_cast<DWORD>(path.size()), 0);
    }
    if (length == 0 || length >= path.size()) return {};
    path.resize(length);
    // "\\?\C:\..." and "\\?\UNC\server\share\..." as the program's paths name them.
    if (path.starts_with(L"\\\\?\\UNC\\")) {
      path.replace(0, 8, L"\\\\");
    } else if (path.starts_with(L"\\\\?\\")) {
      path.erase(0, 4);
    }
    // A place that Windows-1252 cannot name (nor its short form) cannot be written by name.
    return Cp1252PathFromWide(path).value_or(std::string());
  }

 private:
  bool MoveTo(long long offset) {
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    return SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) || Failed(fault_);
  }
  bool Resize(long long length) { return MoveTo(length) && (SetEndOfFile(handle_) || Failed(fault_)); }

  HANDLE handle_;
  FileFault& fault_;
};

// CreateFile answers a folder's name with "access denied", which would send the user looking
// for permissions.
void NoteFolder(const std::string& path, FileFault& fault) {
  const DWORD attributes = GetFileAttributesW(WideFromCp1252(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) fault = FileFault::Folder;
}

// Windows refuses to write a file with the read-only attribute; asked first, so that the file
// stays read-only also where the refusal does not come (Wine run by root ignores it).
bool HasReadOnlyAttribute(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromCp1252(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

}  // namespace

std::unique_ptr<StoredFile> WindowsIniFileStorage::Open(const std::string& path, unsigned long access,
                                                        unsigned long share, unsigned long creation) {
  HANDLE handle =
      CreateFileW(WideFromCp1252(path).c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Failed(lastFault_);
    return nullptr;
  }
  return std::make_unique<WindowsFile>(handle, lastFault_);
}

IniFileStorage::Opened WindowsIniFileStorage::OpenExisting(const std::string& path) {
  if (HasReadOnlyAttribute(path)) {
    lastFault_ = FileFault::ReadOnly;
  } else if (auto file = Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING)) {
    return {std::move(file), false};
  }
  // LastFault keeps why the file could not be opened for writing.
  const FileFault notWritable = lastFault_;
  auto file = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!file) file = Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (file) {
    lastFault_ = notWritable;
  } else {
    NoteFolder(path, lastFault_);
  }
  return {std::move(file), true};
}

std::unique_ptr<StoredFile> WindowsIniFileStorage::HoldForReplacing(const std::string& path, bool& missing) {
  missing = false;
  if (HasReadOnlyAttribute(path)) {
    lastFault_ = FileFault::ReadOnly;
    return nullptr;
  }
  auto file = Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  missing = !file && GetLastError() == ERROR_FILE_NOT_FOUND;
  if (!file) NoteFolder(path, lastFault_);
  return file;
}

std::unique_ptr<StoredFile> WindowsIniFileStorage::CreateExclusive(const std::string& path) {
  // A replacement left by a run that ended before its rename may carry the settings file's
  // hidden attribute, which would make the creation below fail.
  SetFileAttributesW(WideFromCp1252(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  return Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
}

std::unique_ptr<StoredFile> WindowsIniFileStorage::OpenForRewriting(const std::string& path, bool create) {
  if (HasReadOnlyAttribute(path)) {
    lastFault_ = FileFault::ReadOnly;
    return nullptr;
  }
  return Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, create ? OPEN_ALWAYS : OPEN_EXISTING);
}

bool WindowsIniFileStorage::MoveReplacing(const std::string& from, const std::string& to) {
  // A new file is plain; the rename would take the user's hidden or system attribute away.
  const DWORD old = GetFileAttributesW(WideFromCp1252(to).c_str());
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (old != INVALID_FILE_ATTRIBUTES && (old & kKept)) {
    SetFileAttributesW(WideFromCp1252(from).c_str(), (old & kKept) | FILE_ATTRIBUTE_ARCHIVE);
  }
  return MoveFileExW(WideFromCp1252(from).c_str(), WideFromCp1252(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
         Failed(lastFault_);
}

void WindowsIniFileStorage::Remove(const std::string& path) {
  const std::wstring widePath = WideFromCp1252(path);
  SetFileAttributesW(widePath.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(widePath.c_str());
}

std::string WindowsIniFileStorage::SpareCopyPath(const std::string& path) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return {};
  const std::optional<std::string> ansi =
      Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(folder), length));
  return ansi ? *ansi + SpareCopyName(path) : std::string();
}

void WindowsIniFileStorage::Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

}  // namespace vistrel
