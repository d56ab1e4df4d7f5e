// The autostart shortcut through the real shell: what CreateShortcut stores is what Windows
// reads back at sign-in, and the Startup folder as the shell reports it.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/ShellLink_win.h"
#include "tests/support/ShellLinkReader.h"

namespace vistrel {
namespace {

using testing::ReadShellLink;
using testing::ShellLinkFields;

struct LinkRequest {
  std::string target;
  std::string arguments;
  std::string description;
  std::string workingFolder;
  int showCommand;
  int hotkey;
  std::string iconFile;
  int iconIndex;
};

class ShellLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Characters outside ASCII, one of them (the euro sign) where Windows-1252 and Latin-1
    // differ: a text widened byte by byte instead of through the code page would show here.
    dir_ = std::string(temp) + "vistrel-link-" + std::to_string(GetCurrentProcessId()) + "-Pr\xFC" "fung \x80\\";
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
  }
  void TearDown() override {
    for (const std::string& name : List()) DeleteFileA((dir_ + name).c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  std::vector<std::string> List() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir_ + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }
  void Touch(const std::string& name) const {
    HANDLE file = CreateFileA((dir_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
  }
  bool Write(const LinkRequest& r) const {
    return CreateShortcut(r.target, Link(), r.arguments, r.description, r.workingFolder, r.showCommand, r.hotkey,
                          r.iconFile, r.iconIndex);
  }
  std::string Link() const { return dir_ + "Vistrel_Launch.lnk"; }
  // The autostart shortcut's fields for a launcher in the test folder.
  LinkRequest Autostart() const {
    return {dir_ + "Vistrel_Launch.exe", "", "Vistrel-Launcher", dir_, 1, 0, dir_ + "Vistrel_Launch.exe", 0};
  }
  static void ExpectFields(const ShellLinkFields& read, const LinkRequest& written) {
    EXPECT_EQ(read.target, written.target);
    EXPECT_EQ(read.arguments, written.arguments);
    EXPECT_EQ(read.description, written.description);
    EXPECT_EQ(read.workingFolder, written.workingFolder);
    EXPECT_EQ(read.storedShowCommand, written.showCommand);
    EXPECT_EQ(read.hotkey, written.hotkey);
    EXPECT_EQ(read.iconFile, written.iconFile);
    EXPECT_EQ(read.iconIndex, written.iconIndex);
    EXPECT_EQ(read.storedIconIndex, written.iconIndex);
  }

  std::string dir_;
};

TEST_F(ShellLinkTest, TheShellReadsBackEveryFieldAsWritten) {
  Touch("Vistrel_Launch.exe");
  const LinkRequest other{dir_ + "Fehlt \xE4.exe", "/a \"\xF6 \xFC\"", "Beschreibung \x96 \x80", "C:\\", 7,
                          MAKEWORD('V', HOTKEYF_CONTROL | HOTKEYF_ALT), dir_ + "Symbole.dll", 3};
  // The autostart shortcut as "Übernehmen" writes it; and every field changed, with a target
  // that does not exist, which must not stop the link from being written.
  for (const LinkRequest& request : {Autostart(), other}) {
    SCOPED_TRACE(request.target);
    DeleteFileA(Link().c_str());
    ASSERT_TRUE(Write(request));
    const auto read = ReadShellLink(Link());
    ASSERT_TRUE(read.has_value());
    ExpectFields(*read, request);
  }
}

TEST_F(ShellLinkTest, WritingAgainReplacesTheOneLinkFile) {
  Touch("Vistrel_Launch.exe");
  ASSERT_TRUE(Write(Autostart()));
  ASSERT_TRUE(Write(Autostart()));
  EXPECT_EQ(List(), (std::vector<std::string>{"Vistrel_Launch.exe", "Vistrel_Launch.lnk"}));
  auto read = ReadShellLink(Link());
  ASSERT_TRUE(read.has_value());
  ExpectFields(*read, Autostart());

  // A longer link replaced by a shorter one must not keep a tail of the old file.
  LinkRequest longer = Autostart();
  longer.description = std::string(600, 'x');
  longer.arguments = std::string(600, 'y');
  ASSERT_TRUE(Write(longer));
  ASSERT_TRUE(Write(Autostart()));
  EXPECT_EQ(List().size(), 2u);
  read = ReadShellLink(Link());
  ASSERT_TRUE(read.has_value());
  ExpectFields(*read, Autostart());
}

// The result says whether the link is there: a missing folder is made, a read-only old link is
// replaced; a file in the folder's place or a link held open by another program fails and
// leaves what was there.
TEST_F(ShellLinkTest, TheResultTellsWhetherTheLinkWasWritten) {
  const std::string nested = dir_ + "Start Men\xFC\\Autostart\\Vistrel_Launch.lnk";
  const LinkRequest request = Autostart();
  EXPECT_TRUE(CreateShortcut(request.target, nested, "", request.description, request.workingFolder, 1, 0,
                             request.iconFile, 0));
  EXPECT_TRUE(ReadShellLink(nested).has_value()) << "the missing folders were not made";
  DeleteFileA(nested.c_str());
  RemoveDirectoryA((dir_ + "Start Men\xFC\\Autostart").c_str());
  RemoveDirectoryA((dir_ + "Start Men\xFC").c_str());

  Touch("Datei");
  EXPECT_FALSE(CreateShortcut(request.target, dir_ + "Datei\\Vistrel_Launch.lnk", "", "", "", 1, 0, "", 0));

  Touch("Vistrel_Launch.lnk");
  SetFileAttributesA(Link().c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(Write(request));
  EXPECT_TRUE(ReadShellLink(Link()).has_value()) << "the read-only link was not replaced";

  Touch("Vistrel_Launch.lnk");
  SetFileAttributesA(Link().c_str(), FILE_ATTRIBUTE_READONLY);
  HANDLE held = CreateFileA(Link().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(Write(request));
  EXPECT_FALSE(RemoveLinkFile(Link()));
  CloseHandle(held);
  EXPECT_EQ(GetFileAttributesA(Link().c_str()) & FILE_ATTRIBUTE_READONLY, DWORD{FILE_ATTRIBUTE_READONLY})
      << "a failed write changed the old link";
  EXPECT_TRUE(RemoveLinkFile(Link())) << "a read-only link stays";
  EXPECT_TRUE(RemoveLinkFile(Link())) << "a link that is gone counts as removed";
}

TEST(GetSpecialFolderPath, StartupFolderEndsInOneBackslash) {
  char expected[MAX_PATH] = "";
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_STARTUP, nullptr, 0, expected), S_OK);
  const std::string startup = GetSpecialFolderPath(CSIDL_STARTUP);
  EXPECT_EQ(startup, std::string(expected) + "\\");
  const DWORD attributes = GetFileAttributesA(startup.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Points the user's Startup folder somewhere else for one test, as a user or an administrator
// can through the registry, and puts it back at the end.
class RedirectedStartupFolder {
 public:
  explicit RedirectedStartupFolder(const std::string& folder) {
    for (const char* key : kKeys) {
      char value[2048] = "";
      DWORD size = sizeof value;
      DWORD type = 0;
      saved_.push_back(RegGetValueA(HKEY_CURRENT_USER, key, "Startup", RRF_RT_ANY | RRF_NOEXPAND, &type, value, &size) == 0
                           ? Saved{true, type, value}
                           : Saved{false, 0, ""});
      RegSetKeyValueA(HKEY_CURRENT_USER, key, "Startup", REG_SZ, folder.c_str(), static_cast<DWORD>(folder.size() + 1));
    }
  }
  ~RedirectedStartupFolder() {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i].present) {
        RegSetKeyValueA(HKEY_CURRENT_USER, kKeys[i], "Startup", saved_[i].type, saved_[i].value.c_str(),
                        static_cast<DWORD>(saved_[i].value.size() + 1));
      } else {
        RegDeleteKeyValueA(HKEY_CURRENT_USER, kKeys[i], "Startup");
      }
    }
  }

 private:
  static constexpr const char* kKeys[] = {
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"};
  struct Saved {
    bool present;
    DWORD type;
    std::string value;
  };
  std::vector<Saved> saved_;
};

// A drive root already ends in a backslash and gets a second one, which Windows' file calls
// accept. A folder that is missing on disk is still named: writing the shortcut makes it.
TEST(GetSpecialFolderPath, RedirectedStartupFolder) {
  const struct {
    const char* folder;
    const char* expected;
  } cases[] = {
      {"C:\\", "C:\\\\"},
      {"C:\\vistrel-nirgendwo\\StartUp", "C:\\vistrel-nirgendwo\\StartUp\\"},
  };
  for (const auto& c : cases) {
    RedirectedStartupFolder redirect(c.folder);
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_STARTUP), c.expected) << c.folder;
  }
}

}  // namespace
}  // namespace vistrel
