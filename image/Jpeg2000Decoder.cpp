#include "image/Jpeg2000Decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <openjpeg.h>

#include "image/AreaResampler.h"
#include "image/PreviewSize.h"

namespace vistrel {
namespace {

std::uint32_t BigEndian32(Bytes file, std::size_t at) {
  return static_cast<std::uint32_t>(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 |
         file[at + 3];
}
std::uint32_t BigEndian16(Bytes file, std::size_t at) { return file[at] << 8 | file[at + 1]; }

// Where the codestream of a JP2 file starts: the contents of its first "jp2c" box.
std::optional<std::size_t> FindCodestream(Bytes file) {
  std::size_t at = 0;
  while (at + 8 <= file.size()) {
    std::uint64_t length = BigEndian32(file, at);
    const std::uint32_t type = BigEndian32(file, at + 4);
    std::size_t header = 8;
    if (length == 1) {  // a 64-bit length follows the type
      if (at + 16 > file.size()) return std::nullopt;
      length = static_cast<std::uint64_t>(BigEndian32(file, at + 8)) << 32 | BigEndian32(file, at + 12);
      header = 16;
    } else if (length == 0) {  // the box runs to the end of the file
      length = file.size() - at;
    }
    if (type == 0x6A703263) return at + header;  // "jp2c"
    if (length < header || length > file.size() - at) return std::nullopt;
    at += length;
  }
  return std::nullopt;
}

// Reading from the file in memory: OpenJPEG asks through these callbacks.
struct MemoryStream {
  Bytes file;
  const StopRequest& stop;
  std::size_t at = 0;
};

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T size, void* data) {
  auto* stream = static_cast<MemoryStream*>(data);
  // A stream that ends here makes OpenJPEG give up at its next read (each tile starts with one).
  bool stop = true;
  try {
    stop = IsStopRequested(stream->stop);
  } catch (...) {
  }
  if (stop) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t left = stream->file.size() - stream->at;
  if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t count = std::min<std::size_t>(size, left);
  std::memcpy(buffer, stream->file.data() + stream->at, count);
  stream->at += count;
  return count;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* data) {
  auto* stream = static_cast<MemoryStream*>(data);
  const auto size = static_cast<OPJ_OFF_T>(stream->file.size());
  const OPJ_OFF_T target = std::clamp<OPJ_OFF_T>(static_cast<OPJ_OFF_T>(stream->at) + count, 0, size);
  const OPJ_OFF_T moved = target - static_cast<OPJ_OFF_T>(stream->at);
  stream->at = static_cast<std::size_t>(target);
  return moved;
}

OPJ_BOOL SeekStream(OPJ_OFF_T position, void* data) {
  auto* stream = static_cast<MemoryStream*>(data);
  if (position < 0 || static_cast<std::uint64_t>(position) > stream->file.size()) return OPJ_FALSE;
  stream->at = static_cast<std::size_t>(position);
  return OPJ_TRUE;
}

void IgnoreMessage(const char*, void*) {}

// OpenJPEG treats tiles that never come as empty and still reports success, so a small file
// that claims a large picture would show as black. Its progress messages are the only account
// of how many tiles it decoded (one picture in one tile takes a path without them).
void CountDecodedTiles(const char* message, void* data) {
  if (std::strncmp(message, "Tile ", 5) == 0 && std::strstr(message, " has been decoded"))
    ++*static_cast<std::uint64_t*>(data);
}

struct CodecDeleter {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// The number of resolution levels that every component has (the smallest).
int ResolutionLevels(opj_codec_t* codec, int components) {
  opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
  if (!info) return 1;
  int levels = 33;
  if (info->m_default_tile_info.tccp_info)
    for (int c = 0; c < components; ++c)
      levels = std::min(levels, static_cast<int>(info->m_default_tile_info.tccp_info[c].numresolutions));
  opj_destroy_cstr_info(&info);
  return std::max(levels, 1);
}

// Scales one sample to 8 bits, whatever its precision and sign.
class SampleScale {
 public:
  explicit SampleScale(const opj_image_comp_t& component)
      : precision_(static_cast<int>(std::clamp<OPJ_UINT32>(component.prec, 1, 31))),
        offset_(component.sgnd ? std::int64_t{1} << (precision_ - 1) : 0),
        top_((std::int64_t{1} << precision_) - 1) {}
  int operator()(OPJ_INT32 sample) const {
    const std::int64_t value = std::clamp<std::int64_t>(sample + offset_, 0, top_);
    if (precision_ >= 8) return static_cast<int>(value >> (precision_ - 8));
    return static_cast<int>((value * 255 + top_ / 2) / top_);
  }

 private:
  int precision_;
  std::int64_t offset_;
  std::int64_t top_;
};

std::uint8_t Clamp8(double value) {
  return static_cast<std::uint8_t>(std::clamp(value + 0.5, 0.0, 255.0));
}

// Feeds the decoded (reduced) image to the resampler, converting grey, sYCC and CMYK to RGB.
// Components with coarser sampling than the first are read at the matching position.
bool FeedImage(const opj_image_t& image, int reduction, int width, int height,
               std::optional<RgbImage>& result) {
  const opj_image_comp_t& first = image.comps[0];
  const int sourceWidth = static_cast<int>(first.w);
  const int sourceHeight = static_cast<int>(first.h);
  if (sourceWidth < 1 || sourceHeight < 1 || !first.data) return false;
  const int components = static_cast<int>(image.numcomps);
  for (int c = 0; c < components; ++c)
    if (!image.comps[c].data || image.comps[c].w < 1 || image.comps[c].h < 1) return false;
  const bool colour = components >= 3;
  const bool cmyk = components >= 4 && image.color_space == OPJ_CLRSPC_CMYK;
  // Like OpenJPEG's own tools: three components with subsampled chroma are YCC.
  const bool ycc = colour && !cmyk &&
                   (image.color_space == OPJ_CLRSPC_SYCC ||
                    (image.color_space != OPJ_CLRSPC_SRGB && image.comps[1].dx > first.dx));
  std::vector<SampleScale> scales;
  scales.reserve(components);
  for (int c = 0; c < components; ++c) scales.emplace_back(image.comps[c]);

  // At a reduced resolution, sample k stands at full-resolution pixel k * 2^r (the wavelet
  // keeps the even samples), not at the middle of the 2^r pixels it replaces: its area starts
  // (2^r - 1) / 2 pixels earlier.
  AreaResampler::Shift shift;
  if (reduction > 0)
    shift = {(1u << reduction) - 1, 2u << reduction};
  AreaResampler resampler(sourceWidth, sourceHeight, width, height, shift);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(sourceWidth) * 3);
  std::vector<int> columns[4];
  const int used = colour ? std::min(components, 4) : 1;
  for (int c = 0; c < used; ++c) {
    const opj_image_comp_t& component = image.comps[c];
    columns[c].resize(sourceWidth);
    for (int x = 0; x < sourceWidth; ++x)
      columns[c][x] = static_cast<int>(std::min<std::int64_t>(
          static_cast<std::int64_t>(x) * component.w / sourceWidth, component.w - 1));
  }
  for (int y = 0; y < sourceHeight; ++y) {
    const OPJ_INT32* rows[4] = {};
    for (int c = 0; c < used; ++c) {
      const opj_image_comp_t& component = image.comps[c];
      const std::int64_t row = std::min<std::int64_t>(static_cast<std::int64_t>(y) * component.h / sourceHeight,
                                                      component.h - 1);
      rows[c] = component.data + row * component.w;
    }
    for (int x = 0; x < sourceWidth; ++x) {
      std::uint8_t* out = &rgb[static_cast<std::size_t>(x) * 3];
      int v[4] = {};
      for (int c = 0; c < used; ++c) v[c] = scales[c](rows[c][columns[c][x]]);
      if (!colour) {
        out[0] = out[1] = out[2] = static_cast<std::uint8_t>(v[0]);
      } else if (cmyk) {
        const int white = 255 - v[3];
        for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(((255 - v[c]) * white + 127) / 255);
      } else if (ycc) {
        const double luma = v[0], cb = v[1] - 128.0, cr = v[2] - 128.0;
        out[0] = Clamp8(luma + 1.402 * cr);
        out[1] = Clamp8(luma - 0.344136 * cb - 0.714136 * cr);
        out[2] = Clamp8(luma + 1.772 * cb);
      } else {
        out[0] = static_cast<std::uint8_t>(v[0]);
        out[1] = static_cast<std::uint8_t>(v[1]);
        out[2] = static_cast<std::uint8_t>(v[2]);
      }
    }
    resampler.AddRow(y, rgb.data());
  }
  result = resampler.Finish();
  return true;
}

}  // namespace

std::optional<Jpeg2000Size> ReadJpeg2000Size(Bytes file, bool codestream) {
  std::size_t at = 0;
  if (!codestream) {
    const std::optional<std::size_t> found = FindCodestream(file);
    if (!found) return std::nullopt;
    at = *found;
  }
  // SOC, then SIZ: Lsiz Rsiz Xsiz Ysiz XOsiz YOsiz XTsiz YTsiz XTOsiz YTOsiz Csiz, and
  // three bytes per component.
  if (at > file.size() || file.size() - at < 4 + 40) return std::nullopt;
  if (BigEndian16(file, at) != 0xFF4F || BigEndian16(file, at + 2) != 0xFF51) return std::nullopt;
  const std::size_t siz = at + 6;
  const std::uint32_t xsiz = BigEndian32(file, siz + 2), ysiz = BigEndian32(file, siz + 6);
  const std::uint32_t xosiz = BigEndian32(file, siz + 10), yosiz = BigEndian32(file, siz + 14);
  const std::uint32_t xtsiz = BigEndian32(file, siz + 18), ytsiz = BigEndian32(file, siz + 22);
  const std::uint32_t xtosiz = BigEndian32(file, siz + 26), ytosiz = BigEndian32(file, siz + 30);
  const int components = static_cast<int>(BigEndian16(file, siz + 34));
  if (xsiz <= xosiz || ysiz <= yosiz || xtsiz == 0 || ytsiz == 0 || xtosiz > xosiz ||
      ytosiz > yosiz)
    return std::nullopt;
  Jpeg2000Size size;
  size.width = xsiz - xosiz;
  size.height = ysiz - yosiz;
  size.tiles = (static_cast<std::uint64_t>(xsiz - xtosiz) + xtsiz - 1) / xtsiz *
               ((static_cast<std::uint64_t>(ysiz - ytosiz) + ytsiz - 1) / ytsiz);
  size.components = components;
  return size;
}

int ChooseJpeg2000Reduction(std::uint32_t width, std::uint32_t height, int targetWidth,
                            int targetHeight, int levels) {
  int reduction = 0;
  while (reduction + 1 < levels) {
    const int next = reduction + 1;
    // OpenJPEG's reduced sides are ceil(side / 2^next).
    const std::uint64_t w = (static_cast<std::uint64_t>(width) + (1ULL << next) - 1) >> next;
    const std::uint64_t h = (static_cast<std::uint64_t>(height) + (1ULL << next) - 1) >> next;
    if (w < static_cast<std::uint64_t>(targetWidth) || h < static_cast<std::uint64_t>(targetHeight)) break;
    reduction = next;
  }
  return reduction;
}

std::optional<RgbImage> ResampleJpeg2000Reduced(Bytes file, bool codestream, int width, int height,
                                                Jpeg2000Reduction reduction, const StopRequest& stop) {
  const std::optional<Jpeg2000Size> size = ReadJpeg2000Size(file, codestream);
  if (!size || !IsWithinImageCaps(size->width, size->height) || size->tiles > kMaxJpeg2000Tiles ||
      size->components < 1 || size->components > kMaxJpeg2000Components)
    return std::nullopt;

  MemoryStream memory{file, stop};
  // A small buffer: OpenJPEG reads larger blocks straight into their destination.
  std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(64 * 1024, OPJ_TRUE));
  std::unique_ptr<opj_codec_t, CodecDeleter> codec(
      opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
  if (!stream || !codec) return std::nullopt;
  opj_stream_set_read_function(stream.get(), ReadStream);
  opj_stream_set_skip_function(stream.get(), SkipStream);
  opj_stream_set_seek_function(stream.get(), SeekStream);
  opj_stream_set_user_data(stream.get(), &memory, nullptr);
  opj_stream_set_user_data_length(stream.get(), file.size());
  std::uint64_t decodedTiles = 0;
  opj_set_info_handler(codec.get(), CountDecodedTiles, &decodedTiles);
  opj_set_warning_handler(codec.get(), IgnoreMessage, nullptr);
  opj_set_error_handler(codec.get(), IgnoreMessage, nullptr);

  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return std::nullopt;
  opj_image_t* header = nullptr;
  const bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
  std::unique_ptr<opj_image_t, ImageDeleter> image(header);
  if (!headerRead || !image || image->numcomps < 1 ||
      image->numcomps > static_cast<OPJ_UINT32>(kMaxJpeg2000Components))
    return std::nullopt;
  // A JP2 header may describe a different picture than the codestream; trust neither blindly.
  if (!IsWithinImageCaps(static_cast<std::int64_t>(image->x1) - image->x0,
                         static_cast<std::int64_t>(image->y1) - image->y0))
    return std::nullopt;

  const int dropped =
      reduction(*size, width, height, ResolutionLevels(codec.get(), static_cast<int>(image->numcomps)));
  if (dropped > 0 && !opj_set_decoded_resolution_factor(codec.get(), static_cast<OPJ_UINT32>(dropped)))
    return std::nullopt;
  if (IsStopRequested(stop) || !opj_decode(codec.get(), stream.get(), image.get()) ||
      !opj_end_decompress(codec.get(), stream.get()) ||
      (size->tiles > 1 && decodedTiles < size->tiles))
    return std::nullopt;
  std::optional<RgbImage> result;
  if (IsStopRequested(stop) || !FeedImage(*image, dropped, width, height, result)) return std::nullopt;
  return result;
}

std::optional<RgbImage> ResampleJpeg2000(Bytes file, bool codestream, int width, int height,
                                         const StopRequest& stop) {
  // A reduced level is the wavelet's low-pass image, not an area mean; keeping twice the
  // target (as for JPEG) brings photographs to within half a level of the full decode (about
  // one level with no margin) at a fraction of the full decode's cost.
  constexpr Jpeg2000Reduction twiceTheTarget = [](const Jpeg2000Size& size, int w, int h, int levels) {
    return ChooseJpeg2000Reduction(size.width, size.height, 2 * w, 2 * h, levels);
  };
  return ResampleJpeg2000Reduced(file, codestream, width, height, twiceTheTarget, stop);
}

}  // namespace vistrel
