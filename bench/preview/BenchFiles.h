#pragma once
// The preview benchmarks' ways to a file on disk: evicted from the page cache before a "cold"
// run, and mapped read-only as the settings program maps a wallpaper or a pack.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "image/ByteSource.h"
#include "image/ImageFormat.h"

namespace vistrel::bench {

// Drops the file's pages from the page cache (they are clean, so no rights are needed).
inline void Evict(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// `use(bytes)` on the file mapped; false when it cannot be mapped, else what `use` gives.
template <typename Use>
bool WithMappedFile(const std::string& path, Use use) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat info {};
  fstat(fd, &info);
  void* view = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (view == MAP_FAILED) return false;
  const bool result = use(Bytes(static_cast<const std::uint8_t*>(view), static_cast<std::size_t>(info.st_size)));
  munmap(view, static_cast<std::size_t>(info.st_size));
  return result;
}

// The file read with pread as the settings program reads it with ReadFile: only where a
// decoder asks. Counts what was read.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {
    struct stat info {};
    if (fd_ >= 0 && fstat(fd_, &info) == 0) size_ = static_cast<std::uint64_t>(info.st_size);
  }
  ~FileSource() override {
    if (fd_ >= 0) close(fd_);
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  std::uint64_t Size() const override { return size_; }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const ssize_t got = pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
      if (got < 0) return std::nullopt;
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    read_ += done;
    return done;
  }
  std::uint64_t BytesRead() const { return read_; }

 private:
  int fd_;
  std::uint64_t size_ = 0;
  std::uint64_t read_ = 0;
};

}  // namespace vistrel::bench
