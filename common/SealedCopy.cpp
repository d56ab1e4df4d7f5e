#include "common/SealedCopy.h"

#include <cstdint>
#include <cstdio>

#include "common/Cp1252Text.h"

namespace vistrel {
namespace {

using namespace std::string_view_literals;
// Starts with a NUL, which no settings text holds.
constexpr std::string_view kMark = "\0VistrelSealedCopy\r\n"sv;
constexpr std::size_t kSealSize = kMark.size() + 8 + 8;

std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ull;
  }
  return hash;
}

void AppendNumber(std::string& to, std::uint64_t number) {
  for (int i = 0; i < 8; ++i) to.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
}

std::uint64_t NumberAt(std::string_view bytes) {
  std::uint64_t number = 0;
  for (int i = 7; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(bytes[i]);
  return number;
}

}  // namespace

std::string SealedCopy(std::string_view content) {
  std::string copy;
  copy.reserve(content.size() + kSealSize);
  copy.append(content);
  copy.append(kMark);
  AppendNumber(copy, content.size());
  AppendNumber(copy, Checksum(content));
  return copy;
}

std::optional<std::string> ContentOfSealedCopy(std::string_view copy) {
  if (copy.size() < kSealSize) return std::nullopt;
  const std::string_view content = copy.substr(0, copy.size() - kSealSize);
  const std::string_view seal = copy.substr(content.size());
  if (seal.substr(0, kMark.size()) != kMark) return std::nullopt;
  if (NumberAt(seal.substr(kMark.size())) != content.size()) return std::nullopt;
  if (NumberAt(seal.substr(kMark.size() + 8)) != Checksum(content)) return std::nullopt;
  return std::string(content);
}

std::string SpareCopyName(std::string_view path) {
  char name[40];
  std::snprintf(name, sizeof name, "Vistrel-%016llx.copy",
                static_cast<unsigned long long>(Checksum(LowerCaseCp1252(path))));
  return name;
}

}  // namespace vistrel
