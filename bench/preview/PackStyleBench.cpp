// What selecting a theme pack costs the settings program's window thread, before and after
// the pack's style name came along with its preview: the whole pack read and its theme file
// taken out (old) against parsing the theme file that the preview's worker hands over (new).
// Also the worker's side: the picture alone against the picture and the theme file in one pass.
// The pack in the page cache ("warm") and evicted from it before every run ("cold"); wall ms,
// median (best) of several runs.
//
//   vistrel_bench_pack_style [folder]   (default: $VISTREL_BENCH_IMAGES; see scripts/bench-images.sh)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/preview/BenchFiles.h"
#include "image/PreviewPixels.h"
#include "image/PreviewSize.h"
#include "image/ThemePack.h"
#include "settings/ThemeInspection.h"

namespace {

using vistrel::bench::Evict;
using vistrel::bench::WithMappedFile;
using Clock = std::chrono::steady_clock;

std::string Identity(const std::string& text) { return text; }

// The window thread's old work: the whole pack read, its theme file taken out, the name read.
bool ReadWholePackForTheName(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::optional<std::string> theme =
      vistrel::ReadPackThemeFile({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return vistrel::VisualStyleNameOfPackTheme(theme, Identity) != "<Unbekannt>";
}

bool PictureAlone(const std::string& path) {
  // The worker maps the pack, as the settings program does.
  return WithMappedFile(path, [](vistrel::Bytes pack) { return vistrel::MakePreviewPixels(pack).has_value(); });
}

bool PictureAndTheme(const std::string& path) {
  return WithMappedFile(path, [](vistrel::Bytes pack) {
    const vistrel::PackPreview preview = vistrel::ReadPackPreview(pack, vistrel::kPreviewWidth, vistrel::kPreviewHeight);
    return preview.picture && preview.themeFile;
  });
}

std::string Time(const std::string& path, bool cold, const std::function<bool()>& work, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    if (cold) Evict(path);
    const auto start = Clock::now();
    if (!work()) return "failed";
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  char cell[40];
  std::snprintf(cell, sizeof cell, "%.3f (%.3f)", times[times.size() / 2], times.front());
  return cell;
}

}  // namespace

int main(int argc, char** argv) {
  // Read once at the start, before any thread is made.
  const char* fromEnvironment = std::getenv("VISTREL_BENCH_IMAGES");  // NOLINT(concurrency-mt-unsafe)
  const std::string folder = argc > 1 ? argv[1] : fromEnvironment ? fromEnvironment : "";
  const std::string path = folder + "/photos-4k.themepack";
  if (!std::filesystem::exists(path)) {
    std::printf("pack-style: %s is missing (scripts/bench-images.sh makes it)\n", path.c_str());
    return 0;
  }
  std::optional<std::string> theme;
  WithMappedFile(path, [&](vistrel::Bytes pack) {
    theme = vistrel::ReadPackThemeFile(pack);
    return true;
  });
  const int runs = 7;
  std::printf("Selecting a theme pack (%.1f MB), wall ms, median (best) of %d\n",
              std::filesystem::file_size(path) / (1024.0 * 1024.0), runs);
  std::printf("  window thread, old: whole pack read for the name   warm %-18s cold %s\n",
              Time(path, false, [&] { return ReadWholePackForTheName(path); }, runs).c_str(),
              Time(path, true, [&] { return ReadWholePackForTheName(path); }, runs).c_str());
  std::printf("  window thread, new: name from the handed theme     warm %s\n",
              Time(path, false, [&] { return vistrel::VisualStyleNameOfPackTheme(theme, Identity) == "Aero"; }, runs)
                  .c_str());
  std::printf("  worker, old: picture alone                         warm %-18s cold %s\n",
              Time(path, false, [&] { return PictureAlone(path); }, runs).c_str(),
              Time(path, true, [&] { return PictureAlone(path); }, runs).c_str());
  std::printf("  worker, new: picture and theme file in one pass    warm %-18s cold %s\n",
              Time(path, false, [&] { return PictureAndTheme(path); }, runs).c_str(),
              Time(path, true, [&] { return PictureAndTheme(path); }, runs).c_str());
  return 0;
}
