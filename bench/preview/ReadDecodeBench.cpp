// The preview from the file on disk three ways: the whole file read into memory first (the
// first way of the settings program), the file mapped with the decoder touching only what it
// needs (the second, which a failing medium turned into a crash), and the file read where the
// decoder asks for it (now: a read that fails is an error, and a progressive JPEG is read only
// to its DC scans). With the file in the page cache ("warm") and evicted from it before every
// run ("cold"). Also, per file, how much of it the reads took and the peak memory beyond that.
// Wall time in ms, median (best) of several runs.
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
#include "image/PreviewSize.h"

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

bool ReadWhereAsked(const std::string& path) {
  vistrel::bench::FileSource file(path);
  return file.IsOpen() &&
         vistrel::ResampleImageSource(file, vistrel::kPreviewWidth, vistrel::kPreviewHeight).has_value();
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

// In a child: how much of the file the decoder took (the mapped pages it touched, or the bytes
// it read), and how far the peak resident size grew beyond them (KB).
std::pair<long, long> Footprint(const std::string& path, bool mapped) {
  int pipe_[2];
  if (pipe(pipe_) != 0) return {-1, -1};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_[0]);
    if (!std::filesystem::exists(path)) _exit(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts from here
    const long peakBefore = StatusKb("VmHWM:");
    const long fileBefore = StatusKb("RssFile:");
    long taken = 0;
    if (mapped) {
      WithMappedFile(path, [&](vistrel::Bytes file) {
        (void)vistrel::MakePreviewPixels(file);
        taken = StatusKb("RssFile:") - fileBefore;  // while the pages are still mapped
        return true;
      });
    } else {
      vistrel::bench::FileSource file(path);
      (void)vistrel::ResampleImageSource(file, vistrel::kPreviewWidth, vistrel::kPreviewHeight);
      taken = static_cast<long>(file.BytesRead() / 1024);
    }
    const long result[2] = {taken, StatusKb("VmHWM:") - peakBefore - taken};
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
  // Read once at the start, before any thread is made.
  const char* fromEnvironment = std::getenv("VISTREL_BENCH_IMAGES");  // NOLINT(concurrency-mt-unsafe)
  const std::string folder = argc > 1 ? argv[1] : fromEnvironment ? fromEnvironment : "";
  const char* names[] = {"photo-1920x1080.jpg", "photo-3840x2160.jpg", "photo-7680x4320.jpg", "photo-3840x2160.jp2",
                         "photo-3840x2160.bmp", "photo-7680x4320-progressive.jpg",
                         "photo-10240x5760-progressive.jpg", "photo-15360x8640-progressive.jpg"};
  // The footprints first, each in a child of a process that has decoded nothing yet: freed
  // memory that the heap keeps would otherwise hide part of a child's growth.
  std::vector<std::pair<long, long>> mappedFootprints, readFootprints;
  for (const char* name : names) {
    mappedFootprints.push_back(Footprint(folder + "/" + name, true));
    readFootprints.push_back(Footprint(folder + "/" + name, false));
  }
  std::printf("Read + decode to 135 x 100: whole file read first (whole), mapped (mapped), read where the\n"
              "decoder asks (read); wall ms, median (best). Taken: the part of the file mapped in or read;\n"
              "beyond: peak resident growth beyond that, MB\n");
  std::printf("%-34s %7s | %11s %11s %11s | %11s %11s %11s | %7s %7s | %7s %7s\n", "file", "MB", "warm whole",
              "warm mapped", "warm read", "cold whole", "cold mapped", "cold read", "taken m", "taken r", "beyond m",
              "beyond r");
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const char* name = names[i];
    const std::string path = folder + "/" + name;
    if (!std::filesystem::exists(path)) continue;
    const double megabytes = std::filesystem::file_size(path) / (1024.0 * 1024.0);
    const int runs = megabytes > 20 ? 3 : 7;
    const auto [mappedKb, mappedBeyondKb] = mappedFootprints[i];
    const auto [readKb, readBeyondKb] = readFootprints[i];
    std::printf("%-34s %7.1f | %11s %11s %11s | %11s %11s %11s | %6.0f%% %6.0f%% | %7.1f %7.1f\n", name, megabytes,
                Time(path, false, ReadThenDecode, runs).c_str(), Time(path, false, MapThenDecode, runs).c_str(),
                Time(path, false, ReadWhereAsked, runs).c_str(), Time(path, true, ReadThenDecode, runs).c_str(),
                Time(path, true, MapThenDecode, runs).c_str(), Time(path, true, ReadWhereAsked, runs).c_str(),
                100.0 * mappedKb / 1024.0 / megabytes, 100.0 * readKb / 1024.0 / megabytes, mappedBeyondKb / 1024.0,
                readBeyondKb / 1024.0);
    std::fflush(stdout);
  }
  return 0;
}
