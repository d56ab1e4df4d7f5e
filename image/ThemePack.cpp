#include "image/ThemePack.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "common/IniDocument.h"
#include "common/ThemeFile.h"
#include "image/Cabinet.h"
#include "image/JpegDecoder.h"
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
std::optional<std::size_t> FirstPicture(Cabinet& cabinet) {
  const std::vector<Cabinet::Entry>& entries = cabinet.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (cabinet.Stopped()) return std::nullopt;
    if (!FoldedPath(entries[i].name).starts_with(kPictureFolder)) continue;
    std::vector<std::uint8_t> start;
    if (cabinet.ReadPart(i, 0, std::min<std::uint64_t>(entries[i].length, kSniffBytes), start) && IsPicture(start))
      return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> WallpaperEntry(Cabinet& cabinet, const std::optional<std::string>& theme) {
  if (const std::optional<std::size_t> named = NamedEntry(cabinet, WallpaperPath(theme))) return named;
  return FirstPicture(cabinet);
}

// One entry of a cabinet as a file, for a decoder that reads as it goes. A read that begins
// inside the bytes of the last one extends them, any other replaces them: a decoder looks at a
// file's start more than once (its format, its header), and a compressed folder cannot go back
// without decompressing it from its start again.
class EntrySource final : public ByteSource {
 public:
  EntrySource(Cabinet& cabinet, std::size_t index) : cabinet_(cabinet), index_(index) {}
  std::uint64_t Size() const override { return cabinet_.Entries()[index_].length; }

  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (offset >= Size()) return 0;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), Size() - offset));
    const std::uint64_t keptEnd = keptAt_ + kept_.size();
    bool read = true;
    if (offset >= keptAt_ && offset < keptEnd) {
      if (offset + count > keptEnd) read = cabinet_.ReadPart(index_, keptEnd, offset + count, kept_);
    } else {
      kept_.clear();
      keptAt_ = offset;
      read = cabinet_.ReadPart(index_, offset, offset + count, kept_);
    }
    if (!read) {
      kept_.clear();
      return std::nullopt;
    }
    std::memcpy(into.data(), kept_.data() + (offset - keptAt_), count);
    return count;
  }

 private:
  Cabinet& cabinet_;
  std::size_t index_;
  std::vector<std::uint8_t> kept_;
  std::uint64_t keptAt_ = 0;
};

// The entry's picture. With the preview's own decoders a JPEG is decoded as it is
// decompressed, never held whole: the pages of a copy of several megabytes cost more than its
// decoding saves.
std::optional<RgbImage> PictureOf(Cabinet& cabinet, std::size_t entry, int width, int height,
                                  PackPictureDecoder decode, const StopRequest& stop) {
  // What could never be read within the cap is not begun: the decoders size their buffers by it.
  if (cabinet.Entries()[entry].length > kMaxCabinetDecompressedBytes - cabinet.Spent()) return std::nullopt;
  EntrySource source(cabinet, entry);
  const std::optional<std::vector<std::uint8_t>> head = ReadFormatBytes(source);
  if (!head || cabinet.Stopped()) return std::nullopt;
  const ImageFormat format = RecogniseImageFormat(*head);
  if (format == ImageFormat::Cabinet) return std::nullopt;  // a pack inside a pack is never a picture
  if (format == ImageFormat::Jpeg && !decode) return ResampleJpeg(source, width, height, stop);
  const std::optional<std::vector<std::uint8_t>> bytes = cabinet.Extract(entry);
  if (!bytes || cabinet.Stopped()) return std::nullopt;
  return decode ? decode(*bytes, width, height, stop) : ResampleImageFile(*bytes, width, height, stop);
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
    const std::optional<std::size_t> entry = WallpaperEntry(*cabinet, preview.themeFile);
    if (!entry) return preview;
    preview.picture = PictureOf(*cabinet, *entry, width, height, decode, stop);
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
