// Runs the preview pipeline of the settings program on one image file and writes the
// 135 x 100 result as a picture (.bmp, or binary PPM for any other name), for looking,
// debugging and benchmarking.
//
//   vistrel_preview [--full] <image file> <output file>
//
// --full decodes JPEG and JPEG 2000 at full size before averaging (the straightforward way).
// Exit code 0: the wallpaper was shown; 2: the settings program would show the fallback (the
// gradient is written instead, without its caption, which only Windows draws); 1: usage or
// file errors.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/fullsize/FullSizeDecode.h"
#include "image/GradientImage.h"
#include "image/ImageFormat.h"
#include "image/PreviewPixels.h"
#include "image/ThemePack.h"
#include "image/PreviewSize.h"

namespace {

using vistrel::RgbImage;

// The whole file in memory, as the settings program has it before decoding. Mapped rather
// than read: the decoders see the same bytes, and a small virtual machine then pays for
// one mapping instead of thousands of page faults while copying (this tool is what the
// benchmark times as a whole process).
class WholeFile {
 public:
  explicit WholeFile(const char* path) {
    const int descriptor = open(path, O_RDONLY);
    if (descriptor < 0) return;
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && status.st_size > 0) {
      size_ = static_cast<std::size_t>(status.st_size);
      void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
      if (mapped != MAP_FAILED) data_ = static_cast<const std::uint8_t*>(mapped);
    }
    ok_ = data_ != nullptr || (status.st_size == 0 && S_ISREG(status.st_mode));
    close(descriptor);
  }
  ~WholeFile() {
    if (data_) munmap(const_cast<std::uint8_t*>(data_), size_);
  }
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  bool Ok() const { return ok_; }
  vistrel::Bytes Bytes() const { return data_ ? vistrel::Bytes(data_, size_) : vistrel::Bytes(); }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool ok_ = false;
};

// A theme pack is read as the settings program reads one: through reads of what is needed,
// never mapped or read whole (settings/FileByteSource_win.h).
class PackFile final : public vistrel::ByteSource {
 public:
  explicit PackFile(const char* path) : descriptor_(open(path, O_RDONLY)) {
    struct stat status {};
    if (descriptor_ >= 0 && fstat(descriptor_, &status) == 0) size_ = static_cast<std::uint64_t>(status.st_size);
  }
  ~PackFile() override {
    if (descriptor_ >= 0) close(descriptor_);
  }
  PackFile(const PackFile&) = delete;
  PackFile& operator=(const PackFile&) = delete;

  bool IsPack() {
    std::uint8_t start[8] = {};
    const std::optional<std::size_t> read = ReadAt(0, start);
    return read && vistrel::RecogniseImageFormat({start, *read}) == vistrel::ImageFormat::Cabinet;
  }
  std::uint64_t Size() const override { return size_; }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const ssize_t count = pread(descriptor_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
      if (count < 0) return std::nullopt;
      if (count == 0) break;
      done += static_cast<std::size_t>(count);
    }
    return done;
  }

 private:
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
};

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

std::string EncodeBmp(const RgbImage& image) {
  const std::uint32_t stride = (image.width * 3 + 3) / 4 * 4;
  const std::uint32_t dataSize = stride * image.height;
  std::string out = "BM";
  PutLittleEndian(out, 54 + dataSize, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 54, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, image.width, 4);
  PutLittleEndian(out, image.height, 4);  // bottom-up
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  for (int i = 0; i < 6; ++i) PutLittleEndian(out, 0, 4);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const vistrel::Rgb c = image.At(x, y);
      out.push_back(static_cast<char>(c.blue));
      out.push_back(static_cast<char>(c.green));
      out.push_back(static_cast<char>(c.red));
    }
    out.append(stride - image.width * 3, '\0');
  }
  return out;
}

std::string EncodePpm(const RgbImage& image) {
  std::string out = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  out.append(image.pixels.begin(), image.pixels.end());
  return out;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool fullSize = false;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--full") == 0) {
    fullSize = true;
    first = 2;
  }
  if (argc - first != 2) {
    std::fprintf(stderr, "usage: %s [--full] <image file> <output.bmp|output.ppm>\n", argv[0]);
    return 1;
  }
  std::optional<RgbImage> image;
  bool icon = false;
  if (PackFile pack(argv[first]); pack.IsPack()) {
    image = vistrel::ReadPackPreview(pack, vistrel::kPreviewWidth, vistrel::kPreviewHeight, {},
                                    fullSize ? vistrel::ResampleImageFileFullSize : nullptr)
                .picture;
  } else {
    const WholeFile file(argv[first]);
    if (!file.Ok()) {
      std::fprintf(stderr, "cannot read %s\n", argv[first]);
      return 1;
    }
    const vistrel::Bytes bytes = file.Bytes();
    image = fullSize ? vistrel::MakeFullSizePixels(bytes) : vistrel::MakePreviewPixels(bytes);
    icon = vistrel::RecogniseImageFormat(bytes) == vistrel::ImageFormat::Icon;
  }
  int status = 0;
  if (!image) {
    std::fprintf(stderr, "%s: %s\n", argv[first],
                 icon ? "an icon (only Windows decodes those)" : "not shown (fallback)");
    image = vistrel::MakeGradientPixels(vistrel::kPreviewWidth, vistrel::kPreviewHeight,
                                        {0, 0, 255}, {255, 0, 0});
    status = 2;
  }
  const std::string output = argv[first + 1];
  const std::string encoded = EndsWith(output, ".bmp") || EndsWith(output, ".BMP")
                                  ? EncodeBmp(*image)
                                  : EncodePpm(*image);
  std::ofstream out(output, std::ios::binary);
  out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", output.c_str());
    return 1;
  }
  return status;
}
