#include "settings/ShellLink_win.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "common/Cp1252Wide_win.h"
#include "common/SettingsDirectory_win.h"

namespace vistrel {
namespace {

// Holds COM for the calling thread while the shortcut is written. A thread that had COM in
// another apartment model keeps it: only a successful initialisation is undone.
class ComScope {
 public:
  ComScope() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (pointer_) pointer_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  void** Out() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

// The folder part of `path` (up to its last backslash), made with its parents when missing.
// False when it cannot be made or a file stands in its place.
bool MakeFolderOf(const std::string& path) {
  const std::size_t last = path.find_last_of('\\');
  if (last == std::string::npos) return true;
  const std::string folder = path.substr(0, last + 1);
  // A drive root keeps its backslash; other folders are named without it.
  const std::string name = last > 2 ? path.substr(0, last) : folder;
  const DWORD attributes = GetFileAttributesW(WideFromCp1252(name).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return MakeSureFolderPathExists(folder);
}

// Takes the read-only mark off an existing file for one write or delete, and puts it back
// unless the change is kept (a failed write leaves the old file as it was).
class ReadOnlyLift {
 public:
  explicit ReadOnlyLift(const std::string& path) : path_(WideFromCp1252(path)) {
    const DWORD attributes = GetFileAttributesW(path_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        SetFileAttributesW(path_.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
      restore_ = attributes;
    }
  }
  ~ReadOnlyLift() {
    if (restore_ && GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES) {
      SetFileAttributesW(path_.c_str(), restore_);
    }
  }
  void Keep() { restore_ = 0; }
  ReadOnlyLift(const ReadOnlyLift&) = delete;
  ReadOnlyLift& operator=(const ReadOnlyLift&) = delete;

 private:
  std::wstring path_;
  DWORD restore_ = 0;
};

}  // namespace

std::string GetSpecialFolderPath(int folderId) {
  wchar_t path[2048] = L"";
  LPITEMIDLIST items = nullptr;
  bool found = SUCCEEDED(SHGetSpecialFolderLocation(nullptr, folderId, &items)) && items &&
               SHGetPathFromIDListW(items, path) && path[0] != L'\0';
  CoTaskMemFree(items);
  // The item list exists only for a folder that exists; a deleted Startup folder still has its
  // path, and the shortcut's writing makes the folder again.
  if (!found) {
    found = SUCCEEDED(SHGetFolderPathW(nullptr, folderId | CSIDL_FLAG_DONT_VERIFY, nullptr,
                                       SHGFP_TYPE_CURRENT, path)) &&
            path[0] != L'\0';
  }
  if (!found) return {};
  // A folder that Windows-1252 cannot name, not even by its short form, is no folder here.
  const std::optional<std::string> folder = Cp1252PathFromWide(path);
  if (!folder) return {};
  return *folder + '\\';
}

bool CreateShortcut(const std::string& target, const std::string& link, const std::string& arguments,
                    const std::string& description, const std::string& workingFolder, int showCommand,
                    int hotkey, const std::string& iconFile, int iconIndex) {
  if (!MakeFolderOf(link)) return false;
  ComScope com;
  ComPtr<IShellLinkW> shellLink;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.Out())) ||
      !shellLink) {
    return false;
  }
  // Each text is converted just before the call that takes it.
  shellLink->SetPath(WideFromCp1252(target).c_str());
  shellLink->SetArguments(WideFromCp1252(arguments).c_str());
  shellLink->SetWorkingDirectory(WideFromCp1252(workingFolder).c_str());
  shellLink->SetDescription(WideFromCp1252(description).c_str());
  shellLink->SetShowCmd(showCommand);
  shellLink->SetHotkey(static_cast<WORD>(hotkey));
  shellLink->SetIconLocation(WideFromCp1252(iconFile).c_str(), iconIndex);

  ComPtr<IPersistFile> file;
  if (FAILED(shellLink->QueryInterface(IID_IPersistFile, file.Out())) || !file) return false;
  ReadOnlyLift lift(link);
  if (FAILED(file->Save(WideFromCp1252(link).c_str(), TRUE))) return false;
  lift.Keep();
  return true;
}

bool RemoveLinkFile(const std::string& link) {
  ReadOnlyLift lift(link);
  if (DeleteFileW(WideFromCp1252(link).c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace vistrel
