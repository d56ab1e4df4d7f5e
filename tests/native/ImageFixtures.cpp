#include "ImageFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>
#include <openjpeg.h>
#include <spng.h>

namespace vistrel::fixtures {

RgbImage MakeImage(int width, int height, Rgb fill) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixel(image, x, y, fill);
  return image;
}

void SetPixel(RgbImage& image, int x, int y, Rgb colour) {
  std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
  p[0] = colour.red;
  p[1] = colour.green;
  p[2] = colour.blue;
}

namespace {

std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Value noise: random values on a grid of the given cell size, smoothly interpolated.
double ValueNoise(int x, int y, int cell, unsigned seed) {
  const int gx = x / cell, gy = y / cell;
  const double fx = static_cast<double>(x % cell) / cell, fy = static_cast<double>(y % cell) / cell;
  auto at = [&](int i, int j) {
    return (Hash(static_cast<std::uint32_t>(i) * 73856093U ^ static_cast<std::uint32_t>(j) * 19349663U ^ seed) & 0xFFFF) / 65535.0;
  };
  auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  const double sx = smooth(fx), sy = smooth(fy);
  const double top = at(gx, gy) * (1 - sx) + at(gx + 1, gy) * sx;
  const double bottom = at(gx, gy + 1) * (1 - sx) + at(gx + 1, gy + 1) * sx;
  return top * (1 - sy) + bottom * sy;
}

std::uint8_t ToByte(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

RgbImage MakePhotoLike(int width, int height, unsigned seed) {
  RgbImage image = MakeImage(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double channels[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned s = seed * 3 + c;
        double v = 0.5 * ValueNoise(x, y, 256, s) + 0.3 * ValueNoise(x, y, 48, s + 11) +
                   0.15 * ValueNoise(x, y, 9, s + 23);
        v += ((Hash(static_cast<std::uint32_t>(y * width + x) * 3 + c + seed * 7919) & 255) - 127.5) / 255.0 * 0.12;
        channels[c] = v * 255;
      }
      SetPixel(image, x, y, {ToByte(channels[0]), ToByte(channels[1]), ToByte(channels[2])});
    }
  }
  return image;
}

RgbImage MakeSharpPattern(int width, int height) {
  RgbImage image = MakeImage(width, height, {255, 255, 255});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb colour{255, 255, 255};
      if (x < width / 3) {
        if ((x + y) % 2 == 0) colour = {0, 0, 0};  // one-pixel checkerboard
      } else if (x < 2 * width / 3) {
        if (x % 5 == 0) colour = {200, 0, 0};        // thin red lines
        if (y % 7 == 0) colour = {0, 0, 160};        // thin blue lines
      } else {
        // Hard-edged squares that do not line up with 8 x 8 blocks.
        const bool on = ((x - 2 * width / 3 + 3) / 13 + (y + 5) / 11) % 2 == 0;
        colour = on ? Rgb{20, 180, 40} : Rgb{250, 220, 0};
      }
      SetPixel(image, x, y, colour);
    }
  }
  return image;
}

Difference Compare(const RgbImage& a, const RgbImage& b) {
  Difference difference;
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return {1e9, 255};
  long long sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const int d = std::abs(a.pixels[i] - b.pixels[i]);
    sum += d;
    difference.largest = std::max(difference.largest, d);
  }
  difference.mean = static_cast<double>(sum) / a.pixels.size();
  return difference;
}

namespace {

struct JpegWriter {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;

  JpegWriter() {
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
  }
  ~JpegWriter() {
    jpeg_destroy_compress(&info);
    std::free(buffer);
  }
  ByteVector Bytes() const { return ByteVector(buffer, buffer + size); }
};

}  // namespace

ByteVector EncodeJpeg(const RgbImage& image, const JpegOptions& options) {
  JpegWriter writer;
  jpeg_compress_struct& info = writer.info;
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  if (options.grey) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
  jpeg_set_quality(&info, options.quality, TRUE);
  if (!options.subsampleChroma && !options.grey) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
  if (options.progressive) jpeg_simple_progression(&info);
  // Component, first and last coefficient, bit positions.
  static const jpeg_scan_info separateDc[] = {
      {1, {0}, 0, 0, 0, 1}, {1, {1}, 0, 0, 0, 0}, {1, {2}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0},
      {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}, {1, {0}, 0, 0, 1, 0},
  };
  if (options.separateDcScans && !options.grey) {
    info.scan_info = separateDc;
    info.num_scans = static_cast<int>(std::size(separateDc));
  }
  info.restart_interval = static_cast<unsigned>(options.restartInterval);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&image.pixels[static_cast<std::size_t>(info.next_scanline) * image.width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return writer.Bytes();
}

ByteVector EncodeCmykJpeg(int width, int height, const std::uint8_t ink[4], CmykStorage storage) {
  JpegWriter writer;
  jpeg_compress_struct& info = writer.info;
  info.image_width = width;
  info.image_height = height;
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, storage == CmykStorage::AdobeInvertedYcck ? JCS_YCCK : JCS_CMYK);
  const bool inverted = storage != CmykStorage::PlainNoAdobeMarker;
  info.write_Adobe_marker = inverted ? TRUE : FALSE;
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 4);
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < 4; ++c) row[x * 4 + c] = inverted ? 255 - ink[c] : ink[c];
  JSAMPROW pointer = row.data();
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, &pointer, 1);
  jpeg_finish_compress(&info);
  return writer.Bytes();
}

namespace {

struct GrowingStream {
  ByteVector bytes;
  std::size_t at = 0;
};

OPJ_SIZE_T WriteToVector(void* buffer, OPJ_SIZE_T size, void* data) {
  auto* stream = static_cast<GrowingStream*>(data);
  if (stream->bytes.size() < stream->at + size) stream->bytes.resize(stream->at + size);
  std::memcpy(stream->bytes.data() + stream->at, buffer, size);
  stream->at += size;
  return size;
}
OPJ_OFF_T SkipInVector(OPJ_OFF_T count, void* data) {
  auto* stream = static_cast<GrowingStream*>(data);
  stream->at += static_cast<std::size_t>(count);
  if (stream->bytes.size() < stream->at) stream->bytes.resize(stream->at);
  return count;
}
OPJ_BOOL SeekInVector(OPJ_OFF_T position, void* data) {
  auto* stream = static_cast<GrowingStream*>(data);
  stream->at = static_cast<std::size_t>(position);
  if (stream->bytes.size() < stream->at) stream->bytes.resize(stream->at);
  return OPJ_TRUE;
}

}  // namespace

ByteVector EncodeJpeg2000(const RgbImage& image, const Jpeg2000Options& options) {
  opj_image_cmptparm_t parameters[3] = {};
  for (auto& p : parameters) {
    p.dx = p.dy = 1;
    p.w = image.width;
    p.h = image.height;
    p.prec = 8;
  }
  opj_image_t* picture = opj_image_create(3, parameters, OPJ_CLRSPC_SRGB);
  picture->x1 = image.width;
  picture->y1 = image.height;
  for (int c = 0; c < 3; ++c)
    for (std::size_t i = 0; i < static_cast<std::size_t>(image.width) * image.height; ++i)
      picture->comps[c].data[i] = image.pixels[i * 3 + c];

  opj_cparameters_t settings;
  opj_set_default_encoder_parameters(&settings);
  settings.numresolution = options.resolutions;
  settings.tcp_numlayers = 1;
  settings.tcp_rates[0] = options.lossless ? 0 : options.rate;
  settings.cp_disto_alloc = 1;
  settings.irreversible = options.lossless ? 0 : 1;
  settings.tcp_mct = 1;
  if (options.tileSize > 0) {
    settings.tile_size_on = OPJ_TRUE;
    settings.cp_tdx = settings.cp_tdy = options.tileSize;
  }
  opj_codec_t* codec = opj_create_compress(options.codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  GrowingStream out;
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  opj_stream_set_write_function(stream, WriteToVector);
  opj_stream_set_skip_function(stream, SkipInVector);
  opj_stream_set_seek_function(stream, SeekInVector);
  opj_stream_set_user_data(stream, &out, nullptr);
  const bool ok = opj_setup_encoder(codec, &settings, picture) && opj_start_compress(codec, picture, stream) &&
                  opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(picture);
  if (!ok) throw std::runtime_error("JPEG 2000 fixture could not be encoded");
  return out.bytes;
}

ByteVector EncodePng(int width, int height, const std::vector<std::uint16_t>& samples, const PngOptions& options) {
  const int channels = options.colourType == 2 ? 3 : options.colourType == 4 ? 2 : options.colourType == 6 ? 4 : 1;
  const int depth = options.bitDepth;
  // libspng's PNG layout: samples packed from the high bits, 16-bit ones in the host's order.
  const std::size_t stride = (static_cast<std::size_t>(width) * channels * depth + 7) / 8;
  ByteVector rows(stride * height, 0);
  std::size_t next = 0;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = rows.data() + stride * y;
    for (int i = 0; i < width * channels; ++i) {
      const std::uint16_t sample = samples.at(next++);
      if (depth == 16) {
        std::memcpy(row + i * 2, &sample, 2);
      } else if (depth == 8) {
        row[i] = static_cast<std::uint8_t>(sample);
      } else {
        const int bit = i * depth;
        row[bit / 8] |= static_cast<std::uint8_t>(sample << (8 - depth - bit % 8));
      }
    }
  }
  spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(width);
  header.height = static_cast<std::uint32_t>(height);
  header.bit_depth = static_cast<std::uint8_t>(depth);
  header.color_type = static_cast<std::uint8_t>(options.colourType);
  header.interlace_method = options.interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
  spng_set_ihdr(context, &header);
  if (!options.palette.empty()) {
    spng_plte palette{};
    palette.n_entries = static_cast<std::uint32_t>(options.palette.size());
    for (std::size_t i = 0; i < options.palette.size(); ++i)
      palette.entries[i] = {options.palette[i].red, options.palette[i].green, options.palette[i].blue, 255};
    spng_set_plte(context, &palette);
  }
  if (!options.paletteAlpha.empty() || !options.transparentKey.empty()) {
    spng_trns transparency{};
    transparency.n_type3_entries = static_cast<std::uint32_t>(options.paletteAlpha.size());
    std::copy(options.paletteAlpha.begin(), options.paletteAlpha.end(), transparency.type3_alpha);
    if (options.transparentKey.size() == 1) transparency.gray = options.transparentKey[0];
    if (options.transparentKey.size() == 3) {
      transparency.red = options.transparentKey[0];
      transparency.green = options.transparentKey[1];
      transparency.blue = options.transparentKey[2];
    }
    spng_set_trns(context, &transparency);
  }
  int error = spng_encode_image(context, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  std::size_t length = 0;
  void* png = error ? nullptr : spng_get_png_buffer(context, &length, &error);
  spng_ctx_free(context);
  if (!png) throw std::runtime_error("PNG encoding failed");
  ByteVector file(static_cast<std::uint8_t*>(png), static_cast<std::uint8_t*>(png) + length);
  std::free(png);
  return file;
}

}  // namespace vistrel::fixtures
