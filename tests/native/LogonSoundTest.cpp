#include "launcher/LogonSound.h"

#include <gtest/gtest.h>

#include <vector>

#include "FakeFileStorage.h"

namespace vistrel {
namespace {

TEST(LogonSoundCommands, TextsByteForByte) {
  EXPECT_EQ(OpenSoundCommand(0, "C:\\Sounds\\Start.wav"),
            "OPEN \"C:\\Sounds\\Start.wav\" Type MPEGVIDEO ALIAS MP3_0");
  EXPECT_EQ(StartSoundCommand(0), "play MP3_0");
  EXPECT_EQ(SoundLengthCommand(0), "status MP3_0 length");
  EXPECT_EQ(CloseSoundCommand(0), "close MP3_0");
  EXPECT_EQ(OpenSoundCommand(12, "D:\\Kl\xE4nge\\a b.mp3"),
            "OPEN \"D:\\Kl\xE4nge\\a b.mp3\" Type MPEGVIDEO ALIAS MP3_12");
  EXPECT_EQ(CloseSoundCommand(12), "close MP3_12");
}

TEST(LogonSoundWait, WholeSecondsOfTheLengthPlus1200) {
  struct Case { const char* reply; std::int64_t soundLength; int wait; };
  const Case cases[] = {
      {"0", 1200, 1000},       {"", 1200, 1000},         {"unbekannt", 1200, 1000},
      {"800", 2000, 2000},     {"1799", 2999, 2000},     {"1800", 3000, 3000},
      {"3500", 4700, 4000},    {"4700", 5900, 5000},     {" \t4700 ms", 5900, 5000},
      // What the device might say in error: no negative wait, no wait of days.
      {"-5000", -3800, 0},     {"-1", 1199, 1000},
      {"2147483647", 2147484847LL, kMaxSoundWaitMilliseconds},
      {"600000", 601200, 600000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SoundLengthFromReply(c.reply), c.soundLength) << '"' << c.reply << '"';
    EXPECT_EQ(SoundWaitMilliseconds(SoundLengthFromReply(c.reply)), c.wait) << '"' << c.reply << '"';
  }
}

// Records commands and waits; answers the open and the length query as told.
class RecordingSound : public SoundSystem {
 public:
  RecordingSound(std::uint32_t openResult, std::uint32_t playResult, std::string lengthReply)
      : openResult_(openResult), playResult_(playResult), lengthReply_(std::move(lengthReply)) {}
  std::vector<std::string> calls;

  std::string EnvironmentValue(const std::string& name) override {
    return name == "SystemRoot" ? "C:\\Windows" : "";
  }
  std::string WindowsFolder() override { return "C:\\Windows"; }
  std::uint32_t SendMediaCommand(const std::string& command, std::string* reply) override {
    calls.push_back(command + (reply ? " [reply]" : ""));
    if (reply) *reply = lengthReply_;
    if (command.starts_with("OPEN")) return openResult_;
    if (command.starts_with("play")) return playResult_;
    return 0;
  }
  void Delay(int milliseconds) override { calls.push_back("wait " + std::to_string(milliseconds)); }

 private:
  std::uint32_t openResult_;
  std::uint32_t playResult_;
  std::string lengthReply_;
};

TEST(PlaySoundFile, OpensPlaysWaitsAndCloses) {
  using Calls = std::vector<std::string>;
  const std::string open = "OPEN \"C:\\Windows\\Media\\x.wav\" Type MPEGVIDEO ALIAS MP3_0";
  struct Case { const char* what; std::uint32_t openResult; std::uint32_t playResult;
                const char* reply; Calls calls; };
  const Case cases[] = {
      {"a sound of 3.5 s", 0, 0, "3500",
       {open, "play MP3_0", "status MP3_0 length [reply]", "wait 4000", "close MP3_0"}},
      {"play fails: still waited for and closed", 0, 263, "",
       {open, "play MP3_0", "status MP3_0 length [reply]", "wait 1000", "close MP3_0"}},
      {"cannot be opened: nothing more, no wait", 277, 0, "3500", {open}},
  };
  for (const Case& c : cases) {
    RecordingSound sound(c.openResult, c.playResult, c.reply);
    PlaySoundFile(sound, "%SystemRoot%\\Media\\x.wav");
    EXPECT_EQ(sound.calls, c.calls) << c.what;
  }
  RecordingSound none(0, 0, "");
  PlaySoundFile(none, "");
  EXPECT_TRUE(none.calls.empty());
}

TEST(ReadLogonSound, FromTheSystemStartGroupElseTheWindowsLogonGroup) {
  const std::string start = "[AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current]\r\n";
  const std::string logon = "[AppEvents\\Schemes\\Apps\\.Default\\WindowsLogon\\.Current]\r\n";
  const std::string bareLogon = "[AppEvents\\Schemes\\Apps\\.Default\\WindowsLogon]\r\n";
  struct Case { const char* what; std::string file; const char* sound; };
  const Case cases[] = {
      {"system start", start + "DefaultValue = %SystemRoot%\\Media\\x.wav \t\r\n",
       "%SystemRoot%\\Media\\x.wav"},
      {"group name in other letter case",
       "[appevents\\SCHEMES\\apps\\.default\\systemstart\\.CURRENT]\r\ndefaultvalue=a.wav\r\n", "a.wav"},
      {"a real theme file: Windows logon under .Current",
       "[Theme]\r\nDisplayName=Blau\r\n" + logon + "DefaultValue=%SystemRoot%\\Media\\Windows Logon.wav\r\n",
       "%SystemRoot%\\Media\\Windows Logon.wav"},
      {"system start first", logon + "DefaultValue=logon.wav\r\n" + start + "DefaultValue=start.wav\r\n",
       "start.wav"},
      {"an empty system start value falls back", start + "DefaultValue=\r\n" + logon + "DefaultValue=l.wav\r\n",
       "l.wav"},
      {"the bare group name still counts", bareLogon + "DefaultValue=bare.wav\r\n", "bare.wav"},
      {"a key outside the group does not count",
       "DefaultValue=x.wav\r\n" + start + "Other=y\r\n[Next]\r\nDefaultValue=z.wav\r\n", ""},
      {"a group that only begins with the name does not count",
       "[AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current\\More]\r\nDefaultValue=m.wav\r\n", ""},
      {"no sound groups", "[Theme]\r\nDisplayName=Blau\r\n", ""},
  };
  for (const Case& c : cases) {
    testing::FakeFileStorage files;
    files.files["D:\\Themes\\t.theme"] = c.file;
    EXPECT_EQ(ReadLogonSound(files, "D:\\Themes\\t.theme"), c.sound) << c.what;
    EXPECT_EQ(files.files["D:\\Themes\\t.theme"], c.file) << c.what << ": the theme file changed";
    EXPECT_EQ(files.openHandles, 0) << c.what;
  }

  testing::FakeFileStorage files;
  files.files["D:\\locked.theme"] = start + "DefaultValue=a.wav\r\n";
  files.locked.insert("D:\\locked.theme");
  EXPECT_EQ(ReadLogonSound(files, "D:\\locked.theme"), "");
  EXPECT_EQ(ReadLogonSound(files, "D:\\missing.theme"), "");
  EXPECT_EQ(ReadLogonSound(files, ""), "");
  EXPECT_EQ(files.files.size(), 1u);
}

}  // namespace
}  // namespace vistrel
