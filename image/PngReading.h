#pragma once
// The opening of a PNG file that the preview's decoder and the full-size decode share: which
// parts of the file libspng sees, and its limits.
#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "image/ImageFormat.h"

namespace vistrel::png_reading {

// The parts of the file libspng is given, in order: the signature, then the critical chunks
// (an unknown critical chunk too, which libspng must refuse) and tRNS, each whole; anything that
// does not parse as a chunk is passed on as it is, so that a damaged file stays damaged.
struct ChunkStream {
  Bytes file;
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // offset, length
  std::size_t span = 0;
  std::size_t at = 0;  // within the span
};

struct ContextDeleter {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

struct Opened {
  std::unique_ptr<ChunkStream> stream;
  Context context;
  spng_ihdr header{};
  bool alpha = false;  // an alpha channel or a tRNS chunk: decoded as RGBA and put over black
};

// libspng set up on `file`, its header read; nothing for a file it refuses or beyond the caps
// of PreviewSize.h.
std::optional<Opened> Open(Bytes file);

// RGBA pixels first, first + step, ... drawn over black, in place: pixel x becomes RGB at
// x * 3 of the same buffer (going up, a pixel is never overwritten before it is read).
// Rounded like the area resampler, to the nearest level.
void OverBlack(std::uint8_t* pixels, std::size_t count, std::size_t first = 0, std::size_t step = 1);

}  // namespace vistrel::png_reading
