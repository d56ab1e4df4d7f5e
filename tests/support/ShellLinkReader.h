#pragma once
// Reads a shell link file back through the shell, as Windows does at sign-in, for the tests of
// the autostart shortcut. Texts come back as Windows-1252 (a character without a Windows-1252
// form reads as "?"), so that they compare directly with the program's own texts.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vistrel::testing {

struct ShellLinkFields {
  std::string target;
  std::string arguments;
  std::string workingFolder;
  std::string description;
  std::string iconFile;
  int iconIndex = -1;
  int hotkey = -1;
  // From the file's header: Wine's IShellLink reports a show command of 1 whatever was stored.
  int storedShowCommand = -1;
  int storedIconIndex = -1;
};

inline std::string Cp1252FromWide(const wchar_t* text) {
  const int length = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, "?", nullptr);
  if (length <= 1) return {};
  std::string ansi(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, text, -1, ansi.data(), length, "?", nullptr);
  ansi.resize(static_cast<std::size_t>(length - 1));
  return ansi;
}

inline std::wstring WideFromWindows1252(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(1252, 0, text.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(1252, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

inline std::string RawBytes(const std::string& path) {
  std::string bytes;
  HANDLE file = CreateFileW(WideFromWindows1252(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  CloseHandle(file);
  return bytes;
}

// The link's fields, or nothing when the file cannot be loaded as a shell link.
inline std::optional<ShellLinkFields> ReadShellLink(const std::string& path) {
  std::optional<ShellLinkFields> fields;
  const bool com = SUCCEEDED(CoInitialize(nullptr));
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(WideFromWindows1252(path).c_str(), STGM_READ))) {
        ShellLinkFields read;
        wchar_t text[2048];
        if (SUCCEEDED(link->GetPath(text, 2048, nullptr, SLGP_RAWPATH))) read.target = Cp1252FromWide(text);
        if (SUCCEEDED(link->GetArguments(text, 2048))) read.arguments = Cp1252FromWide(text);
        if (SUCCEEDED(link->GetWorkingDirectory(text, 2048))) read.workingFolder = Cp1252FromWide(text);
        if (SUCCEEDED(link->GetDescription(text, 2048))) read.description = Cp1252FromWide(text);
        int iconIndex = -1;
        if (SUCCEEDED(link->GetIconLocation(text, 2048, &iconIndex))) {
          read.iconFile = Cp1252FromWide(text);
          read.iconIndex = iconIndex;
        }
        WORD hotkey = 0;
        if (SUCCEEDED(link->GetHotkey(&hotkey))) read.hotkey = hotkey;

        // The fixed header: icon index at byte 56, show command at 60 (both 32-bit).
        const std::string bytes = RawBytes(path);
        auto at = [&bytes](std::size_t offset) {
          std::uint32_t value = 0;
          for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
          return static_cast<int>(value);
        };
        if (bytes.size() >= 76) {
          read.storedIconIndex = at(56);
          read.storedShowCommand = at(60);
        }
        fields = read;
      }
      file->Release();
    }
    link->Release();
  }
  if (com) CoUninitialize();
  return fields;
}

}  // namespace vistrel::testing
