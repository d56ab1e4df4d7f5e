/*
 * Turns wallpaper files into the preview button's picture and keeps the bitmap the button shows.
 * The decode functions build a PreviewPicture without GDI, so they can run on the window's thread
 * or, once DecodeOffThread has started a PreviewWorker, on its threads. MakePreviewBitmap then
 * makes the bitmap on the window's thread, and MakeFallbackImage supplies the captioned gradient
 * when there is no picture. PreviewImage remembers what it shows and a serial number that each
 * Show, ShowTheme and Release raises, so OnDecoded shows a worker's picture only for the newest
 * request. Replace gives each bitmap to the button before it deletes the previous one.
 */
#include "settings/PreviewImage_win.h"

#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "common/Cp1252Wide_win.h"
#include "common/PathRules.h"
#include "common/PathText.h"
#include "common/ThemeFile.h"
#include "common/ThemePathExpansion_win.h"
#include "image/GradientImage.h"
#include "image/ImageFormat.h"
#include "image/PreviewPixels.h"
#include "image/PreviewSize.h"
#include "image/ThemePack.h"
#include "settings/DisplayScale.h"
#include "settings/DisplayScale_win.h"
#include "settings/FileByteSource_win.h"
#include "settings/PreviewTexts.h"
#include "settings/PreviewWorker_win.h"
#include "settings/ThemeInspection.h"

namespace vistrel {
namespace {

// A top-down DIB section and its pixels.
HBITMAP CreateTopDownDib(int width, int height, int depth, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the section top-down, so row 0 is the top of the picture, as every
  // pixel loop below assumes.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(depth);
  info.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
  // Callers write through `bits`, so a section without pixel memory is deleted and reported as
  // nullptr like any other failure.
  if (bitmap && !*bits) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}

Rgb FromColorRef(COLORREF colour) { return {GetRValue(colour), GetGValue(colour), GetBValue(colour)}; }

// GDI drawing into a 32-bit DIB clears the alpha byte of every pixel it touches; the preview
// image is fully opaque throughout.
void MakeOpaque(void* bits, int width, int height) {
  // Pending GDI drawing must reach the pixels before the alpha bytes are set, or a batched draw
  // could clear them again afterwards. Indexing by i * 4 works because 32-bit rows never need
  // padding.
  GdiFlush();
  auto* pixel = static_cast<std::uint8_t*>(bits);
  for (int i = 0; i < width * height; ++i) pixel[i * 4 + 3] = 255;
}

HBITMAP FromRgb(const RgbImage& image) {
  void* bits = nullptr;
  HBITMAP bitmap = CreateTopDownDib(image.width, image.height, 32, &bits);
  if (!bitmap) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  const std::uint8_t* in = image.pixels.data();
  // RgbImage holds red, green, blue in 3 bytes per pixel, while a 32-bit DIB wants blue, green,
  // red, alpha, so the bytes are swapped and alpha is set opaque.
  for (int i = 0; i < image.width * image.height; ++i, in += 3, out += 4) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = 255;
  }
  return bitmap;
}

// An icon at its own size, on the button face's colour (the button does not blend).
HBITMAP FromIcon(const PreviewPicture& picture) {
  const int width = picture.iconWidth;
  const int height = picture.iconHeight;
  std::vector<std::uint8_t> image = picture.icon;  // the icon functions want to write nothing, but take no const
  HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                        width, height, LR_DEFAULTCOLOR);
  if (!icon) return nullptr;
  void* bits = nullptr;
  HBITMAP bitmap = CreateTopDownDib(width, height, 32, &bits);
  // A device context is only made when the section exists. On either failure the section, if any,
  // is deleted and nullptr returned; the icon is destroyed on every path once it exists.
  HDC dc = bitmap ? CreateCompatibleDC(nullptr) : nullptr;
  if (dc) {
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    // The face colour goes down first, so the icon's transparent parts take the button's colour.
    // FillRect and DrawIconEx clear alpha, which MakeOpaque then restores.
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    SelectObject(dc, old);
    DeleteDC(dc);
    MakeOpaque(bits, width, height);
  } else if (bitmap) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  DestroyIcon(icon);
  return bitmap;
}

// The stock system font at `dpi`: itself at the system's own scale, else a scaled copy
// (nullptr when none can be made; the caller then takes the stock font).
HFONT ScaledSystemFont(int dpi) {
  const int systemDpi = SystemDpi();
  LOGFONTW font{};
  // Returning nullptr at the system's own DPI makes the caller use the stock font, which must
  // never be deleted. Example: at 144 DPI on a 96 DPI system, a width of 8 becomes MulDiv(8, 144,
  // 96) = 12.
  if (dpi == systemDpi || GetObjectW(GetStockObject(SYSTEM_FONT), sizeof font, &font) != sizeof font) return nullptr;
  font.lfHeight = FontHeightForDpi(font.lfHeight, systemDpi, dpi);
  font.lfWidth = MulDiv(font.lfWidth, dpi, systemDpi);
  return CreateFontIndirectW(&font);
}

// White caption on a transparent background in the stock system font. Without a device
// context the picture simply has no caption.
void DrawCaption(HBITMAP bitmap, void* bits, int width, int height, int dpi, const char* text) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  HFONT scaled = ScaledSystemFont(dpi);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  // Only a scaled font came from CreateFontIndirectW. It is selected out again before DeleteDC and
  // deleted only afterwards, so it is never deleted while selected.
  HGDIOBJ oldFont = SelectObject(dc, scaled ? scaled : GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  const std::wstring wide = WideFromCp1252(text);
  // The caption's offset is scaled to `dpi` like the picture's size, so it keeps its place at any
  // display scale.
  TextOutW(dc, ScaleToDpi(kCaptionX, dpi), ScaleToDpi(kCaptionY, dpi), wide.c_str(), static_cast<int>(wide.size()));
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  if (scaled) DeleteObject(scaled);
  // TextOutW cleared alpha on the glyph pixels it drew.
  MakeOpaque(bits, width, height);
}

}  // namespace

HBITMAP MakeGradientImage(int width, int height, int depth, COLORREF start, COLORREF end) {
  // Only 24- and 32-bit depths are filled below. Zero or negative sizes are rejected before any
  // GDI call.
  if (width < 1 || height < 1 || (depth != 24 && depth != 32)) return nullptr;
  void* bits = nullptr;
  HBITMAP bitmap = CreateTopDownDib(width, height, depth, &bits);
  if (!bitmap) return nullptr;
  const int bytes = depth / 8;
  // DIB rows start on 4-byte boundaries. Example: 135 pixels at 24 bits take 405 bytes, rounded up
  // to a stride of 408; at 32 bits the stride is exactly width * 4.
  const std::size_t stride = (static_cast<std::size_t>(width) * bytes + 3) / 4 * 4;
  // One colour per row, written to every pixel of that row in DIB blue-green-red order.
  const std::vector<Rgb> rows = GradientRowColours(height, FromColorRef(start), FromColorRef(end));
  for (int y = 0; y < height; ++y) {
    std::uint8_t* pixel = static_cast<std::uint8_t*>(bits) + stride * y;
    for (int x = 0; x < width; ++x, pixel += bytes) {
      pixel[0] = rows[y].blue;
      pixel[1] = rows[y].green;
      pixel[2] = rows[y].red;
      if (bytes == 4) pixel[3] = 255;
    }
  }
  return bitmap;
}

PreviewPicture DecodePreviewSource(ByteSource& file, int width, int height, const StopRequest& stop) {
  PreviewPicture picture;
  // A zero or negative size gives the empty picture, so the caller shows the fallback.
  if (width < 1 || height < 1) return picture;
  try {
    // The format is recognised from the leading bytes, not from the path's extension.
    const std::optional<std::vector<std::uint8_t>> head = ReadFormatBytes(file);
    if (!head) return picture;
    const ImageFormat format = RecogniseImageFormat(*head);
    if (format == ImageFormat::Icon) {
      // An icon needs its whole file read, because its directory can point anywhere in it. When
      // ChooseIconImage finds no image, the picture stays empty.
      const std::optional<std::vector<std::uint8_t>> whole = ReadWholeSource(file);
      if (!whole) return picture;
      if (const std::optional<IconImage> choice = ChooseIconImage(*whole)) {
        const Bytes image = Bytes(*whole).subspan(choice->offset, choice->size);
        picture.icon.assign(image.begin(), image.end());
        picture.iconWidth = choice->width;
        picture.iconHeight = choice->height;
      }
      return picture;
    }
    if (format == ImageFormat::Cabinet) {
      // A theme pack yields its picture and its theme file from one pass over the file.
      PackPreview pack = ReadPackPreview(file, width, height, stop);
      picture.pixels = std::move(pack.picture);
      picture.themeFile = std::move(pack.themeFile);
      return picture;
    }
    picture.pixels = ResampleImageSource(file, width, height, stop);
  } catch (const std::bad_alloc&) {
    picture = {};
  }
  return picture;
}

PreviewPicture DecodePreviewFile(const std::string& wallpaperPath, int width, int height, const StopRequest& stop) {
  if (width < 1 || height < 1) return {};
  // A file that cannot be opened, or is larger than the limit given here, yields the empty
  // picture.
  FileByteSource file(wallpaperPath, kMaxWallpaperFileBytes);
  if (!file.IsOpen()) return {};
  return DecodePreviewSource(file, width, height, stop);
}

namespace {

// A theme file's bytes, read as pictures are; nothing for a path that is no ".theme" file.
std::optional<std::string> ReadThemeBytes(const std::string& path) {
  // The empty path, a path that fails IsPathText, or any file kind other than Theme reads nothing.
  if (path.empty() || !IsPathText(path) || KindOfThemeFile(path) != ThemeFileKind::Theme) return std::nullopt;
  return ReadSmallFile(path, kLargestThemeFile);
}

// Given to ThemeWallpaperOf to expand the wallpaper path found in the theme file.
std::string ExpandThemeFileText(const std::string& text) { return ExpandThemeFilePath(text); }

}  // namespace

PreviewPicture DecodeThemePreview(const std::string& themePath, const std::string& stylePath, int width, int height,
                                  const StopRequest& stop) {
  const std::optional<std::string> theme = ReadThemeBytes(themePath);
  const std::string wallpaper = ThemeWallpaperOf(theme, ExpandThemeFileText);
  PreviewPicture picture;
  // With no wallpaper, or once a stop has been asked for, the picture stays empty, but the style
  // file below is still read.
  if (!wallpaper.empty() && !IsStopRequested(stop)) picture = DecodePreviewFile(wallpaper, width, height, stop);
  // When both paths are the same string, the bytes already read are reused, so the theme file is
  // read only once.
  if (!stylePath.empty()) picture.themeFile = stylePath == themePath ? theme : ReadThemeBytes(stylePath);
  return picture;
}

HBITMAP MakePreviewBitmap(const PreviewPicture& picture) {
  // Averaged pixels take precedence over an icon image.
  if (picture.pixels) return FromRgb(*picture.pixels);
  if (!picture.icon.empty()) return FromIcon(picture);
  return nullptr;
}

HBITMAP MakeFallbackImage(bool themePack, int width, int height, int dpi) {
  // The gradient is made at 32 bits so that MakeOpaque can restore the alpha the caption clears.
  // If GetObjectW cannot describe the section, the gradient is returned without a caption.
  HBITMAP bitmap = MakeGradientImage(width, height, 32, RGB(0, 0, 255), RGB(255, 0, 0));
  if (!bitmap) return nullptr;
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof section, &section) == sizeof section)
    DrawCaption(bitmap, section.dsBm.bmBits, width, height, dpi,
                themePack ? texts::kPreviewThemePack : texts::kPreviewNoPicture);
  return bitmap;
}

PreviewImage::PreviewImage(HandOver handOver, ThemeRead themeRead)
    : handOver_(std::move(handOver)), themeRead_(std::move(themeRead)) {}

PreviewImage::~PreviewImage() {
  // The worker first: it may still be decoding, and no picture of it is wanted any more.
  worker_.reset();
  // With the worker gone, Release's Abandon is skipped. Release still raises the serial and gives
  // the button nullptr before the bitmap is deleted.
  Release();
}

bool PreviewImage::DecodeOffThread(HWND window, UINT message) {
  // A second call keeps the first worker. If no thread starts, the new worker is destroyed and
  // decoding stays on this thread.
  if (worker_) return true;
  auto worker = std::make_unique<PreviewWorker>(
      [](const PreviewRequest& request, const StopRequest& stop) {
        return request.themeFile
                   ? DecodeThemePreview(request.path, request.stylePath, request.width, request.height, stop)
                   : DecodePreviewFile(request.path, request.width, request.height, stop);
      },
      [window, message](unsigned serial) { PostMessageW(window, message, serial, 0); });
  if (!worker->Started()) return false;
  worker_ = std::move(worker);
  return true;
}

void PreviewImage::Show(const std::string& wallpaperPath, bool themePack) {
  shownPath_ = wallpaperPath;
  shownThemePack_ = themePack;
  shownTheme_ = false;
  shownStylePath_.clear();
  // The serial is raised before anything is posted, so a message for any earlier request no longer
  // matches in OnDecoded.
  ++serial_;
  if (worker_ && !wallpaperPath.empty()) {
    worker_->Post({serial_, wallpaperPath, width_, height_});
    return;
  }
  // The empty path is shown at once. Abandoning first keeps an earlier decode still running from
  // replacing the fallback afterwards.
  if (worker_) worker_->Abandon(serial_);
  ShowPicture(wallpaperPath.empty() ? PreviewPicture{} : DecodePreviewFile(wallpaperPath, width_, height_));
}

void PreviewImage::ShowTheme(const std::string& themePath, const std::string& stylePath, bool themePack) {
  shownPath_ = themePath;
  shownThemePack_ = themePack;
  shownTheme_ = true;
  shownStylePath_ = stylePath;
  ++serial_;
  // Unlike Show, an empty theme path still goes to the worker.
  if (worker_) {
    PreviewRequest request{serial_, themePath, width_, height_};
    request.themeFile = true;
    request.stylePath = stylePath;
    worker_->Post(std::move(request));
    return;
  }
  ShowPicture(DecodeThemePreview(themePath, stylePath, width_, height_));
}

void PreviewImage::OnDecoded(unsigned serial) {
  // A stale serial, or a picture that Take no longer holds, is dropped without changing the
  // button.
  if (!worker_ || serial != serial_) return;
  if (std::optional<PreviewPicture> picture = worker_->Take(serial)) ShowPicture(*picture);
}

void PreviewImage::ShowPicture(const PreviewPicture& picture) {
  HBITMAP next = MakePreviewBitmap(picture);
  // Replace runs even when the fallback cannot be made, so the button then shows an empty face.
  if (!next) next = MakeFallbackImage(shownThemePack_, width_, height_, dpi_);
  Replace(next);
  // For a theme file the theme is wanted only when a style path was given; otherwise only for a
  // theme pack with a path. Example: Show("", true) sends nothing to ThemeRead. When sent, it may
  // be nullopt.
  const bool themeWanted = shownTheme_ ? !shownStylePath_.empty() : shownThemePack_ && !shownPath_.empty();
  if (themeWanted && themeRead_) themeRead_(picture.themeFile);
}

void PreviewImage::Release() {
  ++serial_;
  if (worker_) worker_->Abandon(serial_);
  Replace(nullptr);
}

void PreviewImage::Resize(int width, int height, int dpi) {
  // Unchanged values do nothing. Before anything is shown, or after Release, the new size is only
  // stored.
  if (width == width_ && height == height_ && dpi == dpi_) return;
  width_ = width;
  height_ = height;
  dpi_ = dpi;
  if (!current_) return;
  if (shownTheme_) {
    // Re-running the last request raises the serial, so a decode still under way at the old size
    // is dropped.
    ShowTheme(shownPath_, shownStylePath_, shownThemePack_);
  } else {
    Show(shownPath_, shownThemePack_);
  }
}

void PreviewImage::Replace(HBITMAP next) {
  HBITMAP previous = current_;
  if (!previous && !next) return;  // the button has nothing already
  current_ = next;
  // The button receives the successor before the previous bitmap is deleted, so it never holds a
  // deleted handle.
  if (handOver_) handOver_(next);
  if (previous) DeleteObject(previous);
}

}  // namespace vistrel
