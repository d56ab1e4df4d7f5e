// libmspack is built with large-file support, which on MinGW makes off_t 64 bits wide; its
// file callbacks take off_t, so this file must see the same type.
#define _FILE_OFFSET_BITS 64  // NOLINT(bugprone-reserved-identifier): the C library's own switch

#include "image/Cabinet.h"

#include <mspack.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(at, size) ((void)(at), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(at, size) ((void)(at), (void)(size))
#endif

#include "image/ThemePackText.h"

namespace vistrel {
namespace {

static_assert(sizeof(off_t) == 8, "libmspack's off_t must match");

// The names libmspack opens through our system: the cabinet itself, and the one output file
// of an extraction. Any other name (the next cabinet of a set) does not exist.
constexpr char kCabinetName[] = "cabinet";
constexpr char kOutputName[] = "output";

// Where the bytes of the running extraction go: the first `skip` are dropped (the rest of a
// folder before the entry), the next ones appended to `into`.
struct OutputSink {
  std::vector<std::uint8_t>* into = nullptr;
  std::uint64_t skip = 0;
  std::uint64_t keep = 0;
};

// Once a stop is seen it holds, and nobody is asked again: the question may have a price.
struct StopLatch {
  StopRequest request;
  bool stopped = false;
  bool operator()() { return stopped || (stopped = IsStopRequested(request)); }
};

// Where libmspack's file table lives: one block per 64 KiB or so instead of two allocations per
// entry, so that a cabinet of 65,535 entries is let go in a few frees, not 131,070.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  void* Take(std::size_t bytes) {
    // Each piece is followed by a gap that stays poisoned, so that ASan still sees a read past it.
    const std::size_t need = Rounded(bytes) + kGap;
    if (need > left_) {
      const std::size_t size = std::max(need, kChunk);
      std::unique_ptr<std::byte[]> chunk(new (std::nothrow) std::byte[size]);
      if (!chunk) return nullptr;
      next_ = chunk.get();
      chunks_.push_back({std::move(chunk), size});
      left_ = size;
      ASAN_POISON_MEMORY_REGION(next_, left_);
    }
    std::byte* piece = next_;
    next_ += need, left_ -= need;
    ASAN_UNPOISON_MEMORY_REGION(piece, bytes);
    return piece;
  }

  ~Arena() {
    for (const Chunk& chunk : chunks_) ASAN_UNPOISON_MEMORY_REGION(chunk.bytes.get(), chunk.size);
  }

 private:
  static constexpr std::size_t kAlign = alignof(std::max_align_t), kGap = kAlign, kChunk = 64 * 1024;
  static std::size_t Rounded(std::size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }
  struct Chunk {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size;
  };
  std::vector<Chunk> chunks_;
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
};

struct MemorySystem {
  mspack_system base;  // first, so that libmspack's pointer is ours
  ByteSource* cabinet = nullptr;
  StopLatch* stop = nullptr;
  OutputSink* output = nullptr;
};

// The arena of the file table libmspack is reading on this thread, if it is. Not a member of
// MemorySystem: libmspack hands its decompressors a copy of our system, so the system pointer
// that alloc gets is not always ours.
thread_local Arena* tableArena = nullptr;

struct MemoryFile {
  bool isOutput = false;
  std::uint64_t at = 0;
  MemorySystem* system = nullptr;
};

// libmspack hands its callbacks a null file too: after a block that continues in a next
// cabinet which does not exist, it closes and forgets its input, and the next extraction from
// the same folder reads on through that null handle. Every callback takes null as an error.
MemoryFile* FileOf(mspack_file* file) { return reinterpret_cast<MemoryFile*>(file); }

mspack_file* OpenFile(mspack_system* self, const char* name, int mode) {
  auto* system = reinterpret_cast<MemorySystem*>(self);
  if (!name) return nullptr;
  const bool isOutput = std::strcmp(name, kOutputName) == 0;
  if (isOutput ? (mode != MSPACK_SYS_OPEN_WRITE || !system->output)
               : (mode != MSPACK_SYS_OPEN_READ || std::strcmp(name, kCabinetName) != 0))
    return nullptr;
  auto* file = new (std::nothrow) MemoryFile{isOutput, 0, system};
  return reinterpret_cast<mspack_file*>(file);
}

void CloseFile(mspack_file* file) { delete FileOf(file); }

// Every block libmspack decompresses is read here first, so a stop is seen within one block.
int ReadFile(mspack_file* handle, void* buffer, int bytes) {
  MemoryFile* file = FileOf(handle);
  if (!file || file->isOutput || bytes < 0 || (*file->system->stop)()) return -1;
  // A medium that fails midway is a damaged cabinet to libmspack: it gives up with an error.
  const std::optional<std::size_t> count = file->system->cabinet->ReadAt(
      file->at, {static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(bytes)});
  if (!count) return -1;
  file->at += *count;
  return static_cast<int>(*count);
}

// The output never grows beyond what was asked for.
int WriteFile(mspack_file* handle, void* buffer, int bytes) {
  MemoryFile* file = FileOf(handle);
  if (!file || !file->isOutput || bytes < 0 || !file->system->output) return -1;
  if ((*file->system->stop)()) return -1;
  OutputSink& sink = *file->system->output;
  const auto* data = static_cast<const std::uint8_t*>(buffer);
  std::uint64_t count = static_cast<std::uint64_t>(bytes);
  const std::uint64_t skipped = std::min(sink.skip, count);
  sink.skip -= skipped;
  data += skipped, count -= skipped;
  if (count > sink.keep) return -1;
  sink.into->insert(sink.into->end(), data, data + count);
  sink.keep -= count;
  return bytes;
}

int SeekFile(mspack_file* handle, off_t offset, int mode) {
  MemoryFile* file = FileOf(handle);
  if (!file || file->isOutput) return -1;
  const auto size = static_cast<off_t>(file->system->cabinet->Size());
  off_t target = offset;
  if (mode == MSPACK_SYS_SEEK_CUR) target += static_cast<off_t>(file->at);
  else if (mode == MSPACK_SYS_SEEK_END) target += size;
  else if (mode != MSPACK_SYS_SEEK_START) return -1;
  if (target < 0 || target > size) return -1;
  file->at = static_cast<std::size_t>(target);
  return 0;
}

off_t TellFile(mspack_file* handle) {
  const MemoryFile* file = FileOf(handle);
  return file ? static_cast<off_t>(file->at) : -1;
}

void IgnoreMessage(mspack_file*, const char*, ...) {}
// Every piece carries in front of it whether it came from the arena, since libmspack's free is
// told only the pointer. Arena pieces are freed with the arena.
constexpr std::size_t kTagBytes = alignof(std::max_align_t);
enum class Origin : unsigned char { Heap, Arena };

void* Allocate(mspack_system*, size_t bytes) {
  if (bytes > SIZE_MAX / 2) return nullptr;
  Arena* arena = tableArena;
  void* block = arena ? arena->Take(kTagBytes + bytes) : std::malloc(kTagBytes + bytes);
  if (!block) return nullptr;
  *static_cast<Origin*>(block) = arena ? Origin::Arena : Origin::Heap;
  return static_cast<std::byte*>(block) + kTagBytes;
}

void Free(void* pointer) {
  if (!pointer) return;
  void* block = static_cast<std::byte*>(pointer) - kTagBytes;
  if (*static_cast<const Origin*>(block) == Origin::Heap) std::free(block);
}
void Copy(void* from, void* to, size_t bytes) { std::memmove(to, from, bytes); }

std::string EntryName(const mscabd_file& file) {
  if (!file.filename) return {};
  return CabinetNameAsUtf8(file.filename, (file.attribs & MSCAB_ATTRIB_UTF_NAME) != 0);
}

std::uint16_t Word(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }
std::uint32_t Dword(const std::uint8_t* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Where a folder's data blocks lie. libmspack keeps this to itself, so the cabinet's header and
// folder table are read again here.
struct FolderBlocks {
  std::uint64_t blocksAt = 0;
  std::uint32_t blockCount = 0;
  std::uint32_t blockReserve = 0;  // bytes between each block's header and its data
  int method = -1;                 // MSCAB_COMP_NONE, _MSZIP, ...; -1: read through libmspack only
};

bool ReadExactly(ByteSource& file, std::uint64_t at, std::uint8_t* into, std::size_t count) {
  const std::optional<std::size_t> read = file.ReadAt(at, {into, count});
  return read && *read == count;
}

// Skips a NUL-ended name of the header (at most 256 bytes with its NUL).
bool SkipHeaderName(ByteSource& file, std::uint64_t& at) {
  std::uint8_t name[256];
  const std::optional<std::size_t> read = file.ReadAt(at, name);
  if (!read) return false;
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(name, 0, *read));
  if (!end) return false;
  at += static_cast<std::uint64_t>(end - name) + 1;
  return true;
}

std::vector<FolderBlocks> ReadFolderTable(ByteSource& file) {
  constexpr std::uint16_t kPreviousCabinet = 0x1, kNextCabinet = 0x2, kReserve = 0x4;
  std::uint8_t header[0x28];
  if (!ReadExactly(file, 0, header, sizeof header)) return {};
  const std::uint16_t folderCount = Word(header + 0x1A);
  const std::uint16_t flags = Word(header + 0x1E);
  std::uint64_t at = 0x24;
  std::uint32_t folderReserve = 0, blockReserve = 0;
  if (flags & kReserve) {
    folderReserve = header[0x26];
    blockReserve = header[0x27];
    at = 0x28 + std::uint64_t{Word(header + 0x24)};
  }
  if ((flags & kPreviousCabinet) && !(SkipHeaderName(file, at) && SkipHeaderName(file, at))) return {};
  if ((flags & kNextCabinet) && !(SkipHeaderName(file, at) && SkipHeaderName(file, at))) return {};
  std::vector<FolderBlocks> folders;
  for (std::uint16_t i = 0; i < folderCount; ++i, at += 8 + folderReserve) {
    std::uint8_t entry[8];
    if (!ReadExactly(file, at, entry, sizeof entry)) return {};
    // A first folder that began in a previous cabinet starts mid-stream: left to libmspack,
    // which refuses it.
    const bool continued = i == 0 && (flags & kPreviousCabinet);
    folders.push_back({Dword(entry), Word(entry + 4), blockReserve, continued ? -1 : Word(entry + 6) & 0xF});
  }
  return folders;
}

// Where the last read of an uncompressed folder ended: the block it ended in, so that reading
// the entries of a long folder one after another never walks its blocks from the start again.
struct StoredCursor {
  const mscabd_folder* folder = nullptr;
  std::uint32_t block = 0;
  std::uint64_t blockAt = 0;    // in the cabinet
  std::uint64_t blockStart = 0;  // in the folder's data
};

// MSZIP: each block is a deflate stream of its own whose history is the folder's output before
// it. zlib inflates them, keeping that history across blocks; libmspack's own inflate took
// as long as cabextract, and its copying a third of that.
struct MszipCursor {
  const mscabd_folder* folder = nullptr;
  std::uint32_t block = 0;        // the next block to inflate
  std::uint64_t blockAt = 0;      // where it lies in the cabinet
  std::uint64_t outputStart = 0;  // the folder offset of `output`, the block inflated last
  std::vector<std::uint8_t> output;
  std::vector<std::uint8_t> input;
  z_stream zlib{};
  bool zlibReady = false;

  MszipCursor() = default;
  MszipCursor(const MszipCursor&) = delete;
  MszipCursor& operator=(const MszipCursor&) = delete;
  ~MszipCursor() {
    if (zlibReady) inflateEnd(&zlib);
  }
};

}  // namespace

struct Cabinet::State {
  Arena arena;  // outlives the decompressor: destroying it frees into here
  MemorySystem system{};
  StopLatch stop;
  mscab_decompressor* decompressor = nullptr;
  mscabd_cabinet* cabinet = nullptr;
  std::vector<mscabd_file*> files;
  std::vector<FolderBlocks> folderTable;
  std::vector<const FolderBlocks*> blocksOf;  // of each file: null when only libmspack reads it
  // Where libmspack's decompressor stands: it goes on from there without starting the folder
  // again. Null when it stands nowhere we can go on from (it was never used, or failed).
  const mscabd_folder* streamFolder = nullptr;
  std::uint64_t streamAt = 0;
  StoredCursor storedCursor;
  MszipCursor mszip;

  // The cabinet is not closed: everything it holds came from the arena, and closing would only
  // walk every entry to free it into nothing. What libmspack decompresses with is freed here.
  ~State() {
    if (decompressor) mspack_destroy_cab_decompressor(decompressor);
  }
};

Cabinet::Cabinet(std::unique_ptr<State> state) : state_(std::move(state)) {}
Cabinet::~Cabinet() = default;

std::unique_ptr<Cabinet> Cabinet::Open(ByteSource& file, StopRequest stop) {
  auto state = std::make_unique<State>();
  state->stop.request = std::move(stop);
  mspack_system& system = state->system.base;
  system.open = OpenFile;
  system.close = CloseFile;
  system.read = ReadFile;
  system.write = WriteFile;
  system.seek = SeekFile;
  system.tell = TellFile;
  system.message = IgnoreMessage;
  system.alloc = Allocate;
  system.free = Free;
  system.copy = Copy;
  state->system.cabinet = &file;
  state->system.stop = &state->stop;
  state->decompressor = mspack_create_cab_decompressor(&system);
  if (!state->decompressor) return nullptr;
  tableArena = &state->arena;
  state->cabinet = state->decompressor->open(state->decompressor, kCabinetName);
  tableArena = nullptr;
  if (!state->cabinet || state->stop()) return nullptr;
  std::unordered_map<const mscabd_folder*, const FolderBlocks*> blocks;
  state->folderTable = ReadFolderTable(file);
  std::size_t i = 0;
  for (const mscabd_folder* folder = state->cabinet->folders; folder; folder = folder->next, ++i) {
    // Read directly only what both readings of the header agree on.
    const bool agree = i < state->folderTable.size() && state->cabinet->base_offset == 0 &&
                       state->folderTable[i].blockCount == static_cast<std::uint32_t>(folder->num_blocks) &&
                       MSCABD_COMP_METHOD(folder->comp_type) == state->folderTable[i].method;
    blocks[folder] = agree ? &state->folderTable[i] : nullptr;
  }
  std::unique_ptr<Cabinet> cabinet(new Cabinet(std::move(state)));
  std::size_t count = 0;
  std::vector<std::size_t> nameEnds;
  for (mscabd_file* entry = cabinet->state_->cabinet->files; entry; entry = entry->next, ++count) {
    if (count % kEntriesBetweenStops == 0 && cabinet->Stopped()) return nullptr;
    cabinet->state_->files.push_back(entry);
    const auto folder = blocks.find(entry->folder);
    cabinet->state_->blocksOf.push_back(folder == blocks.end() ? nullptr : folder->second);
    cabinet->names_ += EntryName(*entry);
    nameEnds.push_back(cabinet->names_.size());
    cabinet->entries_.push_back({{}, entry->length});
  }
  if (cabinet->entries_.empty()) return nullptr;
  // Only now, with every name in place, can views of them be taken.
  const std::string_view names = cabinet->names_;
  for (std::size_t at = 0, start = 0; at < nameEnds.size(); start = nameEnds[at++])
    cabinet->entries_[at].name = names.substr(start, nameEnds[at] - start);
  return cabinet;
}

bool Cabinet::Stopped() { return state_->stop(); }

bool Cabinet::Spend(std::uint64_t bytes) {
  if (bytes > kMaxCabinetDecompressedBytes - spent_) return false;
  spent_ += bytes;
  return true;
}

std::optional<std::vector<std::uint8_t>> Cabinet::Extract(std::size_t index) {
  if (index >= entries_.size()) return std::nullopt;
  const std::uint32_t length = entries_[index].length;
  if (length > kMaxCabinetDecompressedBytes - spent_) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  try {
    bytes.reserve(length);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (!ReadPart(index, 0, length, bytes)) return std::nullopt;
  return bytes;
}

bool Cabinet::ReadPart(std::size_t index, std::uint64_t from, std::uint64_t to, std::vector<std::uint8_t>& into) {
  if (index >= entries_.size() || from > to || to > entries_[index].length) return false;
  if (Stopped()) return false;
  if (from == to) return true;
  const mscabd_file& file = *state_->files[index];
  if (!file.folder) return false;
  const FolderBlocks* blocks = state_->blocksOf[index];
  if (blocks && blocks->method == MSCAB_COMP_NONE) return ReadStored(index, from, to, into);
  if (blocks && blocks->method == MSCAB_COMP_MSZIP) return ReadMszip(index, from, to, into);
  return ReadCompressed(index, from, to, into);
}

// An uncompressed folder's blocks are walked by their headers only; the data of the blocks
// before the entry is never read. Block checksums are not checked: a damaged picture shows as
// one, and the decoders take any bytes.
bool Cabinet::ReadStored(std::size_t index, std::uint64_t from, std::uint64_t to, std::vector<std::uint8_t>& into) {
  const mscabd_file& file = *state_->files[index];
  const FolderBlocks& folder = *state_->blocksOf[index];
  ByteSource& source = *state_->system.cabinet;
  const std::uint64_t start = std::uint64_t{file.offset} + from, end = std::uint64_t{file.offset} + to;
  if (!Spend(end - start)) return false;
  StoredCursor& cursor = state_->storedCursor;
  if (cursor.folder != file.folder || cursor.blockStart > start) cursor = {file.folder, 0, folder.blocksAt, 0};
  std::uint64_t at = start;
  while (at < end) {
    if (cursor.block >= folder.blockCount || Stopped()) return false;
    std::uint8_t header[8];
    if (!ReadExactly(source, cursor.blockAt, header, sizeof header)) return false;
    const std::uint16_t stored = Word(header + 4), expanded = Word(header + 6);
    // A block that continues in a next cabinet (expanded size 0) cannot be read from this one.
    if (stored != expanded || stored == 0) return false;
    const std::uint64_t dataAt = cursor.blockAt + sizeof header + folder.blockReserve;
    const std::uint64_t blockEnd = cursor.blockStart + stored;
    if (at < blockEnd) {
      const std::size_t count = static_cast<std::size_t>(std::min(end, blockEnd) - at);
      const std::size_t old = into.size();
      into.resize(old + count);
      if (!ReadExactly(source, dataAt + (at - cursor.blockStart), into.data() + old, count)) return false;
      at += count;
      if (at < blockEnd) break;  // ends inside this block: the next read starts here
    }
    cursor.block += 1;
    cursor.blockAt = dataAt + stored;
    cursor.blockStart = blockEnd;
  }
  return true;
}

// Blocks of a standard MSZIP folder are at most 32 KiB when inflated; what their header
// claims beyond that, or a block continued in another cabinet, is left to fail.
constexpr std::uint32_t kMszipBlock = 32768, kMszipInputMax = kMszipBlock + 6144;

bool Cabinet::ReadMszip(std::size_t index, std::uint64_t from, std::uint64_t to, std::vector<std::uint8_t>& into) {
  const mscabd_file& file = *state_->files[index];
  const FolderBlocks& folder = *state_->blocksOf[index];
  ByteSource& source = *state_->system.cabinet;
  MszipCursor& cursor = state_->mszip;
  const std::uint64_t start = std::uint64_t{file.offset} + from, end = std::uint64_t{file.offset} + to;
  if (!cursor.zlibReady) {
    if (inflateInit2(&cursor.zlib, -MAX_WBITS) != Z_OK) return false;
    cursor.zlibReady = true;
  }
  if (cursor.folder != file.folder || start < cursor.outputStart) {
    if (inflateReset(&cursor.zlib) != Z_OK) return false;
    cursor.folder = file.folder;
    cursor.block = 0;
    cursor.blockAt = folder.blocksAt;
    cursor.outputStart = 0;
    cursor.output.clear();
  }
  std::uint64_t at = start;
  while (at < end) {
    const std::uint64_t outputEnd = cursor.outputStart + cursor.output.size();
    if (at < outputEnd) {
      const auto count = static_cast<std::size_t>(std::min(end, outputEnd) - at);
      const std::uint8_t* begin = cursor.output.data() + (at - cursor.outputStart);
      into.insert(into.end(), begin, begin + count);
      at += count;
      continue;
    }
    // Until the next block is whole again, nothing can go on from here.
    cursor.folder = nullptr;
    std::uint8_t header[8];
    if (cursor.block >= folder.blockCount || Stopped() || !ReadExactly(source, cursor.blockAt, header, sizeof header))
      return false;
    const std::uint16_t packed = Word(header + 4), expanded = Word(header + 6);
    if (expanded == 0 || expanded > kMszipBlock || packed < 2 || packed > kMszipInputMax || !Spend(expanded)) return false;
    cursor.input.resize(packed);
    if (!ReadExactly(source, cursor.blockAt + sizeof header + folder.blockReserve, cursor.input.data(), packed) ||
        cursor.input[0] != 'C' || cursor.input[1] != 'K')
      return false;
    // A block wholly wanted is inflated straight into `into`; one that is wanted in part is
    // kept, for this read and the next.
    const bool whole = at == outputEnd && end - at >= expanded;
    std::uint8_t* out;
    if (whole) {
      into.resize(into.size() + expanded);
      out = into.data() + into.size() - expanded;
    } else {
      cursor.output.resize(expanded);
      out = cursor.output.data();
    }
    z_stream& zlib = cursor.zlib;
    if (inflateResetKeep(&zlib) != Z_OK) return false;  // the history stays
    zlib.next_in = cursor.input.data() + 2;
    zlib.avail_in = packed - 2u;
    zlib.next_out = out;
    zlib.avail_out = expanded;
    // Not Z_FINISH: zlib would then keep no history for the next block.
    if (inflate(&zlib, Z_SYNC_FLUSH) != Z_STREAM_END || zlib.avail_out != 0) return false;
    cursor.outputStart = outputEnd;
    if (whole) {
      cursor.outputStart += expanded;
      cursor.output.clear();
      at += expanded;
    }
    cursor.block += 1;
    cursor.blockAt += sizeof header + folder.blockReserve + packed;
    cursor.folder = file.folder;
  }
  return true;
}

// libmspack decompresses a folder from its start, and goes on from where its last extraction
// ended when the next one lies further on in the same folder; otherwise it starts the folder
// again. Each read is handed to it as an entry of its own that begins where the decompressor
// stands (or at the folder's start), so that everything it decompresses passes through the
// output callback, where a stop is seen, and is counted.
bool Cabinet::ReadCompressed(std::size_t index, std::uint64_t from, std::uint64_t to, std::vector<std::uint8_t>& into) {
  const mscabd_file& file = *state_->files[index];
  const std::uint64_t start = std::uint64_t{file.offset} + from, end = std::uint64_t{file.offset} + to;
  const bool goOn = state_->streamFolder == file.folder && state_->streamAt <= start;
  const std::uint64_t begin = goOn ? state_->streamAt : 0;
  if (!Spend(end - begin)) return false;
  mscabd_file part = file;
  part.next = nullptr;
  part.offset = static_cast<unsigned int>(begin);
  part.length = static_cast<unsigned int>(end - begin);
  OutputSink sink{&into, start - begin, end - start};
  state_->system.output = &sink;
  state_->streamFolder = nullptr;
  const int result = state_->decompressor->extract(state_->decompressor, &part, kOutputName);
  state_->system.output = nullptr;
  if (result != MSPACK_ERR_OK || sink.keep != 0) return false;
  state_->streamFolder = file.folder;
  state_->streamAt = end;
  return true;
}

}  // namespace vistrel
