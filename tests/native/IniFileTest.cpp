#include "common/IniFile.h"

#include <gtest/gtest.h>

#include "FakeFileStorage.h"
#include "tests/support/InterruptedStorage.h"

namespace vistrel {
namespace {

using testing::FakeFileStorage;
using testing::InterruptedStorage;

const std::string kPath = "C:\\Vistrel\\Vistrel.ini";
const std::string kTemporary = kPath + ".tmp";
const std::string kOld = "[LastChange]\r\nDay = 3\r\n";

TEST(IniFile, OpenFailsForMissingAndLockedFiles) {
  FakeFileStorage storage;
  storage.files[kPath] = kOld;
  storage.locked.insert(kPath);
  IniFile ini(storage);
  EXPECT_FALSE(ini.OpenIniFile("C:\\nowhere.ini"));
  EXPECT_FALSE(ini.OpenIniFile(kPath));
  EXPECT_FALSE(ini.IsOpen());
  EXPECT_EQ(storage.openHandles, 0);
}

TEST(IniFile, ReadingLeavesTheFileAlone) {
  FakeFileStorage storage;
  storage.files[kPath] = "[lastchange]\nday=3";
  {
    IniFile ini(storage);
    ASSERT_TRUE(ini.OpenIniFile(kPath));
    ASSERT_TRUE(ini.SelectIniGroup("LastChange"));
    EXPECT_EQ(ini.ReadIniInteger("Day", 1), 3);
    EXPECT_FALSE(ini.SelectIniGroup("Themes"));
    ini.CloseIniFile();
  }
  EXPECT_EQ(storage.files, (std::map<std::string, std::string>{{kPath, "[lastchange]\nday=3"}}));
  EXPECT_EQ(storage.openHandles, 0);
}

TEST(IniFile, ChangedFileIsReplacedWhole) {
  FakeFileStorage storage;
  storage.files[kPath] = kOld;
  IniFile ini(storage);
  ASSERT_TRUE(ini.OpenIniFile(kPath));
  ASSERT_TRUE(ini.SelectIniGroup("LastChange"));
  ini.WriteIniInteger("Day", 4);
  ini.CloseIniFile();
  EXPECT_EQ(storage.files, (std::map<std::string, std::string>{{kPath, "[LastChange]\r\nDay = 4\r\n"}}));
  EXPECT_EQ(storage.openHandles, 0);
}

TEST(IniFile, ReadOnlyFileIsReadAndItsWritesDropped) {
  FakeFileStorage storage;
  storage.files[kPath] = kOld;
  storage.readOnly.insert(kPath);
  IniFile ini(storage);
  ASSERT_TRUE(ini.OpenIniFile(kPath));
  ASSERT_TRUE(ini.SelectIniGroup("LastChange"));
  EXPECT_EQ(ini.ReadIniInteger("Day", 1), 3);
  ini.WriteIniInteger("Day", 4);
  ini.CloseIniFile();
  EXPECT_EQ(storage.files, (std::map<std::string, std::string>{{kPath, kOld}}));
}

TEST(IniFile, CreateFailsWhileAnotherProgramHoldsTheFileOrTheFolderIsClosed) {
  FakeFileStorage storage;
  storage.files[kPath] = kOld;
  storage.readOnly.insert(kPath);  // cannot be held for writing
  IniFile ini(storage);
  EXPECT_FALSE(ini.CreateIniFile(kPath));
  storage.readOnly.clear();
  storage.locked.insert(kTemporary);  // nothing can be created beside it
  EXPECT_FALSE(ini.CreateIniFile(kPath));
  EXPECT_EQ(storage.files, (std::map<std::string, std::string>{{kPath, kOld}}));
  EXPECT_EQ(storage.openHandles, 0);
}

TEST(IniFile, CreatedFileKeepsTheOldContentUntilClosed) {
  for (const bool existed : {true, false}) {
    FakeFileStorage storage;
    if (existed) storage.files[kPath] = kOld;
    IniFile ini(storage);
    ASSERT_TRUE(ini.CreateIniFile(kPath));
    ini.WriteIniComment("c");
    EXPECT_EQ(storage.files.contains(kPath) ? storage.files[kPath] : "<none>", existed ? kOld : "<none>");
    ini.CloseIniFile();
    EXPECT_EQ(storage.files, (std::map<std::string, std::string>{{kPath, "; c\r\n"}}));
  }
  // Created and closed without a write: the file is empty, as its creator asked.
  FakeFileStorage storage;
  storage.files[kPath] = kOld;
  IniFile ini(storage);
  ASSERT_TRUE(ini.CreateIniFile(kPath));
  ini.CloseIniFile();
  EXPECT_EQ(storage.files, (std::map<std::string, std::string>{{kPath, ""}}));
}

TEST(IniFile, ReplacementWaitsForABusyFileAndGivesUpWithoutLoss) {
  struct Case { int busyFor; std::string expected; int pauses; };
  const Case cases[] = {
      {3, "[LastChange]\r\nDay = 4\r\n", 3},
      {IniFile::kReplaceAttempts, kOld, IniFile::kReplaceAttempts - 1},
  };
  for (const Case& c : cases) {
    FakeFileStorage storage;
    storage.files[kPath] = kOld;
    storage.moveFailures = c.busyFor;
    IniFile ini(storage);
    ASSERT_TRUE(ini.OpenIniFile(kPath));
    ini.SelectIniGroup("LastChange");
    ini.WriteIniInteger("Day", 4);
    ini.CloseIniFile();
    EXPECT_EQ(storage.files, (std::map<std::string, std::string>{{kPath, c.expected}})) << c.busyFor;
    EXPECT_EQ(storage.pauses, c.pauses);
  }
}

// Every step of a write, made to fail or to end the program there: the file on disk is always
// the old content or the new one, never empty or cut, and a later write still succeeds.
TEST(IniFile, InterruptedWriteLeavesOldOrNewContent) {
  const std::string kNew = "[LastChange]\r\nDay = 4\r\n";
  auto write = [](IniFileStorage& storage, bool create) {
    IniFile ini(storage);
    if (create ? !ini.CreateIniFile(kPath) : !ini.OpenIniFile(kPath)) return;
    ini.SelectIniGroup("LastChange");
    ini.WriteIniInteger("Day", 4);
    ini.CloseIniFile();
  };
  for (const bool create : {false, true}) {
    FakeFileStorage counting;
    counting.files[kPath] = kOld;
    InterruptedStorage counter(counting, 0, InterruptedStorage::Mode::Fail);
    write(counter, create);
    ASSERT_EQ(counting.files[kPath], kNew);
    ASSERT_GE(counter.Steps(), 5);

    for (int step = 1; step <= counter.Steps(); ++step) {
      for (const auto mode : {InterruptedStorage::Mode::Fail, InterruptedStorage::Mode::Die}) {
        SCOPED_TRACE(::testing::Message() << (create ? "create" : "open") << " step " << step
                                        << (mode == InterruptedStorage::Mode::Die ? " die" : " fail"));
        FakeFileStorage storage;
        storage.files[kPath] = kOld;
        InterruptedStorage interrupted(storage, step, mode);
        write(interrupted, create);
        ASSERT_TRUE(storage.files.contains(kPath));
        const std::string& now = storage.files[kPath];
        EXPECT_TRUE(now == kOld || now == kNew) << now;
        EXPECT_EQ(storage.openHandles, 0);
        if (mode == InterruptedStorage::Mode::Fail) {
          EXPECT_FALSE(storage.files.contains(kTemporary));
        }
        write(storage, create);
        EXPECT_EQ(storage.files, (std::map<std::string, std::string>{{kPath, kNew}}));
      }
    }
  }
}

}  // namespace
}  // namespace vistrel
