/*
 * Serves reads from bytes in memory, and reads any source whole with one read that must fill it.
 */
#include "image/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace vistrel {

std::optional<std::size_t> MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
  // At or past the end the count is 0, not a failure; this also keeps the subtraction below from
  // wrapping.
  if (offset >= bytes_.size()) return 0;
  const std::size_t count = std::min<std::uint64_t>(into.size(), bytes_.size() - offset);
  if (count) std::memcpy(into.data(), bytes_.data() + offset, count);
  return count;
}

std::optional<std::vector<std::uint8_t>> ReadWholeSource(ByteSource& source) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.Size()));
  const std::optional<std::size_t> read = source.ReadAt(0, bytes);
  // A short count means the file got shorter after Size was taken.
  if (!read || *read != bytes.size()) return std::nullopt;
  return bytes;
}

}  // namespace vistrel
