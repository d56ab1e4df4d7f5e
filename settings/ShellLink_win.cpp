#include "settings/ShellLink_win.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace vistrel {
namespace {

// The shell link speaks UTF-16; the program's texts are in the ANSI code page.
std::wstring WideFromAnsi(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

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

}  // namespace

std::string GetSpecialFolderPath(int folderId) {
  char path[2048] = "";
  LPITEMIDLIST items = nullptr;
  const bool found = SUCCEEDED(SHGetSpecialFolderLocation(nullptr, folderId, &items)) && items &&
                     SHGetPathFromIDListA(items, path) && path[0] != '\0';
  CoTaskMemFree(items);
  if (!found) return {};
  return std::string(path) + '\\';
}

bool CreateShortcut(const std::string& target, const std::string& link, const std::string& arguments,
                    const std::string& description, const std::string& workingFolder, int showCommand,
                    int hotkey, const std::string& iconFile, int iconIndex) {
  ComScope com;
  ComPtr<IShellLinkW> shellLink;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.Out())) ||
      !shellLink) {
    return false;
  }
  // Each text is converted just before the call that takes it.
  shellLink->SetPath(WideFromAnsi(target).c_str());
  shellLink->SetArguments(WideFromAnsi(arguments).c_str());
  shellLink->SetWorkingDirectory(WideFromAnsi(workingFolder).c_str());
  shellLink->SetDescription(WideFromAnsi(description).c_str());
  shellLink->SetShowCmd(showCommand);
  shellLink->SetHotkey(static_cast<WORD>(hotkey));
  shellLink->SetIconLocation(WideFromAnsi(iconFile).c_str(), iconIndex);

  ComPtr<IPersistFile> file;
  if (FAILED(shellLink->QueryInterface(IID_IPersistFile, file.Out())) || !file) return false;
  file->Save(WideFromAnsi(link).c_str(), TRUE);
  return true;
}

}  // namespace vistrel
