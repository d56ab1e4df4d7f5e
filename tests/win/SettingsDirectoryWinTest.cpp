#include <windows.h>

#include <gtest/gtest.h>

#include "common/SettingsDirectory_win.h"

namespace vistrel {
namespace {

// The test prefix reports Windows 7, so the settings live under APPDATA, created on demand.
TEST(PrepareSettingsDirectory, CreatesTheFolderUnderAppData) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string root = std::string(temp) + "vistrel-appdata-" + std::to_string(GetCurrentProcessId());
  const std::string appData = root + "\\Roaming";
  SetEnvironmentVariableA("APPDATA", appData.c_str());
  EXPECT_EQ(PrepareSettingsDirectory(), appData + "\\Vistrel\\");
  EXPECT_NE(GetFileAttributesA((appData + "\\Vistrel").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  RemoveDirectoryA((appData + "\\Vistrel").c_str());
  RemoveDirectoryA(appData.c_str());
  RemoveDirectoryA(root.c_str());
}

TEST(ProgramDirectory, IsTheExecutablesFolder) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string expected = path;
  expected.erase(expected.find_last_of('\\') + 1);
  EXPECT_EQ(ProgramDirectory(), expected);
}

}  // namespace
}  // namespace vistrel
