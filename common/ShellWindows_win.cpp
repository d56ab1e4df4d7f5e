#include "common/ShellWindows_win.h"

#include <exdisp.h>
#include <shldisp.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "common/ApplyTheme.h"
#include "common/Cp1252.h"
#include "common/SystemLibrary_win.h"

namespace vistrel {
namespace {

// Releases a COM interface when it goes.
template <typename Interface>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (p_) p_->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Interface* operator->() const { return p_; }
  Interface* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  Interface** Out() { return &p_; }
  void** OutVoid() { return reinterpret_cast<void**>(&p_); }

 private:
  Interface* p_ = nullptr;
};

// SHGetNameFromIDList came with Vista; looked up at run time so that XP still starts.
using NameFromIdList = HRESULT WINAPI(PCIDLIST_ABSOLUTE, SIGDN, PWSTR*);

// The parsing name of the folder a listed shell window shows, as Windows-1252; empty when it
// cannot be told.
std::string LocationOf(IDispatch* item, NameFromIdList* nameOf) {
  Held<IServiceProvider> services;
  Held<IShellBrowser> browser;
  Held<IShellView> view;
  Held<IFolderView> folderView;
  Held<IPersistFolder2> folder;
  if (FAILED(item->QueryInterface(IID_IServiceProvider, services.OutVoid())) ||
      FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.OutVoid())) ||
      FAILED(browser->QueryActiveShellView(view.Out())) ||
      FAILED(view->QueryInterface(IID_IFolderView, folderView.OutVoid())) ||
      FAILED(folderView->GetFolder(IID_IPersistFolder2, folder.OutVoid()))) {
    return {};
  }
  PIDLIST_ABSOLUTE pidl = nullptr;
  if (FAILED(folder->GetCurFolder(&pidl)) || !pidl) return {};
  PWSTR name = nullptr;
  const HRESULT named = nameOf(pidl, SIGDN_DESKTOPABSOLUTEPARSING, &name);
  CoTaskMemFree(pidl);
  if (FAILED(named) || !name) return {};
  const std::wstring wide(name);
  CoTaskMemFree(name);
  return Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()))
      .value_or(std::string());
}

// Every listed window with its location; false when the shell does not list them.
bool ListedPageWindows(IShellWindows& windows, NameFromIdList* nameOf, std::vector<HWND>& found) {
  long count = 0;
  if (!nameOf || FAILED(windows.get_Count(&count))) return false;
  for (long i = 0; i < count; ++i) {
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = i;
    Held<IDispatch> item;
    if (windows.Item(index, item.Out()) != S_OK || !item) continue;
    Held<IWebBrowserApp> browser;
    SHANDLE_PTR window = 0;
    if (FAILED(item->QueryInterface(IID_IWebBrowserApp, browser.OutVoid())) || FAILED(browser->get_HWND(&window))) continue;
    if (IsPersonalizationPageLocation(LocationOf(item.get(), nameOf))) {
      found.push_back(reinterpret_cast<HWND>(window));
    }
  }
  return true;
}

// An item list as a VARIANT holding its bytes, as the shell window list takes a location.
VARIANT LocationVariant(PCIDLIST_ABSOLUTE pidl) {
  UINT size = sizeof(USHORT);  // the terminating empty item
  for (auto* item = reinterpret_cast<const BYTE*>(pidl); reinterpret_cast<const SHITEMID*>(item)->cb != 0;
       item += reinterpret_cast<const SHITEMID*>(item)->cb) {
    size += reinterpret_cast<const SHITEMID*>(item)->cb;
  }
  VARIANT location;
  VariantInit(&location);
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, size);
  void* data = nullptr;
  if (!bytes || FAILED(SafeArrayAccessData(bytes, &data))) {
    if (bytes) SafeArrayDestroy(bytes);
    return location;
  }
  CopyMemory(data, pidl, size);
  SafeArrayUnaccessData(bytes);
  location.vt = VT_ARRAY | VT_UI1;
  location.parray = bytes;
  return location;
}

// A shell that keeps the list but does not hand it out (Wine) still finds a window by location.
void AskForPageWindows(IShellWindows& windows, std::vector<HWND>& found) {
  for (const char* page : kPersonalizationPageLocations) {
    const std::wstring name(page, page + std::char_traits<char>::length(page));
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (FAILED(SHParseDisplayName(name.c_str(), nullptr, &pidl, 0, nullptr)) || !pidl) continue;
    VARIANT location = LocationVariant(pidl);
    CoTaskMemFree(pidl);
    VARIANT root;
    VariantInit(&root);
    long window = 0;
    Held<IDispatch> unused;
    if (location.vt != VT_EMPTY &&
        windows.FindWindowSW(&location, &root, SWC_EXPLORER, &window, 0, unused.Out()) == S_OK && window) {
      found.push_back(reinterpret_cast<HWND>(static_cast<LONG_PTR>(window)));
    }
    VariantClear(&location);
  }
}

}  // namespace

std::vector<HWND> PersonalizationPageWindows() {
  std::vector<HWND> found;
  const HRESULT initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    Held<IShellWindows> windows;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows, windows.OutVoid()))) {
      static auto* const nameOf = ModuleFunction<NameFromIdList>(LoadSystemLibrary("shell32.dll"), "SHGetNameFromIDList");
      if (!ListedPageWindows(*windows.get(), nameOf, found)) AskForPageWindows(*windows.get(), found);
    }
  }
  if (SUCCEEDED(initialized)) CoUninitialize();
  return found;
}

}  // namespace vistrel
