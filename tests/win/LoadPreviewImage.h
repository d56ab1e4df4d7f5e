#pragma once
// A wallpaper's preview bitmap decoded and made on the calling thread, in one call: what the
// button is given, for tests that look at the pixels.
#include <windows.h>

#include <string>

#include "image/PreviewSize.h"
#include "settings/PreviewImage_win.h"

namespace vistrel {

inline HBITMAP LoadPreviewImage(const std::string& wallpaperPath, int width = kPreviewWidth,
                                int height = kPreviewHeight) {
  return MakePreviewBitmap(DecodePreviewFile(wallpaperPath, width, height));
}

}  // namespace vistrel
