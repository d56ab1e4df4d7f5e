#pragma once
// The question the decoders ask between rows, scans and blocks: does anyone still want this
// picture? The settings program decodes previews on a worker thread, and a selection that has
// moved on makes the picture being decoded worthless; the decoders then give up within a row
// or so and return nothing. The decoders themselves stay single-threaded: the answer may come
// from an atomic flag, a sequence number or (in tests) a counter.
#include <functional>

namespace vistrel {

using StopRequest = std::function<bool()>;

inline bool IsStopRequested(const StopRequest& stop) { return stop && stop(); }

}  // namespace vistrel
