#include "image/ThemePack.h"

#include <new>

#include <algorithm>

#include "common/IniDocument.h"
#include "common/ThemeFile.h"
#include "image/Cabinet.h"
#include "image/PreviewPixels.h"
#include "image/ThemePackText.h"

namespace vistrel {
namespace {

constexpr std::u32string_view kPictureFolder = U"desktopbackground\\";
// Enough of an entry's start to tell every picture format the preview knows.
constexpr std::uint64_t kSniffBytes = 64;

// Whether a walk over the entries should end at entry `i`: it asks the stop every so many.
bool StoppedAt(Cabinet& cabinet, std::size_t i) { return i % kEntriesBetweenStops == 0 && cabinet.Stopped(); }

std::optional<std::size_t> FindThemeEntry(Cabinet& cabinet) {
  const std::vector<Cabinet::Entry>& entries = cabinet.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (StoppedAt(cabinet, i)) return std::nullopt;
    if (FoldedPath(entries[i].name).ends_with(U".theme")) return i;
  }
  return std::nullopt;
}

std::optional<std::string> ThemeFileBytes(Cabinet& cabinet) {
  const std::optional<std::size_t> entry = FindThemeEntry(cabinet);
  if (!entry) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes;
  if (cabinet.Entries()[*entry].length <= kLargestThemeFile) bytes = cabinet.Extract(*entry);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// The theme's wallpaper path, folded (image/ThemePackText.h); empty when it names none. Read
// in Unicode, so that a name Windows-1252 cannot hold is still found in the pack.
std::u32string WallpaperPath(const std::optional<std::string>& theme) {
  if (!theme) return {};
  IniDocument document = IniDocument::Parse(ThemeTextAsUtf8(*theme));
  if (!document.SelectGroup("Control Panel\\Desktop")) return {};
  const std::string wallpaper = document.ReadStoredText("Wallpaper", "");
  for (const char c : wallpaper) {
    if (static_cast<unsigned char>(c) < 0x20) return {};  // names no file, as on disk
  }
  return FoldedPath(wallpaper);
}

bool IsPicture(Bytes start) {
  const ImageFormat format = RecogniseImageFormat(start);
  return format != ImageFormat::Unknown && format != ImageFormat::Cabinet;
}

// The entry the theme names: by its path under the pack's root, else by its file name alone.
// One pass: the first entry of the same file name is kept in case no path matches.
std::optional<std::size_t> NamedEntry(Cabinet& cabinet, const std::u32string& wallpaper) {
  if (wallpaper.empty()) return std::nullopt;
  const std::optional<std::u32string> underRoot = PathUnderPackRoot(wallpaper);
  const std::u32string_view fileName = FileNameOf(wallpaper);
  const std::vector<Cabinet::Entry>& entries = cabinet.Entries();
  std::optional<std::size_t> byFileName;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (StoppedAt(cabinet, i)) return std::nullopt;
    const std::u32string name = FoldedPath(entries[i].name);
    if (underRoot && name == *underRoot) return i;
    if (!byFileName && !fileName.empty() && FileNameOf(name) == fileName) {
      byFileName = i;
      if (!underRoot) break;
    }
  }
  return byFileName;
}

// The first picture anywhere under DesktopBackground\, in pack order. Each entry's start is
// looked at first, so that an entry that is no picture is never read whole.
std::optional<std::vector<std::uint8_t>> FirstPicture(Cabinet& cabinet) {
  const std::vector<Cabinet::Entry>& entries = cabinet.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (cabinet.Stopped()) return std::nullopt;
    if (!FoldedPath(entries[i].name).starts_with(kPictureFolder)) continue;
    const std::uint64_t length = entries[i].length;
    std::vector<std::uint8_t> bytes;
    if (!cabinet.ReadPart(i, 0, std::min(length, kSniffBytes), bytes) || !IsPicture(bytes)) continue;
    if (length > kMaxCabinetDecompressedBytes - cabinet.Spent()) return std::nullopt;
    bytes.reserve(length);
    if (!cabinet.ReadPart(i, bytes.size(), length, bytes)) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Wallpaper(Cabinet& cabinet, const std::optional<std::string>& theme) {
  if (const std::optional<std::size_t> named = NamedEntry(cabinet, WallpaperPath(theme))) return cabinet.Extract(*named);
  return FirstPicture(cabinet);
}

}  // namespace

std::optional<std::string> ReadPackThemeFile(ByteSource& pack) {
  std::unique_ptr<Cabinet> cabinet = Cabinet::Open(pack);
  return cabinet ? ThemeFileBytes(*cabinet) : std::nullopt;
}

std::optional<std::string> ReadPackThemeFile(Bytes pack) {
  MemorySource source(pack);
  return ReadPackThemeFile(source);
}

PackPreview ReadPackPreview(ByteSource& pack, int width, int height, const StopRequest& stop,
                            PackPictureDecoder decode) {
  PackPreview preview;
  try {
    if (IsStopRequested(stop)) return preview;
    std::unique_ptr<Cabinet> cabinet = Cabinet::Open(pack, stop);
    if (!cabinet) return preview;
    preview.themeFile = ThemeFileBytes(*cabinet);
    if (cabinet->Stopped()) return preview;
    const std::optional<std::vector<std::uint8_t>> picture = Wallpaper(*cabinet, preview.themeFile);
    // A pack inside a pack is never a picture.
    if (!picture || RecogniseImageFormat(*picture) == ImageFormat::Cabinet) return preview;
    if (cabinet->Stopped()) return preview;
    preview.picture = decode(*picture, width, height, stop);
  } catch (const std::bad_alloc&) {
    // Out of memory counts like a pack that cannot be read.
    preview.picture.reset();
  }
  return preview;
}

PackPreview ReadPackPreview(Bytes pack, int width, int height, const StopRequest& stop) {
  MemorySource source(pack);
  return ReadPackPreview(source, width, height, stop);
}

std::optional<RgbImage> ResampleThemePack(Bytes pack, int width, int height, const StopRequest& stop) {
  return ReadPackPreview(pack, width, height, stop).picture;
}

}  // namespace vistrel
