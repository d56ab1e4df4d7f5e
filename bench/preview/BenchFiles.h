#pragma once
// The preview benchmarks' ways to a file on disk: evicted from the page cache before a "cold"
// run, and mapped read-only as the settings program maps a wallpaper or a pack.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

}  // namespace vistrel::bench
