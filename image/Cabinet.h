#pragma once
// Reading cabinet (CAB) archives: their file tables through libmspack, MSZIP folders through
// zlib, LZX and Quantum folders through libmspack. Only what is asked for is decompressed: a
// read goes on from where the last one in the same folder ended, or starts the folder again.
// Uncompressed folders are not decompressed at all: an entry is read at its offset. The bytes decompressed (and copied out of uncompressed
// folders) are capped in all, so that an archive that expands to huge sizes costs bounded time
// and memory; the cap counts work done, not where an entry lies.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/ByteSource.h"
#include "image/StopRequest.h"

namespace vistrel {

// The most a cabinet may decompress in all: far above a theme pack of 4K and 8K wallpapers.
inline constexpr std::uint64_t kMaxCabinetDecompressedBytes = std::uint64_t{256} * 1024 * 1024;

// A walk over a cabinet's entries (up to 65,535) asks its stop request after this many: often
// enough that a stale pack lets go within a millisecond, seldom enough to cost nothing.
inline constexpr std::size_t kEntriesBetweenStops = 256;

class Cabinet {
 public:
  struct Entry {
    // As stored, with "\" between folders, in UTF-8: names flagged as UTF-8 as they are (a
    // malformed byte becomes U+FFFD), others taken as Windows-1252. Held by the cabinet.
    std::string_view name;
    std::uint32_t length = 0;
  };

  // Nothing when the bytes are no cabinet that libmspack accepts, or it holds no files. The
  // cabinet reads `file` as it needs it, so `file` must outlive it. `stop` is asked at every
  // read of the file, every block decompressed and every kEntriesBetweenStops entries listed:
  // once it says so, every read fails (and an Open not yet done gives nothing).
  static std::unique_ptr<Cabinet> Open(ByteSource& file, StopRequest stop = {});
  ~Cabinet();
  Cabinet(const Cabinet&) = delete;
  Cabinet& operator=(const Cabinet&) = delete;

  // In archive order.
  const std::vector<Entry>& Entries() const { return entries_; }

  // The bytes of entry `index`, or nothing when they cannot be decompressed (damaged, cut
  // short, spanning into another cabinet), reading them would go past the cap, or a stop came.
  std::optional<std::vector<std::uint8_t>> Extract(std::size_t index);

  // Bytes [from, to) of entry `index` (`to` at most its length) appended to `into`; false in
  // the cases where Extract gives nothing, and `into` may then hold part of them. Reading the
  // start of an entry and then its rest costs no more than reading it whole.
  bool ReadPart(std::size_t index, std::uint64_t from, std::uint64_t to, std::vector<std::uint8_t>& into);

  // Whether the stop request said so, now or before (it is not asked again once it has).
  bool Stopped();

  // What was decompressed or copied so far, against kMaxCabinetDecompressedBytes.
  std::uint64_t Spent() const { return spent_; }

 private:
  struct State;
  explicit Cabinet(std::unique_ptr<State> state);
  bool ReadStored(std::size_t index, std::uint64_t from, std::uint64_t to, std::vector<std::uint8_t>& into);
  bool ReadMszip(std::size_t index, std::uint64_t from, std::uint64_t to, std::vector<std::uint8_t>& into);
  bool ReadCompressed(std::size_t index, std::uint64_t from, std::uint64_t to, std::vector<std::uint8_t>& into);
  bool Spend(std::uint64_t bytes);

  std::unique_ptr<State> state_;
  std::vector<Entry> entries_;
  // Every entry's name in one block: a cabinet of 65,535 entries is let go in one free, not one
  // per name.
  std::string names_;
  std::uint64_t spent_ = 0;
};

}  // namespace vistrel
