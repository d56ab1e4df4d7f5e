#include "common/SettingsDirectory.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(SettingsDirectory, ProgramFolderBeforeVistaAppDataFromVistaOn) {
  struct Case { int osVersionCode; const char* appData; const char* expected; };
  const Case cases[] = {
      {60, "C:\\Users\\u\\AppData\\Roaming", "C:\\Programme\\Vistrel\\"},
      {65, "C:\\Users\\u\\AppData\\Roaming", "C:\\Programme\\Vistrel\\"},
      {70, "C:\\Users\\u\\AppData\\Roaming", "C:\\Users\\u\\AppData\\Roaming\\Vistrel\\"},
      {200, "D:\\R", "D:\\R\\Vistrel\\"},
      {110, "", "\\Vistrel\\"},  // APPDATA unset
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsDirectoryFor(c.osVersionCode, "C:\\Programme\\Vistrel\\", c.appData), c.expected)
        << c.osVersionCode;
  }
}

}  // namespace
}  // namespace vistrel
