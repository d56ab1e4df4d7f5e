#include <windows.h>

#include <gtest/gtest.h>

#include "common/Cp1252Wide_win.h"
#include "common/SettingsDirectory_win.h"

namespace vistrel {
namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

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

// A profile named in Cyrillic: Windows-1252 cannot name its folder, but its short form can, and
// the settings folder is made where the long name says.
TEST(PrepareSettingsDirectory, AProfileNamedOutsideWindows1252IsReachedByItsShortForm) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring root = std::wstring(temp) + L"\u0418\u0432\u0430\u043D-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
  SetEnvironmentVariableW(L"APPDATA", root.c_str());
  const std::string directory = PrepareSettingsDirectory();
  EXPECT_TRUE(directory.ends_with("\\Vistrel\\")) << directory;
  EXPECT_TRUE(IsFolder(root + L"\\Vistrel"));
  EXPECT_EQ(Cp1252PathFromWide(root + L"\\nowhere"), std::nullopt) << "only an existing path has a short form";
  RemoveDirectoryW((root + L"\\Vistrel").c_str());
  RemoveDirectoryW(root.c_str());
}

TEST(MakeSureFolderPathExists, MakesEveryMissingFolderUpToTheLastBackslash) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string root = std::string(temp) + "vistrel-folders-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(root.c_str(), nullptr);
  const std::string file = root + "\\file";
  HANDLE made = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(made);
  const struct {
    std::string path;
    bool made;
  } kCases[] = {
      {root + "\\a\\b\\G\xFCn\\settings.ini", true},  // the last part is a file name
      {root + "\\a\\b\\", true},                      // there already
      {root + "\\file\\x\\", false},                  // a file stands in the way
      {"no-folder", true},                              // nothing to make
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MakeSureFolderPathExists(c.path), c.made);
  }
  EXPECT_TRUE(IsFolder(WideFromCp1252(root + "\\a\\b\\G\xFCn")));
  for (const char* leaf : {"\\a\\b\\G\xFCn", "\\a\\b", "\\a"}) RemoveDirectoryW(WideFromCp1252(root + leaf).c_str());
  DeleteFileA(file.c_str());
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
