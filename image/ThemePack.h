#pragma once
// What a theme pack (".themepack", ".deskthemepack") shows: a cabinet archive holding one
// ".theme" file and its pictures, usually under "DesktopBackground\". The theme inside is read
// with the same rules as one on disk (common/ThemeFile.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/ByteSource.h"
#include "image/ImageFormat.h"
#include "image/RgbImage.h"
#include "image/StopRequest.h"

namespace vistrel {

// Larger packs are not opened: their wallpapers would be past the cap of what a cabinet may
// decompress (image/Cabinet.h) long before.
inline constexpr std::uint64_t kLargestThemePack = std::uint64_t{1} << 30;

// The bytes of the pack's theme file: its first entry whose extension is "theme" (any case).
// Nothing when the bytes are no readable cabinet or hold no such entry.
std::optional<std::string> ReadPackThemeFile(ByteSource& pack);
std::optional<std::string> ReadPackThemeFile(Bytes pack);

// The picture the preview shows for a pack: the entry whose path under the pack's root is the
// path the theme's wallpaper names (after "%ThemeDir%", or after the theme's folder where
// Windows installs packs); else the first entry whose file name is that wallpaper's; else the
// first entry anywhere under "DesktopBackground\", in archive order, whose content is a
// picture format the preview knows; else none. Names are compared in Unicode, without regard
// to case (image/ThemePackText.h).
//
// What the preview takes out of a pack, in one pass over it: the pack's theme file (as
// ReadPackThemeFile gives it) and that picture averaged to width x height (as
// ResampleThemePack gives it). `stop` is asked before each; a stopped read gives what it had.
struct PackPreview {
  std::optional<std::string> themeFile;
  std::optional<RgbImage> picture;
};
// The pack is read as needed through `pack`; a read that fails ends what it was for. The
// picture is decoded by `decode`, or by the preview's own decoders (image/PreviewPixels.h)
// when none is given.
using PackPictureDecoder = std::optional<RgbImage> (*)(Bytes picture, int width, int height, const StopRequest& stop);
PackPreview ReadPackPreview(ByteSource& pack, int width, int height, const StopRequest& stop = {},
                            PackPictureDecoder decode = nullptr);
PackPreview ReadPackPreview(Bytes pack, int width, int height, const StopRequest& stop = {});

// That picture averaged to width x height; nothing when there is none or it cannot be decoded.
// `stop` is asked before the picture is taken out of the pack and then by its decoder.
std::optional<RgbImage> ResampleThemePack(Bytes pack, int width, int height, const StopRequest& stop = {});

}  // namespace vistrel
