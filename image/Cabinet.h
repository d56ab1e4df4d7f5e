#pragma once
// Reading cabinet (CAB) archives from memory through libmspack, which decompresses MSZIP, LZX
// and Quantum. Only what is asked for is decompressed: a file's folder from its start up to
// the file's end. The decompressed data of one cabinet is capped in all, so an archive that
// claims or expands to huge sizes costs bounded time and memory.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/ByteSource.h"

namespace vistrel {

// The most a cabinet may decompress in all, counting for each file read everything of its
// folder before it: far above a theme pack of 4K and 8K wallpapers.
inline constexpr std::uint64_t kMaxCabinetDecompressedBytes = std::uint64_t{256} * 1024 * 1024;

class Cabinet {
 public:
  struct Entry {
    // As stored, with "\" between folders, in Windows-1252 (names stored as UTF-8 are
    // converted; one that Windows-1252 cannot express is left empty, so it matches nothing).
    std::string name;
    std::uint32_t length = 0;
  };

  // Nothing when the bytes are no cabinet that libmspack accepts, or it holds no files. The
  // cabinet reads `file` as it needs it, so `file` must outlive it.
  static std::unique_ptr<Cabinet> Open(ByteSource& file);
  ~Cabinet();
  Cabinet(const Cabinet&) = delete;
  Cabinet& operator=(const Cabinet&) = delete;

  // In archive order.
  const std::vector<Entry>& Entries() const { return entries_; }

  // The bytes of entry `index`, or nothing when they cannot be decompressed (damaged, cut
  // short, spanning into another cabinet) or reading them would go past the cap.
  std::optional<std::vector<std::uint8_t>> Extract(std::size_t index);

 private:
  struct State;
  explicit Cabinet(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  std::vector<Entry> entries_;
  std::uint64_t spent_ = 0;
};

}  // namespace vistrel
