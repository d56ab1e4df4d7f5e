#include "PackFixtures.h"

#include <zlib.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace vistrel::fixtures {
namespace {

constexpr std::size_t kBlock = 32768;

void PutWord(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}
void PutDword(std::string& out, std::uint32_t value) {
  PutWord(out, value & 0xFFFF);
  PutWord(out, value >> 16);
}

// The header, folder and file table of a one-folder cabinet whose data blocks take `dataSize`
// bytes in `blockCount` blocks after it.
std::string Header(const std::vector<std::pair<std::string, bool>>& names, const std::vector<std::uint32_t>& lengths,
                   std::uint64_t dataSize, std::size_t blockCount, bool mszip) {
  std::string files;
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    PutDword(files, lengths[i]);
    PutDword(files, offset);
    PutWord(files, 0);       // folder
    PutWord(files, 0x5821);  // 2024-01-01
    PutWord(files, 0);
    PutWord(files, names[i].second ? 0xA0 : 0x20);  // archive, and UTF-8 name when flagged
    files += names[i].first;
    files += '\0';
    offset += lengths[i];
  }
  const std::uint32_t dataAt = 36 + 8 + static_cast<std::uint32_t>(files.size());
  std::string header = "MSCF";
  PutDword(header, 0);
  PutDword(header, static_cast<std::uint32_t>(dataAt + dataSize));
  PutDword(header, 0);
  PutDword(header, 36 + 8);  // files after the header and the one folder
  PutDword(header, 0);
  header += '\x03', header += '\x01';
  PutWord(header, 1);
  PutWord(header, static_cast<std::uint32_t>(names.size()));
  PutWord(header, 0);  // flags
  PutWord(header, 0);
  PutWord(header, 0);
  PutDword(header, dataAt);
  PutWord(header, static_cast<std::uint32_t>(blockCount));
  PutWord(header, mszip ? 1 : 0);
  return header + files;
}

std::string BlockHeader(std::size_t stored, std::size_t expanded) {
  std::string header;
  PutDword(header, 0);  // no checksum
  PutWord(header, static_cast<std::uint32_t>(stored));
  PutWord(header, static_cast<std::uint32_t>(expanded));
  return header;
}

// MSZIP: each block "CK" and a deflate stream of its own, with the block before as its
// dictionary.
std::string MszipBlock(std::span<const std::uint8_t> data, std::span<const std::uint8_t> previous) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  if (!previous.empty()) deflateSetDictionary(&z, previous.data(), static_cast<uInt>(previous.size()));
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 2, '\0');
  out[0] = 'C', out[1] = 'K';
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data() + 2);
  z.avail_out = static_cast<uInt>(out.size() - 2);
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(2 + z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

ByteVector MakeCabinet(const std::vector<PackFile>& files, bool mszip) {
  std::vector<std::pair<std::string, bool>> names;
  std::vector<std::uint32_t> lengths;
  ByteVector stream;
  for (const PackFile& file : files) {
    names.emplace_back(file.name, file.utf8Name);
    lengths.push_back(static_cast<std::uint32_t>(file.data.size()));
    stream.insert(stream.end(), file.data.begin(), file.data.end());
  }
  std::string blocks;
  std::size_t blockCount = 0;
  for (std::size_t at = 0; at < stream.size(); at += kBlock, ++blockCount) {
    const std::span<const std::uint8_t> data(stream.data() + at, std::min(kBlock, stream.size() - at));
    if (mszip) {
      const std::span<const std::uint8_t> previous(stream.data() + (at ? at - kBlock : 0), at ? kBlock : 0);
      const std::string packed = MszipBlock(data, previous);
      blocks += BlockHeader(packed.size(), data.size()) + packed;
    } else {
      blocks += BlockHeader(data.size(), data.size());
      blocks.append(reinterpret_cast<const char*>(data.data()), data.size());
    }
  }
  const std::string cabinet = Header(names, lengths, blocks.size(), blockCount, mszip) + blocks;
  return ByteVector(cabinet.begin(), cabinet.end());
}

void WriteStoredCabinet(std::ostream& out, const std::vector<StreamedFile>& files) {
  std::vector<std::pair<std::string, bool>> names;
  std::vector<std::uint32_t> lengths;
  std::uint64_t total = 0;
  for (const StreamedFile& file : files) {
    names.emplace_back(file.name, true);
    lengths.push_back(file.length);
    total += file.length;
  }
  const std::size_t blockCount = static_cast<std::size_t>((total + kBlock - 1) / kBlock);
  out << Header(names, lengths, total + 8 * blockCount, blockCount, false);
  std::vector<std::uint8_t> block;
  std::size_t file = 0;
  std::uint64_t inFile = 0;
  for (std::uint64_t at = 0; at < total; at += kBlock) {
    block.assign(static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, total - at)), 0);
    for (std::size_t filled = 0; filled < block.size();) {
      while (inFile == files[file].length) ++file, inFile = 0;
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(block.size() - filled, files[file].length - inFile));
      files[file].fill(inFile, std::span<std::uint8_t>(block.data() + filled, count));
      filled += count, inFile += count;
    }
    out << BlockHeader(block.size(), block.size());
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  }
}

ByteVector OneColourBmp(Rgb colour) {
  std::string bmp = "BM";
  PutDword(bmp, 54 + 16);
  PutDword(bmp, 0);
  PutDword(bmp, 54);
  PutDword(bmp, 40);
  PutDword(bmp, 2);
  PutDword(bmp, 2);
  PutWord(bmp, 1);
  PutWord(bmp, 24);
  for (int i = 0; i < 6; ++i) PutDword(bmp, 0);
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 2; ++x) bmp += {static_cast<char>(colour.blue), static_cast<char>(colour.green), static_cast<char>(colour.red)};
    bmp += std::string(2, '\0');  // rows end on four bytes
  }
  return ByteVector(bmp.begin(), bmp.end());
}

ByteVector ThemeFile(const std::string& wallpaperUtf8, bool utf16) {
  std::string text = "[Theme]\r\nDisplayName=Probe\r\n\r\n[Control Panel\\Desktop]\r\n";
  if (!wallpaperUtf8.empty()) text += "Wallpaper=" + wallpaperUtf8 + "\r\n";
  text += "TileWallpaper=0\r\n\r\n[VisualStyles]\r\nPath=%ResourceDir%\\Themes\\Aero\\Aero.msstyles\r\n";
  if (!utf16) return ByteVector(text.begin(), text.end());
  ByteVector out = {0xFF, 0xFE};
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    if (c >= 0x10000) {
      const char32_t high = 0xD800 + ((c - 0x10000) >> 10), low = 0xDC00 + ((c - 0x10000) & 0x3FF);
      out.insert(out.end(), {static_cast<std::uint8_t>(high), static_cast<std::uint8_t>(high >> 8),
                             static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(low >> 8)});
    } else {
      out.insert(out.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)});
    }
  }
  return out;
}

}  // namespace vistrel::fixtures
