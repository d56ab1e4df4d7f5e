// Stands in for a DLL that someone put beside the programs. On every load it appends
// "<its own path> <the loading program's path>" to the file that VISTREL_PLANTED_MARKER names,
// and lets the load go on, as a real one would.
#include <windows.h>

#include <string>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char marker[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("VISTREL_PLANTED_MARKER", marker, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  char dll[MAX_PATH] = {};
  char program[MAX_PATH] = {};
  GetModuleFileNameA(self, dll, MAX_PATH);
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  const std::string line = std::string(dll) + " " + program + "\r\n";
  HANDLE file = CreateFileA(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
  }
  return TRUE;
}
