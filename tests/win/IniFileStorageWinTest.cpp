// The settings file on the real file API: who may open it how while another holds it, and
// that a write replaces it whole or not at all.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "common/IniFile.h"
#include "common/IniFileStorage_win.h"
#include "tests/support/FileIdentity.h"
#include "tests/support/InterruptedStorage.h"
#include "tests/support/UnixCommand.h"

namespace vistrel {
namespace {

using testing::FileId;
using testing::InterruptedStorage;
using testing::PassThroughStorage;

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
  static std::string ContentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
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
  // The reader lets go while the writer waits for it: at the writer's first pause, however slow
  // the machine.
  class ReleasingStorage final : public PassThroughStorage {
   public:
    ReleasingStorage(IniFileStorage& inner, HANDLE reader) : PassThroughStorage(inner), reader_(reader) {}
    int pauses = 0;
    void Pause(int milliseconds) override {
      if (pauses++ == 0) CloseHandle(reader_);
      inner_.Pause(milliseconds);
    }

   private:
    HANDLE reader_;
  };
  HANDLE reader = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  ReleasingStorage storage(storage_, reader);
  WriteDay(storage, true);
  if (storage.pauses == 0) CloseHandle(reader);
  EXPECT_GT(storage.pauses, 0) << "the old file was replaced while a reader held it";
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

// A reader that keeps the file open through the whole write (an indexer, a virus scanner, a sync
// tool), in each share mode. Where it lets others write, the content goes into the file itself;
// where it does not, nothing can be written, and the write says so.
TEST_F(IniFileOnDisk, AReaderThatStaysGetsTheContentWrittenIntoTheFile) {
  struct Share { const char* name; DWORD mode; bool written; };
  const Share shares[] = {
      {"read", FILE_SHARE_READ, false},
      {"read and write", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {"read, write and delete", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
  };
  for (const bool create : {false, true}) {
    for (const Share& share : shares) {
      SCOPED_TRACE(::testing::Message() << share.name << (create ? ", created" : ", opened"));
      Put(kOld);
      const std::string before = FileId(path_);
      HANDLE reader = CreateFileA(path_.c_str(), GENERIC_READ, share.mode, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(reader, INVALID_HANDLE_VALUE);
      IniFile ini(storage_);
      bool stored = create ? ini.CreateIniFile(path_) : ini.OpenIniFile(path_);
      if (stored) {
        ini.SelectIniGroup("LastChange");
        ini.WriteIniInteger("Day", 4);
        stored = ini.CloseIniFile();
      }
      CloseHandle(reader);
      EXPECT_EQ(stored, share.written);
      EXPECT_EQ(ini.LastFault(), share.written ? FileFault::None : FileFault::InUse);
      EXPECT_EQ(Content(), share.written ? kNew : kOld);
      EXPECT_FALSE(Exists(IniFile::TemporaryPathFor(path_)));
      std::printf("[ share    ] a reader sharing %s, file %s: %s\n", share.name, create ? "created" : "opened",
                  Content() != kNew ? "not written" : FileId(path_) == before ? "written in place" : "replaced");
    }
  }
}

TEST_F(IniFileOnDisk, HiddenAndSystemAttributesStay) {
  constexpr DWORD kUsers = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  for (const bool create : {false, true}) {
    SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    Put(kOld);
    SetFileAttributesA(path_.c_str(), kUsers);
    WriteDay(storage_, create);
    EXPECT_EQ(GetFileAttributesA(path_.c_str()) & kUsers, kUsers) << (create ? "created" : "opened");
    EXPECT_EQ(Content(), kNew);
    EXPECT_FALSE(Exists(IniFile::TemporaryPathFor(path_)));
  }
}

// Nothing can be made beside the file (here: a folder in the temporary file's place): the file
// itself takes the content.
TEST_F(IniFileOnDisk, WhereNoReplacementCanBeMadeTheFileItselfIsWritten) {
  const std::string temporary = IniFile::TemporaryPathFor(path_);
  ASSERT_TRUE(CreateDirectoryA(temporary.c_str(), nullptr));
  for (const bool create : {false, true}) {
    Put(kOld);
    const std::string before = FileId(path_);
    WriteDay(storage_, create);
    EXPECT_EQ(Content(), kNew) << (create ? "created" : "opened");
    EXPECT_EQ(FileId(path_), before);
  }
  // A new file there is made at once and written at the close.
  DeleteFileA(path_.c_str());
  WriteDay(storage_, true);
  EXPECT_EQ(Content(), "[LastChange]\r\nDay = 4\r\n");
  RemoveDirectoryA(temporary.c_str());
}

// The settings file as a symbolic link: the link stays, its target gets the content. Wine shows a
// Linux link as the file it leads to; Windows' own call for making one is tried as well.
TEST_F(IniFileOnDisk, ALinkStaysALinkAndItsTargetGetsTheContent) {
  const std::string target = dir_ + "Ziel.ini";
  struct Maker { const char* name; std::function<bool()> make; };
  const Maker makers[] = {
      {"a Linux symbolic link",
       [&] {
         const std::string unixDir = testing::UnixPath(dir_.substr(0, dir_.size() - 1));
         return !unixDir.empty() && testing::RunUnixCommand("ln -sf Ziel.ini '" + unixDir + "/Vistrel.ini'");
       }},
      {"CreateSymbolicLinkA", [&] { return CreateSymbolicLinkA(path_.c_str(), "Ziel.ini", 0) != FALSE; }},
  };
  int tried = 0;
  for (const Maker& maker : makers) {
    for (const bool create : {false, true}) {
      SCOPED_TRACE(::testing::Message() << maker.name << (create ? ", created" : ", opened"));
      DeleteFileA(path_.c_str());
      std::ofstream(target, std::ios::binary | std::ios::trunc) << kOld;
      const bool made = maker.make();
      if (!made || !Exists(path_) || FileId(path_) != FileId(target)) {
        std::printf("[ link     ] %s: not made here (reported %s)\n", maker.name, made ? "success" : "failure");
        DeleteFileA(path_.c_str());
        break;
      }
      ++tried;
      WriteDay(storage_, create);
      EXPECT_EQ(ContentOf(target), kNew);
      EXPECT_EQ(FileId(path_), FileId(target)) << "the link was replaced by a plain file";
      EXPECT_FALSE(Exists(IniFile::TemporaryPathFor(path_)));
      EXPECT_FALSE(Exists(IniFile::TemporaryPathFor(target)));
      std::printf("[ link     ] %s, file %s: the target holds the new content, the link stays\n", maker.name,
                  create ? "created" : "opened");
    }
  }
  DeleteFileA(path_.c_str());
  DeleteFileA(target.c_str());
  EXPECT_GT(tried, 0) << "no kind of link could be made";
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

// Each way the file can be there and unreadable gets its own reason, and none is taken for a
// missing file. The large file is sparse: made in an instant, measured before anything is read.
TEST_F(IniFileOnDisk, AFileThatIsThereButCannotBeReadSaysWhy) {
  // A name of its own: the other tests leave links and targets around the settings file's.
  const std::string path = dir_ + "Unlesbar.ini";
  struct Case {
    const char* what;
    std::function<HANDLE()> make;  // returns a handle to close afterwards, or none
    FileFault fault;
  };
  const Case cases[] = {
      {"missing", [&] { DeleteFileA(path.c_str()); return INVALID_HANDLE_VALUE; }, FileFault::NotFound},
      {"held with no sharing",
       [&] { return CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr); },
       FileFault::InUse},
      {"a folder",
       [&] {
         DeleteFileA(path.c_str());
         CreateDirectoryA(path.c_str(), nullptr);
         return INVALID_HANDLE_VALUE;
       },
       FileFault::Folder},
      {"larger than the cap",
       [&] {
         HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         LARGE_INTEGER end{};
         end.QuadPart = WindowsIniFileStorage::kLargestReadableFile + 1;
         SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
         SetEndOfFile(file);
         CloseHandle(file);
         return INVALID_HANDLE_VALUE;
       },
       FileFault::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << kOld;
    HANDLE holder = c.make();
    WindowsIniFileStorage storage;
    IniFile ini(storage);
    EXPECT_FALSE(ini.OpenIniFile(path));
    EXPECT_EQ(ini.LastFault(), c.fault);
    // "Übernehmen" on a folder names it too.
    if (c.fault == FileFault::Folder) {
      EXPECT_FALSE(ini.CreateIniFile(path));
      EXPECT_EQ(ini.LastFault(), FileFault::Folder);
    }
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    RemoveDirectoryA(path.c_str());
    DeleteFileA(path.c_str());
  }
}

}  // namespace
}  // namespace vistrel
