// How long the preview of a large wallpaper takes and how much memory it needs, measured in
// one run side by side with
//   (a) the straightforward way: a full-size decode into the same area resampler,
//   (b) vipsthumbnail, the fastest thumbnailer we know, as a whole process against our tool,
//   (c) the floor: for JPEG libjpeg-turbo decoding at 1/8 scale and doing nothing else, for PNG
//       libspng's plain decode of the whole picture to RGB,
//   (d) for a theme pack of 4K JPEGs, the command line that does the least:
//       cabextract -F <picture> -p <pack> | djpeg -scale 1/8.
// Times are the median (and the best) of several runs; peak memory is the resident set size
// of child processes. The goals: on JPEG at most 1.2 x (c) and faster than (b); on PNG at
// most 1.2 x (c) and faster than (b), the 8K one at most 0.9 x (c); on a pack at most 0.8 x
// (d), whether the named picture comes first or last (photos-4k-img01 and -img12.themepack,
// made like photos-4k.themepack with the theme naming img01 or img12); memory at most a few MB
// above the file's own size for every format (8 MB for an 8K PNG). Progressive JPEGs, when their
// files are there, get a table of their own against their baseline twins: at most 2 x the
// twin's time, and within 2 levels on average of the full decode.
//
//   vistrel_bench_preview [folder]   (default: $VISTREL_BENCH_IMAGES; see scripts/bench-images.sh)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <spng.h>

#include "image/fullsize/FullSizeDecode.h"
#include "image/PreviewPixels.h"

extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

struct Figures {
  double median = 0;  // milliseconds
  double best = 0;
};

Figures Summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Processor time of this process. The machine may be shared: wall time then says more about
// the neighbours than about the code, processor time does not.
double CpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <typename Work>
double CpuTimeOf(Work&& work) {
  const double start = CpuMilliseconds();
  work();
  return CpuMilliseconds() - start;
}

Bytes ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  Bytes bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// (c): libjpeg-turbo at 1/8 from memory, rows read and dropped.
bool DecodeJpegEighth(const Bytes& file) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  info.scale_num = 1;
  info.scale_denom = 8;
  jpeg_start_decompress(&info);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(info.output_width) * info.output_components);
  JSAMPROW pointer = row.data();
  while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, &pointer, 1);
  jpeg_destroy_decompress(&info);
  return true;
}

// (c) for PNG: libspng's plain decode of the whole picture to RGB, into one buffer.
bool DecodePngWhole(const Bytes& file) {
  spng_ctx* context = spng_ctx_new(0);
  spng_set_png_buffer(context, file.data(), file.size());
  std::size_t size = 0;
  bool ok = spng_decoded_image_size(context, SPNG_FMT_RGB8, &size) == 0;
  if (ok) {
    std::vector<std::uint8_t> pixels(size);
    ok = spng_decode_image(context, pixels.data(), pixels.size(), SPNG_FMT_RGB8, 0) == 0;
  }
  spng_ctx_free(context);
  return ok;
}

enum class Kind { Jpeg, Png, Pack, Other };

Kind KindOf(const std::string& name) {
  if (name.ends_with(".jpg")) return Kind::Jpeg;
  if (name.ends_with(".png")) return Kind::Png;
  if (name.ends_with(".themepack")) return Kind::Pack;
  return Kind::Other;
}

// The floor (c) of a kind of file, if it has one in-process.
std::function<void(const Bytes&)> FloorOf(Kind kind) {
  if (kind == Kind::Jpeg) return [](const Bytes& f) { DecodeJpegEighth(f); };
  if (kind == Kind::Png) return [](const Bytes& f) { DecodePngWhole(f); };
  return nullptr;
}

// The picture a benchmark pack's theme names (scripts/bench-images.sh), for cabextract: the
// ninth, or the one its name says ("photos-4k-img12.themepack": the last).
std::string PackPicture(const std::string& name) {
  const std::size_t at = name.find("-img");
  return "*" + (at == std::string::npos ? std::string("img09") : name.substr(at + 1, 5)) + ".jpg";
}

long MaxResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// In a child process: the file is read and in memory first; then how far the peak resident
// size grows while `work` runs, in KB. That is the memory the work needs beyond the file.
long ExtraPeakKb(const std::string& path, const std::function<void(const Bytes&)>& work) {
  int pipe_[2];
  if (pipe(pipe_) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_[0]);
    const Bytes file = ReadWholeFile(path);
    const long before = MaxResidentKb();
    work(file);
    const long grown = MaxResidentKb() - before;
    (void)!write(pipe_[1], &grown, sizeof grown);
    _exit(0);
  }
  close(pipe_[1]);
  long grown = -1;
  if (read(pipe_[0], &grown, sizeof grown) != sizeof grown) grown = -1;
  close(pipe_[0]);
  waitpid(child, nullptr, 0);
  return grown;
}

struct ProcessRun {
  double milliseconds = 0;     // wall
  double cpuMilliseconds = 0;  // user and system
  long peakKb = 0;
  bool ok = false;
};

// One whole process, its output thrown away; wall time and peak resident size.
ProcessRun RunProcess(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ProcessRun run;
  const auto start = Clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.milliseconds = Milliseconds(start);
    run.cpuMilliseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                          (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

bool OnPath(const std::string& program) {
  return RunProcess({"sh", "-c", "command -v " + program}).ok;
}

struct ProcessFigures {
  std::optional<Figures> cpu;
  std::optional<Figures> wall;
  long peakKb = 0;
};

ProcessFigures TimeProcess(const std::vector<std::string>& command, int runs) {
  ProcessFigures figures;
  std::vector<double> cpu, wall;
  for (int i = 0; i < runs; ++i) {
    const ProcessRun run = RunProcess(command);
    if (!run.ok) return figures;
    cpu.push_back(run.cpuMilliseconds);
    wall.push_back(run.milliseconds);
    figures.peakKb = std::max(figures.peakKb, run.peakKb);
  }
  figures.cpu = Summarise(cpu);
  figures.wall = Summarise(wall);
  return figures;
}

// Several commands run in turn, one run of each per round, so that a machine that gets busier
// or quieter meanwhile weighs on each alike. An empty command is skipped.
std::vector<ProcessFigures> TimeProcessesInTurn(const std::vector<std::vector<std::string>>& commands, int runs) {
  std::vector<ProcessFigures> figures(commands.size());
  std::vector<std::vector<double>> cpu(commands.size()), wall(commands.size());
  std::vector<bool> failed(commands.size(), false);
  for (int i = 0; i < runs; ++i) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      if (commands[c].empty() || failed[c]) continue;
      const ProcessRun run = RunProcess(commands[c]);
      if (!run.ok) {
        failed[c] = true;
        continue;
      }
      cpu[c].push_back(run.cpuMilliseconds);
      wall[c].push_back(run.milliseconds);
      figures[c].peakKb = std::max(figures[c].peakKb, run.peakKb);
    }
  }
  for (std::size_t c = 0; c < commands.size(); ++c) {
    if (commands[c].empty() || failed[c]) continue;
    figures[c].cpu = Summarise(cpu[c]);
    figures[c].wall = Summarise(wall[c]);
  }
  return figures;
}

std::string Cell(const std::optional<Figures>& figures) {
  if (!figures) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f (%.1f)", figures->median, figures->best);
  return text;
}

std::string Ratio(const std::optional<Figures>& a, const std::optional<Figures>& b) {
  if (!a || !b || b->median <= 0) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", a->median / b->median);
  return text;
}

std::string SignedMegabytes(long kb) {
  char text[16];
  std::snprintf(text, sizeof text, "%+.1f", kb / 1024.0);
  return text;
}

std::string Megabytes(long kb) {
  if (kb < 0) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", kb / 1024.0);
  return text;
}

// How far a preview lies from the full decode scaled down: mean and largest level difference.
void CompareWithReference(const vistrel::RgbImage& scaled, const vistrel::RgbImage& reference,
                          double& meanDifference, int& largestDifference) {
  long sum = 0;
  for (std::size_t i = 0; i < scaled.pixels.size(); ++i) {
    const int d = std::abs(scaled.pixels[i] - reference.pixels[i]);
    sum += d;
    largestDifference = std::max(largestDifference, d);
  }
  meanDifference = static_cast<double>(sum) / scaled.pixels.size();
}

struct Row {
  std::string name;
  std::string path;
  Kind kind = Kind::Other;
  int runs = 0;
  double fileMb = 0;
  std::optional<Figures> ours, full, floor;  // processor time, in-process
  ProcessFigures tool, toolFull, vips, djpeg;
  long oursExtraKb = -1, fullExtraKb = -1, floorExtraKb = -1;
  double meanDifference = 0;
  int largestDifference = 0;
};

// Child processes first, while this process is still small: a child's peak resident size
// starts from what its parent had when it was started.
void MeasureProcesses(Row& row, const std::string& scratch) {
  row.oursExtraKb = ExtraPeakKb(row.path, [](const Bytes& f) { vistrel::MakePreviewPixels(f); });
  row.fullExtraKb = ExtraPeakKb(row.path, [](const Bytes& f) { vistrel::MakeFullSizePixels(f); });
  if (const auto floor = FloorOf(row.kind)) row.floorExtraKb = ExtraPeakKb(row.path, floor);

  const std::string out = scratch + "/out.ppm";
  std::vector<std::vector<std::string>> commands(4);
  commands[0] = {VISTREL_PREVIEW_TOOL, row.path, out};
  commands[1] = {VISTREL_PREVIEW_TOOL, "--full", row.path, out};
  if (row.kind != Kind::Pack && OnPath("vipsthumbnail"))
    commands[2] = {"vipsthumbnail", row.path, "--size", "135x100!", "-o", scratch + "/vips-%s.ppm"};
  if (row.kind == Kind::Jpeg && OnPath("djpeg"))
    commands[3] = {"djpeg", "-scale", "1/8", "-outfile", scratch + "/djpeg.ppm", row.path};
  if (row.kind == Kind::Pack && OnPath("cabextract") && OnPath("djpeg"))
    commands[3] = {"sh", "-c", std::string("cabextract -q -F '") + PackPicture(row.name) + "' -p '" + row.path +
                                   "' | djpeg -scale 1/8 > /dev/null"};
  const std::vector<ProcessFigures> figures = TimeProcessesInTurn(commands, row.runs);
  row.tool = figures[0];
  row.toolFull = figures[1];
  row.vips = figures[2];
  row.djpeg = figures[3];
}

void MeasureInProcess(Row& row) {
  const Bytes file = ReadWholeFile(row.path);
  // Interleaved, so that a busy machine hurts each alike.
  std::vector<double> ours, full, floor;
  const auto floorWork = FloorOf(row.kind);
  for (int i = 0; i < row.runs; ++i) {
    ours.push_back(CpuTimeOf([&] { vistrel::MakePreviewPixels(file); }));
    full.push_back(CpuTimeOf([&] { vistrel::MakeFullSizePixels(file); }));
    if (floorWork) floor.push_back(CpuTimeOf([&] { floorWork(file); }));
  }
  row.ours = Summarise(ours);
  row.full = Summarise(full);
  if (floorWork) row.floor = Summarise(floor);

  const std::optional<vistrel::RgbImage> scaled = vistrel::MakePreviewPixels(file);
  const std::optional<vistrel::RgbImage> reference = vistrel::MakeFullSizePixels(file);
  if (!scaled || !reference) return;
  CompareWithReference(*scaled, *reference, row.meanDifference, row.largestDifference);
}

// A progressive JPEG against its baseline twin (the same coefficients stored sequentially):
// our preview of each, the picture of the progressive file against the full-size decode of the
// twin (libjpeg could not hold a 10K or 16K progressive file's coefficients in its 256 MB),
// and the memory of both.
struct ProgressiveRow {
  std::string size;
  std::string progressive, twin;
  double progressiveMb = 0;
  std::optional<Figures> ours, twinOurs;
  long oursExtraKb = -1, twinExtraKb = -1;
  ProcessFigures tool, twinTool;
  bool shown = false;
  double meanDifference = 0;
  int largestDifference = 0;
};

void MeasureProgressive(ProgressiveRow& row, const std::string& scratch) {
  row.oursExtraKb = ExtraPeakKb(row.progressive, [](const Bytes& f) { vistrel::MakePreviewPixels(f); });
  row.twinExtraKb = ExtraPeakKb(row.twin, [](const Bytes& f) { vistrel::MakePreviewPixels(f); });
  const std::string out = scratch + "/out.ppm";
  row.tool = TimeProcess({VISTREL_PREVIEW_TOOL, row.progressive, out}, 5);
  row.twinTool = TimeProcess({VISTREL_PREVIEW_TOOL, row.twin, out}, 5);
}

void MeasureProgressiveInProcess(ProgressiveRow& row) {
  const Bytes progressive = ReadWholeFile(row.progressive);
  const Bytes twin = ReadWholeFile(row.twin);
  std::vector<double> ours, twinOurs;
  for (int i = 0; i < 5; ++i) {
    ours.push_back(CpuTimeOf([&] { vistrel::MakePreviewPixels(progressive); }));
    twinOurs.push_back(CpuTimeOf([&] { vistrel::MakePreviewPixels(twin); }));
  }
  row.ours = Summarise(ours);
  row.twinOurs = Summarise(twinOurs);
  const std::optional<vistrel::RgbImage> scaled = vistrel::MakePreviewPixels(progressive);
  const std::optional<vistrel::RgbImage> reference = vistrel::MakeFullSizePixels(twin);
  row.shown = scaled.has_value();
  if (!scaled || !reference) return;
  CompareWithReference(*scaled, *reference, row.meanDifference, row.largestDifference);
}

void PrintProgressive(const std::vector<ProgressiveRow>& rows) {
  if (rows.empty()) return;
  std::printf("\nProgressive JPEGs against their baseline twins (jpegtran: same coefficients, sequential).\n"
              "In-process processor time in ms, median (best); difference: our preview of the progressive\n"
              "file against the full-size decode of the twin, mean / largest; growth: peak memory while\n"
              "decoding, MB; tool: whole process, processor ms median and peak MB.\n");
  std::printf("%-11s %6s | %5s %15s %15s %6s | %12s | %8s %8s | %15s %7s %15s %7s\n", "size", "MB", "shown",
              "progressive", "baseline twin", "ratio", "difference", "growth", "twin", "tool", "peak", "tool twin",
              "peak");
  for (const ProgressiveRow& r : rows) {
    char difference[32];
    std::snprintf(difference, sizeof difference, "%.2f / %d", r.meanDifference, r.largestDifference);
    std::printf("%-11s %6.1f | %5s %15s %15s %6s | %12s | %8s %8s | %15s %7s %15s %7s\n", r.size.c_str(),
                r.progressiveMb, r.shown ? "yes" : "no", Cell(r.ours).c_str(), Cell(r.twinOurs).c_str(),
                Ratio(r.ours, r.twinOurs).c_str(), r.shown ? difference : "-", Megabytes(r.oursExtraKb).c_str(),
                Megabytes(r.twinExtraKb).c_str(), Cell(r.tool.cpu).c_str(), Megabytes(r.tool.peakKb).c_str(),
                Cell(r.twinTool.cpu).c_str(), Megabytes(r.twinTool.peakKb).c_str());
  }
}

// The tool's own footprint: its peak on a one-pixel BMP.
long ToolBaselineKb(const std::string& scratch) {
  const std::string path = scratch + "/one-pixel.bmp";
  std::uint8_t bmp[58] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
  return TimeProcess({VISTREL_PREVIEW_TOOL, path, scratch + "/out.ppm"}, 3).peakKb;
}

}  // namespace

int main(int argc, char** argv) {
  // Read once at the start, before any thread is made.
  const char* fromEnvironment = std::getenv("VISTREL_BENCH_IMAGES");  // NOLINT(concurrency-mt-unsafe)
  const std::string folder = argc > 1 ? argv[1] : fromEnvironment ? fromEnvironment : "";
  const std::vector<std::string> names = {"photo-1920x1080.jpg", "photo-3840x2160.jpg", "photo-7680x4320.jpg",
                                          "photo-3840x2160.jp2", "photo-3840x2160.bmp", "photo-3840x2160.png",
                                          "photo-3840x2160-interlaced.png", "photo-7680x4320.png",
                                          "photos-4k.themepack", "photos-4k-img01.themepack",
                                          "photos-4k-img12.themepack"};
  if (folder.empty() || !std::filesystem::exists(folder + "/" + names[0])) {
    std::printf("preview benchmark: no test wallpapers (make them with scripts/bench-images.sh <folder>\n"
                "and pass the folder, or set VISTREL_BENCH_IMAGES); skipped.\n");
    return 0;
  }
  const std::string scratch = std::filesystem::temp_directory_path() / ("vistrel-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);

  std::vector<Row> rows;
  for (const std::string& name : names) {
    Row row;
    row.name = name;
    row.path = folder + "/" + name;
    if (!std::filesystem::exists(row.path)) continue;
    row.kind = KindOf(name);
    const auto size = std::filesystem::file_size(row.path);
    row.fileMb = size / (1024.0 * 1024.0);
    // Packs cost little per run but are compared closely: as many runs as a small file.
    row.runs = size > 8'000'000 && row.kind != Kind::Pack ? 5 : 11;
    rows.push_back(row);
  }
  std::vector<ProgressiveRow> progressiveRows;
  for (const char* size : {"7680x4320", "10240x5760", "15360x8640"}) {
    ProgressiveRow row;
    row.size = size;
    row.progressive = folder + "/photo-" + size + "-progressive.jpg";
    row.twin = folder + "/photo-" + size + "-baseline-twin.jpg";
    if (!std::filesystem::exists(row.progressive) || !std::filesystem::exists(row.twin)) continue;
    row.progressiveMb = std::filesystem::file_size(row.progressive) / (1024.0 * 1024.0);
    progressiveRows.push_back(row);
  }
  const long baselineKb = ToolBaselineKb(scratch);
  for (Row& row : rows) MeasureProcesses(row, scratch);
  for (ProgressiveRow& row : progressiveRows) MeasureProgressive(row, scratch);
  for (Row& row : rows) MeasureInProcess(row);
  for (ProgressiveRow& row : progressiveRows) MeasureProgressiveInProcess(row);
  std::filesystem::remove_all(scratch);

  std::printf("\nPreview to 135 x 100 in-process, processor time in ms: median (best)\n");
  std::printf("(c): JPEG decoded at 1/8 alone; PNG decoded whole to RGB by libspng alone\n");
  std::printf("%-30s %6s | %15s %15s %15s | %8s %8s | %s\n", "file", "MB", "ours", "(a) full size",
              "(c) floor", "ours/(c)", "ours/(a)", "ours against (a): mean / largest difference");
  for (const Row& r : rows)
    std::printf("%-30s %6.1f | %15s %15s %15s | %8s %8s | %.2f / %d\n", r.name.c_str(), r.fileMb, Cell(r.ours).c_str(),
                Cell(r.full).c_str(), Cell(r.floor).c_str(), Ratio(r.ours, r.floor).c_str(),
                Ratio(r.ours, r.full).c_str(), r.meanDifference, r.largestDifference);

  std::printf("\nWhole processes, file to 135 x 100 picture: processor time in ms, median (best).\n"
              "(d): djpeg -scale 1/8 alone; for a pack cabextract -F <the named picture> -p | djpeg -scale 1/8\n");
  std::printf("%-30s | %15s %15s %15s %15s | %8s %10s\n", "file", "our tool", "tool --full", "(b) vipsthumb",
              "(d) djpeg", "tool/(b)", "tool/(d)");
  for (const Row& r : rows)
    std::printf("%-30s | %15s %15s %15s %15s | %8s %10s\n", r.name.c_str(), Cell(r.tool.cpu).c_str(),
                Cell(r.toolFull.cpu).c_str(), Cell(r.vips.cpu).c_str(), Cell(r.djpeg.cpu).c_str(),
                Ratio(r.tool.cpu, r.vips.cpu).c_str(), Ratio(r.tool.cpu, r.djpeg.cpu).c_str());
  std::printf("\nThe same, wall time in ms: median (best)\n");
  for (const Row& r : rows)
    std::printf("%-30s | %15s %15s %15s %15s | %8s %10s\n", r.name.c_str(), Cell(r.tool.wall).c_str(),
                Cell(r.toolFull.wall).c_str(), Cell(r.vips.wall).c_str(), Cell(r.djpeg.wall).c_str(),
                Ratio(r.tool.wall, r.vips.wall).c_str(), Ratio(r.tool.wall, r.djpeg.wall).c_str());

  std::printf("\nPeak memory in MB. Growth: how much the peak resident size grows while decoding, the file\n"
              "already in memory. Processes: peak resident size; \"over file\" is the tool's peak less the\n"
              "file and less its own footprint on a one-pixel picture (%.1f MB), to within the kernel's\n"
              "accounting of the mapped file. djpeg streams the file.\n",
              baselineKb / 1024.0);
  std::printf("%-30s %6s | %7s %7s %7s | %7s %10s %7s %7s %7s\n", "file", "file", "ours", "(a)", "(c)", "tool",
              "over file", "--full", "vips", "(d)");
  for (const Row& r : rows)
    std::printf("%-30s %6.1f | %7s %7s %7s | %7s %10s %7s %7s %7s\n", r.name.c_str(), r.fileMb,
                Megabytes(r.oursExtraKb).c_str(), Megabytes(r.fullExtraKb).c_str(), Megabytes(r.floorExtraKb).c_str(),
                Megabytes(r.tool.peakKb).c_str(),
                SignedMegabytes(r.tool.peakKb - baselineKb - static_cast<long>(r.fileMb * 1024)).c_str(),
                Megabytes(r.toolFull.peakKb).c_str(), Megabytes(r.vips.peakKb ? r.vips.peakKb : -1).c_str(),
                Megabytes(r.djpeg.peakKb ? r.djpeg.peakKb : -1).c_str());
  PrintProgressive(progressiveRows);
  return 0;
}
