#include "image/JpegDecoder.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

// jpeglib.h first: jerror.h lists some messages by the library version it defines.
#include <jpeglib.h>
#include <jerror.h>

#include "image/AreaResampler.h"
#include "image/JpegDcDecoder.h"
#include "image/PreviewSize.h"

namespace vistrel {
namespace {

struct JpegFrame {
  int sourceWidth = 0;
  int sourceHeight = 0;
  int width = 0;  // as decoded, after scaling
  int height = 0;
  int components = 0;  // 3 (RGB) or 4 (CMYK)
  bool invertedCmyk = false;
};

// What DecodeJpeg hands its rows to. Neither call may throw: they run between libjpeg calls.
class JpegReceiver {
 public:
  virtual bool Start(const JpegFrame& frame) noexcept = 0;
  virtual void Row(int y, const JSAMPLE* samples) noexcept = 0;

 protected:
  ~JpegReceiver() = default;
};

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

struct ProgressMonitor {
  jpeg_progress_mgr pub;
  long long blocks;  // all components' 8 x 8 blocks: the work of one full scan
  const StopRequest* stop;
};

[[noreturn]] void FailJpeg(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings that mean the entropy-coded data is cut short or broken. libjpeg would carry on
// and fill the rest with grey (even a few bytes claiming 65500 x 65500 pixels would decode
// that way), so each of them ends the decoding.
void OnJpegMessage(j_common_ptr info, int level) {
  if (level != -1) return;
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
      FailJpeg(info);
    default:
      break;
  }
}

void IgnoreJpegOutput(j_common_ptr) {}

// A multi-scan file visits every block once per scan; bound that work.
constexpr long long kMaxJpegBlockVisits = 1LL << 27;

// libjpeg calls this for every row of blocks it reads from a multi-scan file and for every batch
// of rows it hands out: the place to watch the work and to give up on a stale picture.
void WatchScans(j_common_ptr common) {
  auto* info = reinterpret_cast<j_decompress_ptr>(common);
  const long long scans = info->input_scan_number;
  const auto* progress = reinterpret_cast<ProgressMonitor*>(info->progress);
  if (scans > kMaxJpegScans || scans * progress->blocks > kMaxJpegBlockVisits) FailJpeg(common);
  // The question may be any callable; nothing it throws may cross libjpeg.
  bool stop = true;
  try {
    stop = IsStopRequested(*progress->stop);
  } catch (...) {
  }
  if (stop) FailJpeg(common);
}

// A file read a chunk at a time as libjpeg moves on, into one buffer from libjpeg's own pool,
// so that a large wallpaper never has to be in memory whole. A read that fails, or a file that
// ends before its picture does, ends the decoding.
struct StreamedInput {
  jpeg_source_mgr pub;
  ByteSource* file;
  std::uint64_t at;
  JOCTET* buffer;
};

constexpr std::size_t kStreamChunk = 64 * 1024;

void StartStream(j_decompress_ptr) {}
void EndStream(j_decompress_ptr) {}

boolean FillStream(j_decompress_ptr info) {
  auto* input = reinterpret_cast<StreamedInput*>(info->src);
  std::optional<std::size_t> read;
  try {
    read = input->file->ReadAt(input->at, std::span<std::uint8_t>(input->buffer, kStreamChunk));
  } catch (...) {  // nothing may cross libjpeg
  }
  if (!read || *read == 0) FailJpeg(reinterpret_cast<j_common_ptr>(info));
  input->at += *read;
  input->pub.next_input_byte = input->buffer;
  input->pub.bytes_in_buffer = *read;
  return TRUE;
}

void SkipStream(j_decompress_ptr info, long count) {
  auto* input = reinterpret_cast<StreamedInput*>(info->src);
  if (count <= 0) return;
  const auto skip = static_cast<std::size_t>(count);
  if (skip <= input->pub.bytes_in_buffer) {
    input->pub.next_input_byte += skip;
    input->pub.bytes_in_buffer -= skip;
    return;
  }
  input->at += skip - input->pub.bytes_in_buffer;
  input->pub.bytes_in_buffer = 0;
}

void StreamFrom(j_decompress_ptr info, ByteSource& file) {
  auto* input = static_cast<StreamedInput*>(
      (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(StreamedInput)));
  input->buffer = static_cast<JOCTET*>(
      (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, kStreamChunk));
  input->file = &file;
  input->at = 0;
  input->pub.init_source = StartStream;
  input->pub.fill_input_buffer = FillStream;
  input->pub.skip_input_data = SkipStream;
  input->pub.resync_to_restart = jpeg_resync_to_restart;
  input->pub.term_source = EndStream;
  input->pub.bytes_in_buffer = 0;
  input->pub.next_input_byte = nullptr;
  info->src = &input->pub;
}

// The one function that uses setjmp: every libjpeg call runs inside it, and it holds nothing
// that a longjmp could leak or fail to destroy. It reads `file`, or `source` when there is one.
bool DecodeJpeg(Bytes file, ByteSource* source, int targetWidth, int targetHeight, const JpegScaling& scaling,
                const StopRequest& stop, JpegReceiver& receiver) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  ProgressMonitor progress{};
  progress.stop = &stop;
  info.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = FailJpeg;
  errors.pub.emit_message = OnJpegMessage;
  errors.pub.output_message = IgnoreJpegOutput;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = scaling.maxMemory;
  progress.pub.progress_monitor = WatchScans;
  info.progress = &progress.pub;
  if (source) {
    StreamFrom(&info, *source);
  } else {
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  }
  jpeg_read_header(&info, TRUE);

  JpegFrame frame;
  frame.sourceWidth = static_cast<int>(info.image_width);
  frame.sourceHeight = static_cast<int>(info.image_height);
  bool usable = IsWithinImageCaps(info.image_width, info.image_height);
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      info.out_color_space = JCS_RGB;
      frame.components = 3;
      break;
    case JCS_CMYK:
    case JCS_YCCK:  // libjpeg turns YCCK into CMYK itself
      info.out_color_space = JCS_CMYK;
      frame.components = 4;
      // Adobe's writers (and everyone copying them) store CMYK inverted: 255 is no ink.
      frame.invertedCmyk = info.saw_Adobe_marker;
      break;
    default:
      usable = false;
  }
  for (int c = 0; usable && c < info.num_components; ++c)
    progress.blocks += static_cast<long long>(info.comp_info[c].width_in_blocks) *
                       info.comp_info[c].height_in_blocks;
  if (!usable) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.scale_num =
      static_cast<unsigned>(scaling.eighths(frame.sourceWidth, frame.sourceHeight, targetWidth, targetHeight));
  info.scale_denom = 8;
  jpeg_calc_output_dimensions(&info);
  frame.width = static_cast<int>(info.output_width);
  frame.height = static_cast<int>(info.output_height);
  if (!receiver.Start(frame)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  const int batch = info.rec_outbuf_height;
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              info.output_width * info.output_components, batch);
  while (info.output_scanline < info.output_height) {
    const int first = static_cast<int>(info.output_scanline);
    const int read = static_cast<int>(jpeg_read_scanlines(&info, rows, batch));
    for (int i = 0; i < read; ++i) receiver.Row(first + i, rows[i]);
  }
  // Whatever follows the last row (trailing markers, garbage) does not matter here.
  jpeg_destroy_decompress(&info);
  return true;
}

class ResamplingReceiver final : public JpegReceiver {
 public:
  ResamplingReceiver(int width, int height) : width_(width), height_(height) {}

  bool Start(const JpegFrame& frame) noexcept override {
    try {
      frame_ = frame;
      resampler_.emplace(frame.width, frame.height, width_, height_);
      if (frame.components == 4) rgb_.resize(static_cast<std::size_t>(frame.width) * 3);
      return true;
    } catch (...) {
      return false;
    }
  }

  void Row(int y, const JSAMPLE* samples) noexcept override {
    if (frame_.components == 3) {
      resampler_->AddRow(y, samples);
      return;
    }
    // R = (1 - C)(1 - K) and so on, with ink amounts between 0 and 1.
    const unsigned flip = frame_.invertedCmyk ? 0 : 255;
    for (int x = 0; x < frame_.width; ++x, samples += 4) {
      const unsigned white = samples[3] ^ flip;
      for (int c = 0; c < 3; ++c)
        rgb_[x * 3 + c] = static_cast<std::uint8_t>(((samples[c] ^ flip) * white + 127) / 255);
    }
    resampler_->AddRow(y, rgb_.data());
  }

  std::optional<RgbImage> Finish() const {
    if (!resampler_) return std::nullopt;
    return resampler_->Finish();
  }

 private:
  int width_;
  int height_;
  JpegFrame frame_;
  std::optional<AreaResampler> resampler_;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace

int ChooseJpegScale(int width, int height, int targetWidth, int targetHeight) {
  for (int eighths = 1; eighths < 8; eighths *= 2) {
    // libjpeg rounds scaled sizes up.
    const long long scaledWidth = (static_cast<long long>(width) * eighths + 7) / 8;
    const long long scaledHeight = (static_cast<long long>(height) * eighths + 7) / 8;
    if (scaledWidth >= 2LL * targetWidth && scaledHeight >= 2LL * targetHeight) return eighths;
  }
  return 8;
}

namespace {

std::optional<RgbImage> ResampleByLibjpeg(Bytes file, ByteSource* source, int width, int height,
                                          const JpegScaling& scaling, const StopRequest& stop) {
  ResamplingReceiver receiver(width, height);
  if (!DecodeJpeg(file, source, width, height, scaling, stop, receiver)) return std::nullopt;
  return receiver.Finish();
}

}  // namespace

std::optional<RgbImage> ResampleJpegByLibjpeg(Bytes file, int width, int height, const JpegScaling& scaling,
                                              const StopRequest& stop) {
  return ResampleByLibjpeg(file, nullptr, width, height, scaling, stop);
}

std::optional<RgbImage> ResampleJpeg(Bytes file, int width, int height, const StopRequest& stop) {
  // A progressive file's 1/8 picture is in its DC scans: no need for libjpeg's buffer of the
  // whole picture's coefficients.
  std::optional<RgbImage> picture;
  if (ResampleJpegByDc(file, width, height, picture, stop) != JpegDcOutcome::NotForThisPath) return picture;
  return ResampleByLibjpeg(file, nullptr, width, height, {}, stop);
}

std::optional<RgbImage> ResampleJpeg(ByteSource& file, int width, int height, const StopRequest& stop) {
  std::optional<RgbImage> picture;
  if (ResampleJpegByDc(file, width, height, picture, stop) != JpegDcOutcome::NotForThisPath) return picture;
  // libjpeg's paths need every byte up to the last scan, which is about the whole file; it
  // reads them as it goes.
  if (IsStopRequested(stop)) return std::nullopt;
  return ResampleByLibjpeg({}, &file, width, height, {}, stop);
}

}  // namespace vistrel
