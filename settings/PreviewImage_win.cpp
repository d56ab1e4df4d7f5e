#include "settings/PreviewImage_win.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "common/AnsiWide_win.h"
#include "image/GradientImage.h"
#include "image/ImageFormat.h"
#include "image/PreviewPixels.h"
#include "image/PreviewSize.h"
#include "settings/DisplayScale.h"
#include "settings/DisplayScale_win.h"
#include "settings/PreviewTexts.h"

namespace vistrel {
namespace {

// A top-down DIB section and its pixels.
HBITMAP CreateTopDownDib(int width, int height, int depth, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(depth);
  info.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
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
  for (int i = 0; i < image.width * image.height; ++i, in += 3, out += 4) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = 255;
  }
  return bitmap;
}

// The whole file, or nothing when it cannot be opened, is larger than any picture the
// decoders would accept, or cannot be read in full.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  HANDLE file = CreateFileW(WideFromAnsi(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
      static_cast<std::uint64_t>(size.QuadPart) <= kMaxWallpaperFileBytes) {
    try {
      bytes.emplace(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      CloseHandle(file);
      return std::nullopt;
    }
    std::size_t done = 0;
    while (done < bytes->size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes->size() - done, 1u << 24));
      DWORD read = 0;
      if (!ReadFile(file, bytes->data() + done, chunk, &read, nullptr) || read == 0) break;
      done += read;
    }
    if (done != bytes->size()) bytes.reset();
  }
  CloseHandle(file);
  return bytes;
}

// An icon at its own size, on the button face's colour (the button does not blend).
HBITMAP FromIcon(const std::vector<std::uint8_t>& file) {
  const std::optional<IconImage> choice = ChooseIconImage(file);
  if (!choice) return nullptr;
  // The icon functions want the image on its own, aligned.
  std::vector<std::uint8_t> image(file.begin() + static_cast<std::ptrdiff_t>(choice->offset),
                                  file.begin() + static_cast<std::ptrdiff_t>(choice->offset + choice->size));
  HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                        choice->width, choice->height, LR_DEFAULTCOLOR);
  if (!icon) return nullptr;
  void* bits = nullptr;
  HBITMAP bitmap = CreateTopDownDib(choice->width, choice->height, 32, &bits);
  HDC dc = bitmap ? CreateCompatibleDC(nullptr) : nullptr;
  if (dc) {
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, choice->width, choice->height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    DrawIconEx(dc, 0, 0, icon, choice->width, choice->height, 0, nullptr, DI_NORMAL);
    SelectObject(dc, old);
    DeleteDC(dc);
    MakeOpaque(bits, choice->width, choice->height);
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
  HGDIOBJ oldFont = SelectObject(dc, scaled ? scaled : GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  const std::wstring wide = WideFromAnsi(text);
  TextOutW(dc, ScaleToDpi(kCaptionX, dpi), ScaleToDpi(kCaptionY, dpi), wide.c_str(), static_cast<int>(wide.size()));
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  if (scaled) DeleteObject(scaled);
  MakeOpaque(bits, width, height);
}

}  // namespace

HBITMAP MakeGradientImage(int width, int height, int depth, COLORREF start, COLORREF end) {
  if (width < 1 || height < 1 || (depth != 24 && depth != 32)) return nullptr;
  void* bits = nullptr;
  HBITMAP bitmap = CreateTopDownDib(width, height, depth, &bits);
  if (!bitmap) return nullptr;
  const int bytes = depth / 8;
  const std::size_t stride = (static_cast<std::size_t>(width) * bytes + 3) / 4 * 4;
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

HBITMAP LoadPreviewImage(const std::string& wallpaperPath, int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  const std::optional<std::vector<std::uint8_t>> file = ReadWholeFile(wallpaperPath);
  if (!file) return nullptr;
  if (RecogniseImageFormat(*file) == ImageFormat::Icon) return FromIcon(*file);
  const std::optional<RgbImage> pixels = width == kPreviewWidth && height == kPreviewHeight
                                             ? MakePreviewPixels(*file)
                                             : ResampleImageFile(*file, width, height);
  return pixels ? FromRgb(*pixels) : nullptr;
}

HBITMAP MakeFallbackImage(bool themePack, int width, int height, int dpi) {
  HBITMAP bitmap = MakeGradientImage(width, height, 32, RGB(0, 0, 255), RGB(255, 0, 0));
  if (!bitmap) return nullptr;
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof section, &section) == sizeof section)
    DrawCaption(bitmap, section.dsBm.bmBits, width, height, dpi,
                themePack ? texts::kPreviewThemePack : texts::kPreviewNoPicture);
  return bitmap;
}

void PreviewImage::Show(const std::string& wallpaperPath, bool themePack) {
  shownPath_ = wallpaperPath;
  shownThemePack_ = themePack;
  HBITMAP next = LoadPreviewImage(wallpaperPath, width_, height_);
  if (!next) next = MakeFallbackImage(themePack, width_, height_, dpi_);
  Replace(next);
}

void PreviewImage::Resize(int width, int height, int dpi) {
  if (width == width_ && height == height_ && dpi == dpi_) return;
  width_ = width;
  height_ = height;
  dpi_ = dpi;
  if (current_) Show(shownPath_, shownThemePack_);
}

void PreviewImage::Replace(HBITMAP next) {
  HBITMAP previous = current_;
  if (!previous && !next) return;  // the button has nothing already
  current_ = next;
  if (handOver_) handOver_(next);
  if (previous) DeleteObject(previous);
}

}  // namespace vistrel
