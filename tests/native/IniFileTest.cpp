#include "common/IniFile.h"
#include "common/SealedCopy.h"

#include <gtest/gtest.h>

#include <functional>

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

TEST(IniFile, CreateFailsOnlyWhereNothingCanBeWritten) {
  struct Case { const char* what; std::function<void(FakeFileStorage&)> setUp; FileFault fault; int pauses; };
  const Case cases[] = {
      {"read-only", [](FakeFileStorage& s) { s.readOnly.insert(kPath); }, FileFault::ReadOnly, 0},
      // Asked for again while it may be the other program's moment of writing.
      {"held for writing", [](FakeFileStorage& s) { s.locked.insert(kPath); }, FileFault::InUse,
       IniFile::kReplaceAttempts - 1},
      {"a reader that keeps writers out", [](FakeFileStorage& s) { s.heldByReader[kPath] = false; },
       FileFault::InUse, IniFile::kReplaceAttempts - 1},
      {"no file, and a folder that takes none",
       [](FakeFileStorage& s) {
         s.files.clear();
         s.closedFolders.insert("C:\\Vistrel\\");
       },
       FileFault::AccessDenied, 0},
  };
  for (const Case& c : cases) {
    FakeFileStorage storage;
    storage.files[kPath] = kOld;
    c.setUp(storage);
    const auto before = storage.files;
    IniFile ini(storage);
    EXPECT_FALSE(ini.CreateIniFile(kPath)) << c.what;
    EXPECT_EQ(ini.LastFault(), c.fault) << c.what;
    EXPECT_EQ(storage.pauses, c.pauses) << c.what;
    EXPECT_EQ(storage.files, before) << c.what;
    EXPECT_EQ(storage.openHandles, 0) << c.what;
  }
}

// Where the old file cannot be replaced, the content goes into the file itself; a link stays a
// link and its target gets the content. Both ways to write: the launcher's (open, change) and the
// settings program's (create).
TEST(IniFile, AWriteLandsWhereverTheFileCanBeWritten) {
  const std::string kNew = "[LastChange]\r\nDay = 4\r\n";
  const std::string kTarget = "D:\\Sync\\Vistrel.ini";
  struct Case {
    const char* what;
    std::function<void(FakeFileStorage&)> setUp;
    std::map<std::string, std::string> after;
    int pauses;
  };
  const Case cases[] = {
      {"a reader that lets others write", [](FakeFileStorage& s) { s.heldByReader[kPath] = true; },
       {{kPath, kNew}}, IniFile::kReplaceAttempts - 1},
      {"busy for a moment", [](FakeFileStorage& s) { s.moveFailures = 3; }, {{kPath, kNew}}, 3},
      {"a folder that lets files be changed but not created",
       [](FakeFileStorage& s) { s.closedFolders.insert("C:\\Vistrel\\"); }, {{kPath, kNew}}, 0},
      {"a symbolic link",
       [&](FakeFileStorage& s) {
         s.files.erase(kPath);
         s.files[kTarget] = kOld;
         s.links[kPath] = kTarget;
       },
       {{kTarget, kNew}}, 0},
      {"a symbolic link whose target does not exist yet",
       [&](FakeFileStorage& s) {
         s.files.clear();
         s.links[kPath] = kTarget;
       },
       {{kTarget, kNew}}, 0},
      {"a symbolic link to a file held by a reader",
       [&](FakeFileStorage& s) {
         s.files.erase(kPath);
         s.files[kTarget] = kOld;
         s.links[kPath] = kTarget;
         s.heldByReader[kTarget] = true;
       },
       {{kTarget, kNew}}, IniFile::kReplaceAttempts - 1},
  };
  for (const bool create : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << (create ? ", created" : ", opened"));
      FakeFileStorage storage;
      storage.files[kPath] = kOld;
      c.setUp(storage);
      if (!create && !storage.files.contains(storage.Resolve(kPath))) continue;  // nothing to open
      const auto links = storage.links;
      IniFile ini(storage);
      ASSERT_TRUE(create ? ini.CreateIniFile(kPath) : ini.OpenIniFile(kPath));
      ini.SelectIniGroup("LastChange");
      ini.WriteIniInteger("Day", 4);
      EXPECT_TRUE(ini.CloseIniFile());
      EXPECT_EQ(ini.LastFault(), FileFault::None);
      EXPECT_EQ(storage.files, c.after);
      EXPECT_EQ(storage.links, links);
      EXPECT_EQ(storage.pauses, c.pauses);
      EXPECT_EQ(storage.openHandles, 0);
    }
  }
}

TEST(IniFile, AChangeThatCannotBeStoredIsReported) {
  struct Case { const char* what; std::function<void(FakeFileStorage&)> setUp; FileFault fault; };
  const Case cases[] = {
      {"read-only", [](FakeFileStorage& s) { s.readOnly.insert(kPath); }, FileFault::ReadOnly},
      {"a reader that keeps writers out", [](FakeFileStorage& s) { s.heldByReader[kPath] = false; },
       FileFault::InUse},
  };
  for (const Case& c : cases) {
    FakeFileStorage storage;
    storage.files[kPath] = kOld;
    c.setUp(storage);
    IniFile ini(storage);
    ASSERT_TRUE(ini.OpenIniFile(kPath)) << c.what;
    ini.SelectIniGroup("LastChange");
    ini.WriteIniInteger("Day", 4);
    EXPECT_FALSE(ini.CloseIniFile()) << c.what;
    EXPECT_EQ(ini.LastFault(), c.fault) << c.what;
    EXPECT_EQ(storage.files, (std::map<std::string, std::string>{{kPath, kOld}})) << c.what;
  }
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

// Every step of a write, made to fail or to end the program there, both where the file is
// replaced and where it is written in place: the next read, by either program, finds the old
// content or the new one, never a part or a mix, leaves that on disk with no copy beside it, and
// a later write still succeeds.
TEST(IniFile, InterruptedWriteLeavesOldOrNewContent) {
  const std::string kNew = "[LastChange]\r\nDay = 4\r\n";
  auto write = [](IniFileStorage& storage, bool create) {
    IniFile ini(storage);
    if (create ? !ini.CreateIniFile(kPath) : !ini.OpenIniFile(kPath)) return;
    ini.SelectIniGroup("LastChange");
    ini.WriteIniInteger("Day", 4);
    ini.CloseIniFile();
  };
  struct Surroundings { const char* what; std::function<void(FakeFileStorage&)> setUp; };
  const Surroundings surroundings[] = {
      {"replaced", [](FakeFileStorage&) {}},
      {"written in place beside a reader", [](FakeFileStorage& s) { s.heldByReader[kPath] = true; }},
      {"written in place in a folder that takes no new files, the copy elsewhere",
       [](FakeFileStorage& s) {
         s.closedFolders.insert("C:\\Vistrel\\");
         s.spareFolder = "C:\\Temp\\";
       }},
  };
  for (const Surroundings& around : surroundings) {
    for (const bool create : {false, true}) {
      auto prepared = [&](FakeFileStorage& storage) {
        storage.files[kPath] = kOld;
        around.setUp(storage);
      };
      FakeFileStorage counting;
      prepared(counting);
      InterruptedStorage counter(counting, 0, InterruptedStorage::Mode::Fail);
      write(counter, create);
      ASSERT_EQ(counting.files[kPath], kNew);
      ASSERT_GE(counter.Steps(), 5);

      for (int step = 1; step <= counter.Steps(); ++step) {
        for (const auto mode : {InterruptedStorage::Mode::Fail, InterruptedStorage::Mode::Die}) {
          SCOPED_TRACE(::testing::Message() << around.what << (create ? ", create" : ", open") << ", step " << step
                                          << (mode == InterruptedStorage::Mode::Die ? " die" : " fail"));
          FakeFileStorage storage;
          prepared(storage);
          InterruptedStorage interrupted(storage, step, mode);
          write(interrupted, create);
          EXPECT_EQ(storage.openHandles, 0);
          IniFile next(storage);
          ASSERT_TRUE(next.OpenIniFile(kPath));
          const std::string read(next.ContentRead());
          next.CloseIniFile();
          EXPECT_TRUE(read == kOld || read == kNew) << read;
          EXPECT_EQ(storage.files, (std::map<std::string, std::string>{{kPath, read}}));
          write(storage, create);
          EXPECT_EQ(storage.files, (std::map<std::string, std::string>{{kPath, kNew}}));
        }
      }
    }
  }
}

// What lies beside the file when a read comes: a complete copy is what the file was to hold;
// anything else there is no copy and leaves the file as it is.
TEST(IniFile, AReadFinishesAWriteThatWasCutOff) {
  const std::string kNew = "[LastChange]\r\nDay = 4\r\n";
  const std::string kCut = kNew.substr(0, 9) + kOld.substr(9);
  const std::string sealed = SealedCopy(kNew);
  struct Case {
    const char* what;
    std::string beside;
    bool keepsWritersOut;  // a reader holds the file
    std::string read;
    std::map<std::string, std::string> after;
    int copyHeldForPauses = 0;  // the copy is held by its writer so long (-1: throughout)
  };
  const Case cases[] = {
      {"a complete copy", sealed, false, kNew, {{kPath, kNew}}},
      {"a complete copy, held a moment by a writer just ended", sealed, false, kNew, {{kPath, kNew}}, 2},
      {"a copy that its writer keeps making", sealed, false, kCut, {{kPath, kCut}, {kTemporary, sealed}}, -1},
      {"a complete copy, the file held by a reader", sealed, true, kNew, {{kPath, kCut}, {kTemporary, sealed}}},
      {"a copy cut off before its seal", sealed.substr(0, sealed.size() - 1), false, kCut, {{kPath, kCut}}},
      {"a copy with a byte changed", "X" + sealed.substr(1), false, kCut, {{kPath, kCut}}},
      {"a replacement that was never renamed", kNew, false, kCut, {{kPath, kCut}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileStorage storage;
    storage.files[kPath] = kCut;
    storage.files[kTemporary] = c.beside;
    if (c.keepsWritersOut) storage.heldByReader[kPath] = false;
    if (c.copyHeldForPauses != 0) storage.locked.insert(kTemporary);
    storage.onPause = [&] {
      if (storage.pauses == c.copyHeldForPauses) storage.locked.clear();
    };
    IniFile ini(storage);
    ASSERT_TRUE(ini.OpenIniFile(kPath));
    EXPECT_EQ(ini.ContentRead(), c.read);
    ASSERT_TRUE(ini.SelectIniGroup("LastChange"));
    EXPECT_EQ(ini.ReadIniInteger("Day", 0), c.read == kNew ? 4 : 3);
    ini.CloseIniFile();
    EXPECT_EQ(storage.files, c.after);
    EXPECT_EQ(storage.openHandles, 0);
  }
}

TEST(SealedCopy, OneSpareNamePerFileInAnyLetterCase) {
  EXPECT_EQ(SpareCopyName("C:\\Users\\Anna\\Vistrel.ini"), SpareCopyName("c:\\users\\anna\\VISTREL.INI"));
  EXPECT_NE(SpareCopyName("C:\\Users\\Anna\\Vistrel.ini"), SpareCopyName("C:\\Users\\Ben\\Vistrel.ini"));
  EXPECT_TRUE(SpareCopyName("C:\\x").starts_with("Vistrel-"));
  EXPECT_EQ(SpareCopyName("C:\\x").size(), 8u + 16u + 5u);
}

TEST(SealedCopy, OnlyTheWholeCopyGivesItsContent) {
  for (const std::string& content : {std::string(), std::string("[A]\r\nB = 1\r\n"), std::string(70000, '\0')}) {
    const std::string copy = SealedCopy(content);
    EXPECT_EQ(ContentOfSealedCopy(copy), content);
    for (std::size_t length = 0; length < copy.size(); length += 1 + length / 8) {
      EXPECT_EQ(ContentOfSealedCopy(copy.substr(0, length)), std::nullopt) << length;
    }
    for (const std::size_t at : {std::size_t{0}, copy.size() / 2, copy.size() - 1}) {
      std::string changed = copy;
      changed[at] ^= 1;
      EXPECT_EQ(ContentOfSealedCopy(changed), std::nullopt) << at;
    }
  }
}

}  // namespace
}  // namespace vistrel
