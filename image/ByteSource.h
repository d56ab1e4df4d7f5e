#pragma once
// A file's bytes, read where they are needed instead of all at once, and read so that a medium
// that fails (a share that dropped, a stick pulled out, a bad sector) gives an answer, not a
// crash: a read that fails is "nothing", and whoever asked shows the fallback. The settings
// program reads the user's files through a source of its own on Windows; tests, the fuzz
// targets and the benchmarks read from memory.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/ImageFormat.h"

namespace vistrel {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The file's length when it was opened.
  virtual std::uint64_t Size() const = 0;
  // Copies the bytes from `offset` on into `into`: the count copied, which is smaller than
  // `into` only at the end of the file (0 at or past it). Nothing when the read failed.
  virtual std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
};

// Bytes already in memory, which never fail.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(Bytes bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override;

 private:
  Bytes bytes_;
};

// All of the source's bytes, for a decoder that needs the whole file anyway. Nothing when a
// read fails or the file turns out shorter than its size said (cut short while it was read).
std::optional<std::vector<std::uint8_t>> ReadWholeSource(ByteSource& source);

}  // namespace vistrel
