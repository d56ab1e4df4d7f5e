// DLLs from System32 only: both ways of loading one (the search flag, and the full path that
// older Windows versions get), and what callers see when the DLL or the function is missing.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "common/SystemLibrary_win.h"

namespace vistrel {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string SystemDirectory() {
  char directory[MAX_PATH];
  const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  return Lower(std::string(directory, length)) + "\\";
}

std::string ModulePath(HMODULE module) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(module, path, MAX_PATH);
  return Lower(path);
}

TEST(SystemLibrary, BothWaysLoadTheDllOfTheSystemFolder) {
  using Load = HMODULE (*)(const char*);
  for (Load load : {&LoadSystemLibrary, &LoadSystemLibraryByPath}) {
    HMODULE module = load("winmm.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ModulePath(module), SystemDirectory() + "winmm.dll");
    EXPECT_EQ(load("vistrel-no-such.dll"), nullptr);
  }
}

TEST(SystemLibrary, AFunctionIsFoundOrNull) {
  auto* send = SystemFunction<decltype(mciSendStringA)>("winmm.dll", "mciSendStringA");
  ASSERT_NE(send, nullptr);
  // Through the pointer as the launcher calls it: an unknown alias is an error, no crash.
  EXPECT_NE(send("status vistrel_no_such_alias length", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(SystemFunction<decltype(mciSendStringA)>("winmm.dll", "vistrelNoSuchFunction"), nullptr);
  EXPECT_EQ(SystemFunction<decltype(mciSendStringA)>("vistrel-no-such.dll", "mciSendStringA"), nullptr);
}

}  // namespace
}  // namespace vistrel
