#pragma once
// The picture on the preview button, on Windows: the wallpaper averaged to 135 x 100 by the
// portable pipeline (image/PreviewPixels.h) and turned into a 32-bit DIB section, an icon
// drawn by the platform at its own size, or the fallback gradient with its caption.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/ByteSource.h"
#include "image/PreviewSize.h"
#include "image/RgbImage.h"
#include "image/StopRequest.h"

namespace vistrel {

// A new top-down DIB section of width x height at depth 24 or 32 bits per pixel, each row one
// colour of the vertical gradient from start to end (COLORREFs; see image/GradientImage.h),
// 32-bit pixels fully opaque. nullptr when it cannot be created (or for another depth).
HBITMAP MakeGradientImage(int width, int height, int depth, COLORREF start, COLORREF end);

// What a wallpaper file gives for the preview, before it becomes a bitmap: its picture averaged
// to the requested size, or one image of an icon file for the platform to draw at its own size,
// or neither (the fallback is shown).
struct PreviewPicture {
  std::optional<RgbImage> pixels;
  std::vector<std::uint8_t> icon;  // the icon image's bytes (a DIB or a PNG), aligned
  int iconWidth = 0;
  int iconHeight = 0;
  // The theme file read along with the picture: for a theme pack the one inside it, taken out
  // in the same pass; for a ".theme" file the one whose style name was asked for.
  std::optional<std::string> themeFile;
};

// The one way from a wallpaper path to its preview, recognised by content; safe on any thread
// (no GDI). The file is read, never mapped (settings/FileByteSource_win.h), and only as far as
// its decoder needs. Neither picture for the empty path, a file that cannot be opened (or is
// larger than any picture the decoders accept), a read that fails, a picture that cannot be
// decoded, and a decode that `stop` ended. A theme pack also gives its theme file.
PreviewPicture DecodePreviewFile(const std::string& wallpaperPath, int width, int height,
                                 const StopRequest& stop = {});

// The same from a file already open.
PreviewPicture DecodePreviewSource(ByteSource& file, int width, int height, const StopRequest& stop = {});

// A ".theme" file's preview, read off the window's thread: the file is read once (as pictures
// are read, so others keep every right to it) for its wallpaper, which is then decoded as
// DecodePreviewFile does; `stylePath`, the theme file whose style is wanted, is read too, which
// is the same read where both name the same file. The empty `stylePath` reads no style.
PreviewPicture DecodeThemePreview(const std::string& themePath, const std::string& stylePath, int width, int height,
                                  const StopRequest& stop = {});

// The bitmap of a decoded preview, on the thread that owns the window: a 32-bit DIB section,
// or the icon drawn on the button face's colour. nullptr when there is no picture.
HBITMAP MakePreviewBitmap(const PreviewPicture& picture);

// The fallback picture: the blue-to-red gradient with "ThemePack" (for a theme pack) or
// "Ohne Bild" in white SYSTEM_FONT at (30, 45); at 96 DPI 135 x 100 pixels, at another `dpi`
// width x height with the caption's place and font at that scale. nullptr when it cannot be
// created.
HBITMAP MakeFallbackImage(bool themePack, int width = kPreviewWidth, int height = kPreviewHeight, int dpi = 96);

class PreviewWorker;

// Owns the one preview image of the program and hands each new one to the preview button.
// The button is always given the successor (or nullptr, for an empty face, when not even the
// fallback could be made) before the previous image is released, so it never draws a
// released one.
//
// Wallpapers are decoded on the calling thread until DecodeOffThread is called; from then on
// on a worker thread, and the button keeps its picture until the new one is ready.
class PreviewImage {
 public:
  using HandOver = std::function<void(HBITMAP)>;
  // With the picture of a theme pack or of a ".theme" file whose style was asked for: the theme
  // file read along with it, or nothing when there was none or it could not be read.
  using ThemeRead = std::function<void(const std::optional<std::string>&)>;
  explicit PreviewImage(HandOver handOver, ThemeRead themeRead = {});
  ~PreviewImage();
  PreviewImage(const PreviewImage&) = delete;
  PreviewImage& operator=(const PreviewImage&) = delete;

  // From now on wallpapers are decoded on a worker thread, which posts `message` with the
  // request's serial number as wParam to `window` when a picture is ready; the window hands
  // that serial number to OnDecoded. False (and decoding stays here) when no thread can start.
  bool DecodeOffThread(HWND window, UINT message);
  bool DecodesOffThread() const { return worker_ != nullptr; }
  // The preview for a wallpaper path already read out of the theme file (empty for no
  // selection, a theme without wallpaper, or a file that is no theme), or with `themePack` the
  // path of a theme pack, which is read for its picture and its theme file (ThemeRead).
  // An empty path shows the fallback at once.
  void Show(const std::string& wallpaperPath, bool themePack);
  // The preview of a ".theme" file (DecodeThemePreview); with a `stylePath`, its theme file
  // comes with the picture (ThemeRead). On the worker once there is one, so that the window's
  // thread never waits for a theme file on a share.
  // `themePack` as for Show: the fallback's caption.
  void ShowTheme(const std::string& themePath, const std::string& stylePath, bool themePack);
  // A picture of the worker is ready. Shown only when it belongs to the newest Show; an older
  // one is dropped.
  void OnDecoded(unsigned serial);
  // The button's size in pixels of the screen and its display scale. A change makes the
  // picture shown anew at the new size, so that it stays sharp.
  void Resize(int width, int height, int dpi);
  // Takes the image off the button and releases it (at the end of the program).
  void Release();
  HBITMAP Current() const { return current_; }

 private:
  void Replace(HBITMAP next);
  void ShowPicture(const PreviewPicture& picture);

  HandOver handOver_;
  ThemeRead themeRead_;
  HBITMAP current_ = nullptr;
  int width_ = kPreviewWidth;
  int height_ = kPreviewHeight;
  int dpi_ = 96;
  // What is shown now, for a new picture at another size.
  std::string shownPath_;
  bool shownThemePack_ = false;
  bool shownTheme_ = false;      // shownPath_ is a ".theme" file
  std::string shownStylePath_;   // whose theme file goes to ThemeRead
  std::unique_ptr<PreviewWorker> worker_;
  unsigned serial_ = 0;  // of the newest Show
};

}  // namespace vistrel
