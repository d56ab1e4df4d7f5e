// Reading and rewriting a settings file with a long theme list: the settings program reads
// Entry0, Entry1, ... one key at a time, the launcher reads two entries and rewrites the file,
// and the dialect writes many keys into one group.
// Every figure should grow linearly with the number of themes.
#include <benchmark/benchmark.h>

#include <string>

#include "FakeFileStorage.h"
#include "common/IniDocument.h"
#include "launcher/LauncherSettings.h"
#include "launcher/Rotation.h"

namespace vistrel {
namespace {

std::string SettingsWithThemes(int themes) {
  std::string text =
      "; Vistrel configuration file - please do not change this lines!\r\n; \r\n[WindowsStartUp]\r\n; \r\n"
      "PlayStartSound = 0\r\n; \r\n[Rotation]\r\n; \r\nStepWide = 0\r\n; \r\n[LastChange]\r\n; \r\nDay = 1\r\n"
      "CurrentThemeNumber = " + std::to_string(themes / 2) + "\r\n; \r\n[Themes]\r\n; \r\n";
  for (int i = 0; i < themes; ++i) {
    text += "Entry" + std::to_string(i) + " = C:\\Users\\someone\\Themes\\Theme number " + std::to_string(i) + ".theme\r\n";
  }
  text += "; \r\n[Wallpapers]\r\n; \r\n";
  for (int i = 0; i < themes; i += 10) {
    text += "Entry" + std::to_string(i) + " = D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPG*0\r\n";
  }
  return text;
}

void ParseOnly(benchmark::State& state) {
  const std::string text = SettingsWithThemes(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(IniDocument::Parse(text));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// What loading the theme list does: every Entry key in turn until the first empty one.
void ReadEveryEntry(benchmark::State& state) {
  const std::string text = SettingsWithThemes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    IniDocument document = IniDocument::Parse(text);
    document.SelectGroup("Themes");
    int count = 0;
    while (!document.ReadText("Entry" + std::to_string(count), "").empty()) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetComplexityN(state.range(0));
}

// The launcher's file work of a due run: read, then rewrite through the temporary file.
void LauncherReadAndRotate(benchmark::State& state) {
  const std::string text = SettingsWithThemes(static_cast<int>(state.range(0)));
  testing::FakeFileStorage files;
  for (auto _ : state) {
    files.files["C:\\S\\Vistrel.ini"] = text;
    LauncherState launcher;
    launcher.settingsDirectory = "C:\\S\\";
    LoadLauncherSettings(launcher, files);
    AdvanceRotation(launcher, files, 14);
  }
  state.SetComplexityN(state.range(0));
}

// The dialect's writes into one large group: N new keys into an empty document, then every
// key given a new value in place, then the text made.
void WriteNewKeys(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  for (auto _ : state) {
    IniDocument document;
    document.SelectGroup("Themes");
    for (int i = 0; i < keys; ++i) {
      document.WriteText("Entry" + std::to_string(i), "C:\\Users\\someone\\Themes\\Theme number " + std::to_string(i) + ".theme");
    }
    benchmark::DoNotOptimize(document.Serialize().size());
  }
  state.SetComplexityN(state.range(0));
}

void RewriteExistingKeys(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const std::string text = SettingsWithThemes(keys);
  for (auto _ : state) {
    IniDocument document = IniDocument::Parse(text);
    document.SelectGroup("Themes");
    for (int i = keys - 1; i >= 0; --i) document.WriteText("ENTRY" + std::to_string(i), "D:\\Themen\\neu.theme");
    benchmark::DoNotOptimize(document.Serialize().size());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(ParseOnly)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ReadEveryEntry)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(LauncherReadAndRotate)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(WriteNewKeys)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(RewriteExistingKeys)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace vistrel
