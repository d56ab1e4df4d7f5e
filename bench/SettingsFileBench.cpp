// The settings program's load at start-up and its save at "Übernehmen" with a long theme list,
// over an in-memory file and a main window that only keeps its rows. The list view's own cost
// of taking the rows is not in these figures. Both should grow linearly with the themes.
//
// The program loads once, at start-up, into memory it has never touched, and on this machine a
// first touch of a page (a page fault) costs several microseconds: most of a long list's load.
// Whether glibc kept the previous load's memory depends on what the process freed before (its
// trim and mmap thresholds move with that), which once made 100,000 entries look 40 times as
// slow as 10,000. So every load here starts from a heap handed back to the system, as at
// start-up, and the page faults of each load are printed beside its time.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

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

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

void Load(benchmark::State& state) {
  testing::FakeFileStorage files;
  files.files[kDir + "Vistrel.ini"] = SavedFile(static_cast<int>(state.range(0)));
  long faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    const long before = PageFaults();
    state.ResumeTiming();
    {
      std::vector<std::string> log;
      testing::FakeMainWindow window(log);
      SettingsProgramState program;
      program.settingsDirectory = kDir;
      LoadSettings(files, program, window);
      benchmark::DoNotOptimize(window.rows.size());
    }
    state.PauseTiming();
    faults += PageFaults() - before;
    state.ResumeTiming();
  }
  state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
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
