// The settings program's load at start-up and its save at "Übernehmen" with a long theme list,
// over an in-memory file and a main window that only keeps its rows. The list view's own cost
// of taking the rows is not in these figures. Both should grow linearly with the themes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FakeFileStorage.h"
#include "SettingsProgramFakes.h"
#include "settings/SettingsFile.h"

namespace vistrel {
namespace {

const std::string kDir = "C:\\S\\";

// A saved file with `themes` rows and a wallpaper text for every tenth theme in the table.
std::string SavedFile(int themes) {
  std::vector<std::string> log;
  testing::FakeMainWindow window(log);
  window.Create();
  SettingsProgramState state;
  state.settingsDirectory = kDir;
  for (int i = 0; i < themes; ++i) {
    window.AppendRow("C:\\Users\\someone\\Themes\\Theme number " + std::to_string(i) + ".theme");
    if (i % 10 == 0) state.wallpaperSlots.SetSlot(i, "D:\\Bilder\\Berg.JPG*D:\\Bilder\\See.JPG*0");
  }
  testing::FakeFileStorage files;
  SaveSettings(files, state, window, 14);
  return files.files[kDir + "Vistrel.ini"];
}

void Load(benchmark::State& state) {
  testing::FakeFileStorage files;
  files.files[kDir + "Vistrel.ini"] = SavedFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string> log;
    testing::FakeMainWindow window(log);
    SettingsProgramState program;
    program.settingsDirectory = kDir;
    LoadSettings(files, program, window);
    benchmark::DoNotOptimize(window.rows.size());
  }
  state.SetComplexityN(state.range(0));
}

void Save(benchmark::State& state) {
  testing::FakeFileStorage files;
  files.files[kDir + "Vistrel.ini"] = SavedFile(static_cast<int>(state.range(0)));
  std::vector<std::string> log;
  testing::FakeMainWindow window(log);
  SettingsProgramState program;
  program.settingsDirectory = kDir;
  LoadSettings(files, program, window);
  for (auto _ : state) {
    SaveSettings(files, program, window, 15);
    benchmark::DoNotOptimize(files.files.size());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(Load)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(Save)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace vistrel
