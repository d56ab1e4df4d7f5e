// The preview from the file on disk, the way the settings program used to do it (the whole
// file read into memory first) against the way it does now (the file mapped, the decoder
// touching only what it needs), with the file in the page cache ("warm") and evicted from it
// before every run ("cold"). Also, per file, how much of the mapped file the decoder touched
// and the peak memory beyond it. Wall time in ms, median (best) of several runs.
//
//   vistrel_bench_read_decode [folder]   (default: $VISTREL_BENCH_IMAGES; see scripts/bench-images.sh)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/preview/BenchFiles.h"
#include "image/PreviewPixels.h"

namespace {

using vistrel::bench::Evict;
using vistrel::bench::WithMappedFile;
using Clock = std::chrono::steady_clock;

bool ReadThenDecode(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return vistrel::MakePreviewPixels(bytes).has_value();
}

bool MapThenDecode(const std::string& path) {
  return WithMappedFile(path, [](vistrel::Bytes file) { return vistrel::MakePreviewPixels(file).has_value(); });
}

std::string Time(const std::string& path, bool cold, const std::function<bool(const std::string&)>& way, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    if (cold) Evict(path);
    const auto start = Clock::now();
    if (!way(path)) return "failed";
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  char cell[32];
  std::snprintf(cell, sizeof cell, "%.0f (%.0f)", times[times.size() / 2], times.front());
  return cell;
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

// In a child: the mapped file's pages that the decoder touched, and how far the peak resident
// size grew beyond them (KB).
std::pair<long, long> MappedFootprint(const std::string& path) {
  int pipe_[2];
  if (pipe(pipe_) != 0) return {-1, -1};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_[0]);
    if (!std::filesystem::exists(path)) _exit(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts from here
    const long peakBefore = StatusKb("VmHWM:");
    const long fileBefore = StatusKb("RssFile:");
    long touched = 0;
    WithMappedFile(path, [&](vistrel::Bytes file) {
      (void)vistrel::MakePreviewPixels(file);
      touched = StatusKb("RssFile:") - fileBefore;  // while the pages are still mapped
      return true;
    });
    const long result[2] = {touched, StatusKb("VmHWM:") - peakBefore - touched};
    (void)!write(pipe_[1], result, sizeof result);
    _exit(0);
  }
  close(pipe_[1]);
  long result[2] = {-1, -1};
  if (read(pipe_[0], result, sizeof result) != sizeof result) result[0] = result[1] = -1;
  close(pipe_[0]);
  waitpid(child, nullptr, 0);
  return {result[0], result[1]};
}

}  // namespace

int main(int argc, char** argv) {
  const char* fromEnvironment = std::getenv("VISTREL_BENCH_IMAGES");
  const std::string folder = argc > 1 ? argv[1] : fromEnvironment ? fromEnvironment : "";
  const char* names[] = {"photo-1920x1080.jpg", "photo-3840x2160.jpg", "photo-7680x4320.jpg", "photo-3840x2160.jp2",
                         "photo-3840x2160.bmp", "photo-7680x4320-progressive.jpg",
                         "photo-10240x5760-progressive.jpg", "photo-15360x8640-progressive.jpg"};
  // The footprints first, each in a child of a process that has decoded nothing yet: freed
  // memory that the heap keeps would otherwise hide part of a child's growth.
  std::vector<std::pair<long, long>> footprints;
  for (const char* name : names) footprints.push_back(MappedFootprint(folder + "/" + name));
  std::printf("Read + decode to 135 x 100: whole file read first (old) against mapped (new); wall ms, median (best)\n");
  std::printf("%-34s %7s | %13s %13s | %13s %13s | %9s %12s\n", "file", "MB", "warm old", "warm new", "cold old",
              "cold new", "touched", "beyond (MB)");
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const char* name = names[i];
    const std::string path = folder + "/" + name;
    if (!std::filesystem::exists(path)) continue;
    const double megabytes = std::filesystem::file_size(path) / (1024.0 * 1024.0);
    const int runs = megabytes > 20 ? 3 : 7;
    const auto [touchedKb, beyondKb] = footprints[i];
    std::printf("%-34s %7.1f | %13s %13s | %13s %13s | %8.0f%% %12.1f\n", name, megabytes,
                Time(path, false, ReadThenDecode, runs).c_str(), Time(path, false, MapThenDecode, runs).c_str(),
                Time(path, true, ReadThenDecode, runs).c_str(), Time(path, true, MapThenDecode, runs).c_str(),
                100.0 * touchedKb / 1024.0 / megabytes, beyondKb / 1024.0);
    std::fflush(stdout);
  }
  return 0;
}
