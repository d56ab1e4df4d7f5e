#include "image/ImageFormat.h"

#include <algorithm>
#include <cstring>

#include "image/PreviewSize.h"

namespace vistrel {
namespace {

bool StartsWith(Bytes file, std::initializer_list<std::uint8_t> prefix) {
  return file.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), file.begin());
}

unsigned Word(Bytes file, std::size_t at) { return file[at] | file[at + 1] << 8; }

std::uint32_t Dword(Bytes file, std::size_t at) {
  return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::uint32_t>(file[at + 3]) << 24;
}

}  // namespace

ImageFormat RecogniseImageFormat(Bytes file) {
  if (file.size() >= 4 && Word(file, 0) == 0 && Word(file, 2) == 1) return ImageFormat::Icon;
  if (file.size() >= 10 && file[0] == 'B' && file[1] == 'M' && Word(file, 6) == 0 && Word(file, 8) == 0)
    return ImageFormat::Bmp;
  if (StartsWith(file, {0xFF, 0xD8})) return ImageFormat::Jpeg;
  if (StartsWith(file, {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A}) ||
      StartsWith(file, {0x0D, 0x0A, 0x87, 0x0A}))
    return ImageFormat::Jpeg2000File;
  if (StartsWith(file, {0xFF, 0x4F, 0xFF, 0x51})) return ImageFormat::Jpeg2000Codestream;
  if (StartsWith(file, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat::Png;
  if (StartsWith(file, {'M', 'S', 'C', 'F', 0, 0, 0, 0})) return ImageFormat::Cabinet;
  return ImageFormat::Unknown;
}

std::optional<IconImage> ChooseIconImage(Bytes file) {
  if (RecogniseImageFormat(file) != ImageFormat::Icon || file.size() < 6) return std::nullopt;
  const unsigned count = Word(file, 4);
  std::optional<IconImage> best;
  int bestDepth = 0;
  auto area = [](const IconImage& image) { return image.width * image.height; };
  auto fits = [](const IconImage& image) {
    return image.width <= kPreviewWidth && image.height <= kPreviewHeight;
  };
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t entry = 6 + std::size_t{16} * i;
    if (entry + 16 > file.size()) break;
    IconImage image;
    image.width = file[entry] ? file[entry] : 256;  // 0 stands for 256
    image.height = file[entry + 1] ? file[entry + 1] : 256;
    const int depth = static_cast<int>(Word(file, entry + 6));
    image.size = Dword(file, entry + 8);
    image.offset = Dword(file, entry + 12);
    if (image.size == 0 || image.offset > file.size() || image.size > file.size() - image.offset)
      continue;
    bool better;
    if (!best) {
      better = true;
    } else if (fits(image) != fits(*best)) {
      better = fits(image);
    } else if (area(image) != area(*best)) {
      better = fits(image) ? area(image) > area(*best) : area(image) < area(*best);
    } else {
      better = depth > bestDepth;
    }
    if (better) {
      best = image;
      bestDepth = depth;
    }
  }
  return best;
}

}  // namespace vistrel
