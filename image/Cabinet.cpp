// libmspack is built with large-file support, which on MinGW makes off_t 64 bits wide; its
// file callbacks take off_t, so this file must see the same type.
#define _FILE_OFFSET_BITS 64

#include "image/Cabinet.h"

#include <mspack.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/Cp1252.h"

namespace vistrel {
namespace {

static_assert(sizeof(off_t) == 8, "libmspack's off_t must match");

// The names libmspack opens through our system: the cabinet itself, and the one output file
// of an extraction. Any other name (the next cabinet of a set) does not exist.
constexpr char kCabinetName[] = "cabinet";
constexpr char kOutputName[] = "output";

struct MemorySystem {
  mspack_system base;  // first, so that libmspack's pointer is ours
  ByteSource* cabinet = nullptr;
  std::vector<std::uint8_t>* output = nullptr;
  std::size_t outputLimit = 0;
};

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
  const bool isOutput = std::strcmp(name, kOutputName) == 0;
  if (isOutput ? (mode != MSPACK_SYS_OPEN_WRITE || !system->output)
               : (mode != MSPACK_SYS_OPEN_READ || std::strcmp(name, kCabinetName) != 0))
    return nullptr;
  auto* file = new (std::nothrow) MemoryFile{isOutput, 0, system};
  return reinterpret_cast<mspack_file*>(file);
}

void CloseFile(mspack_file* file) { delete FileOf(file); }

int ReadFile(mspack_file* handle, void* buffer, int bytes) {
  MemoryFile* file = FileOf(handle);
  if (!file || file->isOutput || bytes < 0) return -1;
  // A medium that fails midway is a damaged cabinet to libmspack: it gives up with an error.
  const std::optional<std::size_t> count = file->system->cabinet->ReadAt(
      file->at, {static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(bytes)});
  if (!count) return -1;
  file->at += *count;
  return static_cast<int>(*count);
}

// The output never grows beyond the length the cabinet states for the file.
int WriteFile(mspack_file* handle, void* buffer, int bytes) {
  MemoryFile* file = FileOf(handle);
  if (!file || !file->isOutput || bytes < 0) return -1;
  std::vector<std::uint8_t>& output = *file->system->output;
  if (static_cast<std::size_t>(bytes) > file->system->outputLimit - output.size()) return -1;
  const auto* data = static_cast<const std::uint8_t*>(buffer);
  output.insert(output.end(), data, data + bytes);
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
void* Allocate(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void Free(void* pointer) { std::free(pointer); }
void Copy(void* from, void* to, size_t bytes) { std::memmove(to, from, bytes); }

std::string EntryName(const mscabd_file& file) {
  if (!file.filename) return {};
  if (file.attribs & MSCAB_ATTRIB_UTF_NAME) return Utf8ToCp1252(file.filename).value_or(std::string());
  return file.filename;
}

}  // namespace

struct Cabinet::State {
  MemorySystem system{};
  mscab_decompressor* decompressor = nullptr;
  mscabd_cabinet* cabinet = nullptr;
  std::vector<mscabd_file*> files;

  ~State() {
    if (decompressor) {
      if (cabinet) decompressor->close(decompressor, cabinet);
      mspack_destroy_cab_decompressor(decompressor);
    }
  }
};

Cabinet::Cabinet(std::unique_ptr<State> state) : state_(std::move(state)) {}
Cabinet::~Cabinet() = default;

std::unique_ptr<Cabinet> Cabinet::Open(ByteSource& file) {
  auto state = std::make_unique<State>();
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
  state->decompressor = mspack_create_cab_decompressor(&system);
  if (!state->decompressor) return nullptr;
  state->cabinet = state->decompressor->open(state->decompressor, kCabinetName);
  if (!state->cabinet) return nullptr;
  std::unique_ptr<Cabinet> cabinet(new Cabinet(std::move(state)));
  for (mscabd_file* entry = cabinet->state_->cabinet->files; entry; entry = entry->next) {
    cabinet->state_->files.push_back(entry);
    cabinet->entries_.push_back({EntryName(*entry), entry->length});
  }
  if (cabinet->entries_.empty()) return nullptr;
  return cabinet;
}

std::optional<std::vector<std::uint8_t>> Cabinet::Extract(std::size_t index) {
  if (index >= state_->files.size()) return std::nullopt;
  mscabd_file* file = state_->files[index];
  // Everything of the folder before the file is decompressed too.
  const std::uint64_t cost = std::uint64_t{file->offset} + file->length;
  if (cost > kMaxCabinetDecompressedBytes - spent_) return std::nullopt;
  spent_ += cost;
  std::vector<std::uint8_t> bytes;
  try {
    bytes.reserve(file->length);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  state_->system.output = &bytes;
  state_->system.outputLimit = file->length;
  const int result = state_->decompressor->extract(state_->decompressor, file, kOutputName);
  state_->system.output = nullptr;
  if (result != MSPACK_ERR_OK || bytes.size() != file->length) return std::nullopt;
  return bytes;
}

}  // namespace vistrel
