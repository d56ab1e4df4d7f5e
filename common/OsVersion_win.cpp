#include "common/OsVersion_win.h"

#include <windows.h>

#include "common/Cp1252Wide_win.h"
#include "common/OsVersion.h"
#include "common/Texts.h"

namespace vistrel {
namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

PlatformFamily FamilyOf(DWORD platformId) {
  switch (platformId) {
    case VER_PLATFORM_WIN32_NT: return PlatformFamily::Nt;
    case VER_PLATFORM_WIN32_WINDOWS: return PlatformFamily::Win9x;
    default: return PlatformFamily::Other;
  }
}

bool QueryNtdll(WindowsVersion& out) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll) return false;
  auto rtlGetVersion =
      reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (!rtlGetVersion) return false;
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (rtlGetVersion(&info) != 0) return false;
  out = {info.dwMajorVersion, info.dwMinorVersion, info.wProductType == VER_NT_WORKSTATION,
         FamilyOf(info.dwPlatformId)};
  return true;
}

bool QueryGetVersionEx(WindowsVersion& out) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
    // The 9x family knows only the short record.
    info = {};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return false;
  }
  out = {info.dwMajorVersion, info.dwMinorVersion, info.wProductType == VER_NT_WORKSTATION,
         FamilyOf(info.dwPlatformId)};
  return true;
}

}  // namespace

int CurrentOsVersionCode() {
  WindowsVersion version;
  if (QueryNtdll(version) || QueryGetVersionEx(version)) return OsVersionCode(version);
  return kUnknownOsVersionCode;
}

void ShowUnsupportedWindowsMessage() {
  MessageBoxW(nullptr, WideFromCp1252(texts::kWindowsTooOld).c_str(), WideFromCp1252(texts::kInfoCaption).c_str(),
              MB_OK | MB_ICONINFORMATION);
}

bool RefuseUnsupportedWindows() {
  if (CurrentOsVersionCode() >= kMinimumOsVersionCode) return false;
  ShowUnsupportedWindowsMessage();
  return true;
}

}  // namespace vistrel
