// The settings file on the real file API: who may open it how while another holds it, and
// that a write replaces it whole or not at all.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "common/IniFile.h"
#include "common/IniFileStorage_win.h"
#include "tests/support/InterruptedStorage.h"

namespace vistrel {
namespace {

using testing::InterruptedStorage;

const std::string kOld = "[LastChange]\r\nDay = 3\r\n";
const std::string kNew = "[LastChange]\r\nDay = 4\r\n";

class IniFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "vistrel-ini-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir_.c_str(), nullptr);
    path_ = dir_ + "Vistrel.ini";
    Put(kOld);
  }
  void TearDown() override {
    SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path_.c_str());
    DeleteFileA(IniFile::TemporaryPathFor(path_).c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  void Put(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Content() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& path) const { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  // Opens (or creates) the file and sets Day to 4.
  void WriteDay(IniFileStorage& storage, bool create) {
    IniFile ini(storage);
    if (create ? !ini.CreateIniFile(path_) : !ini.OpenIniFile(path_)) return;
    ini.SelectIniGroup("LastChange");
    ini.WriteIniInteger("Day", 4);
    ini.CloseIniFile();
  }

  WindowsIniFileStorage storage_;
  std::string dir_;
  std::string path_;
};

TEST_F(IniFileOnDisk, WhileOneProgramHoldsTheFileTheOtherOnlyReadsIt) {
  IniFile holder(storage_);
  ASSERT_TRUE(holder.OpenIniFile(path_));

  IniFile other(storage_);
  EXPECT_FALSE(other.CreateIniFile(path_));
  ASSERT_TRUE(other.OpenIniFile(path_));
  ASSERT_TRUE(other.SelectIniGroup("LastChange"));
  EXPECT_EQ(other.ReadIniInteger("Day", 1), 3);
  other.WriteIniInteger("Day", 9);
  other.CloseIniFile();
  EXPECT_EQ(Content(), kOld);

  holder.SelectIniGroup("LastChange");
  holder.WriteIniInteger("Day", 4);
  holder.CloseIniFile();
  EXPECT_EQ(Content(), kNew);
  EXPECT_FALSE(Exists(IniFile::TemporaryPathFor(path_)));
}

TEST_F(IniFileOnDisk, ReadOnlyFileIsReadAndNeverWritten) {
  SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY);
  for (const bool create : {false, true}) {
    IniFile ini(storage_);
    if (!create) {
      ASSERT_TRUE(ini.OpenIniFile(path_));
      ini.SelectIniGroup("LastChange");
      EXPECT_EQ(ini.ReadIniInteger("Day", 1), 3);
    }
    WriteDay(storage_, create);
    EXPECT_EQ(Content(), kOld);
  }
  EXPECT_FALSE(Exists(IniFile::TemporaryPathFor(path_)));
}

TEST_F(IniFileOnDisk, ReplacementWaitsUntilAReaderHasLetGo) {
  // A reader that lets others write (the third way of opening) does not keep a writer out,
  // but the old file cannot be renamed over while it is open.
  HANDLE reader = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread release([reader] {
    Sleep(300);
    CloseHandle(reader);
  });
  WriteDay(storage_, true);
  release.join();
  EXPECT_EQ(Content(), "[LastChange]\r\nDay = 4\r\n");
  EXPECT_FALSE(Exists(IniFile::TemporaryPathFor(path_)));
}

TEST_F(IniFileOnDisk, WriteInterruptedAtEveryStepLeavesOldOrNewContent) {
  for (const bool create : {false, true}) {
    Put(kOld);
    InterruptedStorage counter(storage_, 0, InterruptedStorage::Mode::Fail);
    WriteDay(counter, create);
    ASSERT_EQ(Content(), kNew);
    for (int step = 1; step <= counter.Steps(); ++step) {
      for (const auto mode : {InterruptedStorage::Mode::Fail, InterruptedStorage::Mode::Die}) {
        SCOPED_TRACE(::testing::Message() << (create ? "create" : "open") << " step " << step
                                          << (mode == InterruptedStorage::Mode::Die ? " die" : " fail"));
        Put(kOld);
        InterruptedStorage interrupted(storage_, step, mode);
        WriteDay(interrupted, create);
        const std::string now = Content();
        EXPECT_TRUE(now == kOld || now == kNew) << now;
        if (mode == InterruptedStorage::Mode::Fail) {
          EXPECT_FALSE(Exists(IniFile::TemporaryPathFor(path_)));
        }
        // Whatever a dead writer left behind, the next write goes through.
        WriteDay(storage_, create);
        EXPECT_EQ(Content(), kNew);
        EXPECT_FALSE(Exists(IniFile::TemporaryPathFor(path_)));
      }
    }
  }
}

}  // namespace
}  // namespace vistrel
