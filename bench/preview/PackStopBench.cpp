// How soon a stale theme pack lets go: a pack of 65,535 small entries (none a picture, so the
// search looks at all of them), uncompressed and MSZIP, read on a thread of its own as the
// settings program's preview worker reads it; the stop is set some milliseconds in, and the
// time until the read returns is what the next row's picture waits for. Wall ms, median and
// worst of several runs; also the whole read without a stop.
//
//   vistrel_bench_pack_stop
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "PackFixtures.h"
#include "image/PreviewSize.h"
#include "image/ThemePack.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

std::vector<std::uint8_t> ManyEntries(bool mszip) {
  std::vector<vistrel::fixtures::PackFile> files = {{"Probe.theme", vistrel::fixtures::ThemeFile("")}};
  for (int i = 0; files.size() < 65535; ++i)
    files.push_back({"DesktopBackground\\" + std::to_string(i) + ".txt", std::vector<std::uint8_t>(64, 'x')});
  return vistrel::fixtures::MakeCabinet(files, mszip);
}

// The time from the stop to the read's return, the stop set `after` into the read.
double StopLatency(const std::vector<std::uint8_t>& pack, Clock::duration after) {
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  Clock::time_point returned;
  std::thread worker([&] {
    vistrel::ReadPackPreview(pack, vistrel::kPreviewWidth, vistrel::kPreviewHeight,
                             [&] { return stop.load(std::memory_order_relaxed); });
    returned = Clock::now();
    done = true;
  });
  std::this_thread::sleep_for(after);
  const Clock::time_point stopped = Clock::now();
  stop = true;
  worker.join();
  return done && returned > stopped ? Milliseconds(returned - stopped) : 0.0;
}

}  // namespace

int main() {
  std::printf("A stale pack of 65,535 entries: ms from the stop to the read's return, median / worst of 9\n");
  std::printf("%-14s %12s | %18s %18s %18s\n", "pack", "whole read", "stop after 5 ms", "after 15 ms", "after 50 ms");
  for (const bool mszip : {false, true}) {
    const std::vector<std::uint8_t> pack = ManyEntries(mszip);
    const Clock::time_point start = Clock::now();
    vistrel::ReadPackPreview(pack, vistrel::kPreviewWidth, vistrel::kPreviewHeight);
    const double whole = Milliseconds(Clock::now() - start);
    std::string cells;
    for (const int after : {5, 15, 50}) {
      std::vector<double> latencies;
      latencies.reserve(9);
      for (int run = 0; run < 9; ++run) latencies.push_back(StopLatency(pack, std::chrono::milliseconds(after)));
      std::sort(latencies.begin(), latencies.end());
      char cell[48];
      std::snprintf(cell, sizeof cell, " %18s", (std::to_string(latencies[4]).substr(0, 5) + " / " +
                                                 std::to_string(latencies.back()).substr(0, 5)).c_str());
      cells += cell;
    }
    std::printf("%-14s %12.1f |%s\n", mszip ? "MSZIP" : "uncompressed", whole, cells.c_str());
  }
  std::printf("(0 means the read had ended before the stop came.)\n");
  return 0;
}
