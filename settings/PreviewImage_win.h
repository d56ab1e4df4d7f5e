#pragma once
// The picture on the preview button, on Windows: the wallpaper averaged to 135 x 100 by the
// portable pipeline (image/PreviewPixels.h) and turned into a 32-bit DIB section, an icon
// drawn by the platform at its own size, or the fallback gradient with its caption.
#include <windows.h>

#include <functional>
#include <string>

#include "image/PreviewSize.h"

namespace vistrel {

// A new top-down DIB section of width x height at depth 24 or 32 bits per pixel, each row one
// colour of the vertical gradient from start to end (COLORREFs; see image/GradientImage.h),
// 32-bit pixels fully opaque. nullptr when it cannot be created (or for another depth).
HBITMAP MakeGradientImage(int width, int height, int depth, COLORREF start, COLORREF end);

// The preview of the wallpaper file at path, recognised by content: width x height pixels
// (135 x 100 at the standard display scale), or an icon at its own size. nullptr for the empty
// path, a file that cannot be opened or read in full (or is larger than any picture the
// decoders accept), and a picture that cannot be decoded.
HBITMAP LoadPreviewImage(const std::string& wallpaperPath, int width = kPreviewWidth, int height = kPreviewHeight);

// The fallback picture: the blue-to-red gradient with "ThemePack" (for a theme pack) or
// "Ohne Bild" in white SYSTEM_FONT at (30, 45); at 96 DPI 135 x 100 pixels, at another `dpi`
// width x height with the caption's place and font at that scale. nullptr when it cannot be
// created.
HBITMAP MakeFallbackImage(bool themePack, int width = kPreviewWidth, int height = kPreviewHeight, int dpi = 96);

// Owns the one preview image of the program and hands each new one to the preview button.
// The button is always given the successor (or nullptr, for an empty face, when not even the
// fallback could be made) before the previous image is released, so it never draws a
// released one.
class PreviewImage {
 public:
  using HandOver = std::function<void(HBITMAP)>;
  explicit PreviewImage(HandOver handOver) : handOver_(std::move(handOver)) {}
  ~PreviewImage() { Release(); }
  PreviewImage(const PreviewImage&) = delete;
  PreviewImage& operator=(const PreviewImage&) = delete;

  // The preview for a wallpaper path already read out of the theme file (empty for a theme
  // pack, no selection, or a theme without wallpaper).
  void Show(const std::string& wallpaperPath, bool themePack);
  // The button's size in pixels of the screen and its display scale. A change makes the
  // picture shown anew at the new size, so that it stays sharp.
  void Resize(int width, int height, int dpi);
  // Takes the image off the button and releases it (at the end of the program).
  void Release() { Replace(nullptr); }
  HBITMAP Current() const { return current_; }

 private:
  void Replace(HBITMAP next);

  HandOver handOver_;
  HBITMAP current_ = nullptr;
  int width_ = kPreviewWidth;
  int height_ = kPreviewHeight;
  int dpi_ = 96;
  // What is shown now, for a new picture at another size.
  std::string shownPath_;
  bool shownThemePack_ = false;
};

}  // namespace vistrel
