#include "image/JpegDcDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "image/AreaResampler.h"
#include "image/JpegDecoder.h"
#include "image/PreviewSize.h"

namespace vistrel {
namespace {

// The same bound on the work of many scans as on libjpeg's path: scans times blocks.
constexpr long long kMaxBlockVisits = 1LL << 27;
constexpr int kMaxComponents = 3;

enum Marker : std::uint8_t {
  kSof0 = 0xC0, kSof2 = 0xC2, kDht = 0xC4, kSof15 = 0xCF, kRst0 = 0xD0, kRst7 = 0xD7, kSoi = 0xD8,
  kEoi = 0xD9, kSos = 0xDA, kDqt = 0xDB, kDri = 0xDD, kApp0 = 0xE0, kApp14 = 0xEE,
};

bool IsSof(std::uint8_t marker) { return marker >= kSof0 && marker <= kSof15 && marker != kDht && marker != 0xC8 && marker != 0xCC; }

struct Failed {};  // thrown inside the decoder only, caught at its surface

[[noreturn]] void Fail() { throw Failed{}; }

// A Huffman table as the decoder looks codes up: codes of up to 9 bits in one step, longer
// ones by length.
struct HuffmanTable {
  static constexpr int kFastBits = 9;
  bool defined = false;
  std::array<std::uint16_t, 1 << kFastBits> fast{};  // (length << 8) | symbol; 0: longer code
  std::array<std::int32_t, 17> maxCode{};             // largest code of each length, -1: none
  std::array<std::int32_t, 17> firstIndex{};          // index in symbols of the first code
  std::array<std::int32_t, 17> firstCode{};
  std::array<std::uint8_t, 256> symbols{};
};

// The file as far as the decoder has got: bytes from memory, or from a source read a chunk at a
// time as the decoder moves on, so that a progressive file is read from the disk only up to the
// end of its DC scans. A read that fails fails the decode.
class JpegInput {
 public:
  explicit JpegInput(Bytes file) : loaded_(file), size_(file.size()) {}
  explicit JpegInput(ByteSource& source) : source_(&source), size_(source.Size()) {}

  // Whether the file holds the bytes before `end`; they are loaded when it does.
  bool Has(std::size_t end) {
    if (end <= loaded_.size()) return true;
    if (!source_ || end > size_) return false;
    Load(end);
    return true;
  }
  std::uint8_t operator[](std::size_t at) const { return loaded_[at]; }
  const std::uint8_t* At(std::size_t at) const { return loaded_.data() + at; }

  // Where the next marker (not a stuffed byte, not a fill byte) starts, or the file's end.
  std::size_t NextMarker(std::size_t from) {
    for (;;) {
      while (from < loaded_.size()) {
        const void* found = std::memchr(loaded_.data() + from, 0xFF, loaded_.size() - from);
        if (!found) {
          from = loaded_.size();
          break;
        }
        from = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - loaded_.data());
        if (!Has(from + 2)) return size_;
        if (loaded_[from + 1] != 0x00 && loaded_[from + 1] != 0xFF) return from;
        from += 1;
      }
      if (!Has(from + 1)) return size_;
    }
  }

 private:
  // A chunk large enough that the reads cost little beside the decoding.
  static constexpr std::size_t kChunk = std::size_t{1} << 18;

  void Load(std::size_t end) {
    // Room for the whole file at once, so that nothing read is ever copied again; only what is
    // written to takes memory.
    if (!buffer_) buffer_.reset(new std::uint8_t[size_]);
    const std::size_t target = std::min<std::uint64_t>(size_, std::max(end, loaded_.size() + kChunk));
    const std::size_t from = loaded_.size();
    const std::optional<std::size_t> read =
        source_->ReadAt(from, std::span<std::uint8_t>(buffer_.get() + from, target - from));
    if (!read || *read != target - from) Fail();
    loaded_ = Bytes(buffer_.get(), target);
  }

  ByteSource* source_ = nullptr;
  std::unique_ptr<std::uint8_t[]> buffer_;
  Bytes loaded_;
  std::size_t size_;
};

// Reads the entropy-coded bits of one scan: stuffed zero bytes dropped, stopping at a marker.
// Bits wanted beyond the data read as zeros and mark the scan as overrun, which is how libjpeg
// tells that data is missing.
class BitReader {
 public:
  BitReader(JpegInput& file, std::size_t position) : file_(file), position_(position) {}

  std::size_t Position() const { return position_; }
  bool Overrun() const { return overrun_; }

  std::uint32_t Peek(int bits) {
    if (count_ < bits) Fill();
    return static_cast<std::uint32_t>(buffer_ >> (64 - bits));
  }
  void Skip(int bits) {
    buffer_ <<= bits;
    count_ -= bits;
    if (count_ < padding_) {
      overrun_ = true;
      padding_ = count_;
    }
  }
  int Bits(int bits) {
    if (bits == 0) return 0;
    const auto value = static_cast<int>(Peek(bits));
    Skip(bits);
    return value;
  }
  // A DC difference: `bits` bits, the leading 0 meaning negative.
  int Difference(int bits) {
    const int value = Bits(bits);
    return bits && value < (1 << (bits - 1)) ? value - (1 << bits) + 1 : value;
  }
  int Symbol(const HuffmanTable& table) {
    const std::uint16_t entry = table.fast[Peek(HuffmanTable::kFastBits)];
    if (entry) {
      Skip(entry >> 8);
      return entry & 0xFF;
    }
    const auto code = static_cast<std::int32_t>(Peek(16));
    for (int length = HuffmanTable::kFastBits + 1; length <= 16; ++length) {
      const std::int32_t prefix = code >> (16 - length);
      if (prefix <= table.maxCode[length]) {
        Skip(length);
        return table.symbols[static_cast<std::size_t>(table.firstIndex[length] + prefix - table.firstCode[length])];
      }
    }
    Fail();  // no such code
  }

  // The restart marker that must follow an interval, its number counting 0 to 7.
  void Restart(int number) {
    buffer_ = 0;
    count_ = padding_ = 0;
    atMarker_ = false;
    position_ = file_.NextMarker(position_);
    if (!file_.Has(position_ + 2) || file_[position_ + 1] != kRst0 + number) Fail();
    position_ += 2;
  }

 private:
  void Fill() {
    while (count_ <= 56) {
      std::uint64_t byte = 0;
      if (!atMarker_ && file_.Has(position_ + 1)) {
        byte = file_[position_];
        if (byte != 0xFF) {
          ++position_;
        } else if (file_.Has(position_ + 2) && file_[position_ + 1] == 0x00) {
          position_ += 2;
        } else {
          atMarker_ = true;
          continue;
        }
      } else {
        padding_ += 8;
      }
      buffer_ |= byte << (56 - count_);
      count_ += 8;
    }
  }

  JpegInput& file_;
  std::size_t position_;
  std::uint64_t buffer_ = 0;
  int count_ = 0;    // bits in buffer_, from the top
  int padding_ = 0;  // of those, zeros put in after the data
  bool atMarker_ = false;
  bool overrun_ = false;
};

struct Component {
  int id = 0;
  int horizontal = 1;  // sampling factors
  int vertical = 1;
  int quantTable = 0;
  int dcTable = 0;
  int widthInBlocks = 0;   // the blocks a scan of this component alone visits
  int heightInBlocks = 0;
  int stride = 0;          // blocks per row as stored: whole MCUs
  std::vector<std::int16_t> dc;
  int quant = -1;          // the DC quantizer, fixed by the component's first scan as libjpeg does
  int predictor = 0;
  bool seen = false;       // its first DC scan has been read
  int lowBit = 0;          // the lowest DC bit known so far
};

enum class ColourSpace { Grey, YCbCr, Rgb };

class DcDecoder {
 public:
  DcDecoder(JpegInput& file, const StopRequest& stop) : file_(file), stop_(stop) {}

  // Reads the header up to the frame. NotForThisPath for files that go to libjpeg.
  JpegDcOutcome ReadFrame() {
    if (!file_.Has(4) || file_[0] != 0xFF || file_[1] != kSoi) return JpegDcOutcome::NotForThisPath;
    position_ = 2;
    for (;;) {
      const std::uint8_t marker = NextMarker();
      if (IsSof(marker)) {
        if (marker != kSof2) return JpegDcOutcome::NotForThisPath;
        return ReadSof() ? JpegDcOutcome::Decoded : JpegDcOutcome::NotForThisPath;
      }
      if (marker == kSos || marker == kEoi) Fail();  // no frame before the data
      ReadSegment(marker);
    }
  }

  int SourceWidth() const { return width_; }
  int SourceHeight() const { return height_; }
  int Width() const { return (width_ + 7) / 8; }
  int Height() const { return (height_ + 7) / 8; }

  // Reads scans until the DC of every component is complete, or the file ends.
  void ReadScans() {
    if (!IsWithinImageCaps(width_, height_)) Fail();
    long long blocks = 0;
    for (Component& c : components_) {
      c.dc.assign(static_cast<std::size_t>(c.stride) * mcuRows_ * c.vertical, 0);
      blocks += static_cast<long long>(c.widthInBlocks) * c.heightInBlocks;
    }
    int scans = 0;
    while (!Complete()) {
      const std::uint8_t marker = NextMarker();
      if (marker == kEoi) break;
      if (IsSof(marker)) Fail();  // a second frame
      if (marker != kSos) {
        ReadSegment(marker);
        continue;
      }
      ++scans;
      if (scans > kMaxJpegScans || scans * blocks > kMaxBlockVisits) Fail();
      ReadScan();
    }
    // A scan must have given every component its DC; a file cut off before the DC is complete
    // is damaged (libjpeg's path refuses truncated files too).
    for (const Component& c : components_) {
      if (!c.seen) Fail();
    }
    if (!Complete() && !sawEnd_) Fail();
  }

  // One row of the 1/8 picture, RGB.
  void Row(int y, std::uint8_t* rgb) const {
    const int columns = Width();
    // A component at a lower resolution gives each of its blocks' pixels the block's value,
    // as libjpeg does at 1/8: the exact mean of the area the block covers, which is what the
    // area resampler wants (spreading it towards the neighbours, as "fancy" upsampling does,
    // puts the previews further from the full decode).
    std::array<const std::int16_t*, kMaxComponents> rows{};
    std::array<int, kMaxComponents> quant{}, stepX{};
    for (std::size_t i = 0; i < components_.size(); ++i) {
      const Component& c = components_[i];
      rows[i] = c.dc.data() + static_cast<std::size_t>(y / (maxVertical_ / c.vertical)) * c.stride;
      quant[i] = c.quant;
      stepX[i] = maxHorizontal_ / c.horizontal;
    }
    // libjpeg's 1 x 1 inverse DCT: the dequantized DC over 8, rounded, around 128.
    auto sample = [&](std::size_t i, int x) {
      const long long value = (static_cast<long long>(rows[i][x / stepX[i]]) * quant[i] + 4) >> 3;
      return static_cast<int>(std::clamp<long long>(value + 128, 0, 255));
    };
    for (int x = 0; x < columns; ++x, rgb += 3) {
      if (colourSpace_ == ColourSpace::Grey) {
        rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint8_t>(sample(0, x));
        continue;
      }
      const int a = sample(0, x), b = sample(1, x), c = sample(2, x);
      if (colourSpace_ == ColourSpace::Rgb) {
        rgb[0] = static_cast<std::uint8_t>(a);
        rgb[1] = static_cast<std::uint8_t>(b);
        rgb[2] = static_cast<std::uint8_t>(c);
        continue;
      }
      YccToRgb(a, b, c, rgb);
    }
  }

 private:
  // libjpeg's conversion, in its fixed-point steps, so that both paths give the same colours.
  static void YccToRgb(int y, int cb, int cr, std::uint8_t* rgb) {
    constexpr int kScaleBits = 16;
    constexpr long long kHalf = 1LL << (kScaleBits - 1);
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): libjpeg's FIX() exactly, on positive constants
    auto fix = [](double v) { return static_cast<long long>(v * (1LL << kScaleBits) + 0.5); };
    const long long x = cr - 128, z = cb - 128;
    const long long red = (fix(1.40200) * x + kHalf) >> kScaleBits;
    const long long blue = (fix(1.77200) * z + kHalf) >> kScaleBits;
    const long long green = (-fix(0.34414) * z + kHalf - fix(0.71414) * x) >> kScaleBits;
    rgb[0] = static_cast<std::uint8_t>(std::clamp<long long>(y + red, 0, 255));
    rgb[1] = static_cast<std::uint8_t>(std::clamp<long long>(y + green, 0, 255));
    rgb[2] = static_cast<std::uint8_t>(std::clamp<long long>(y + blue, 0, 255));
  }

  bool Complete() const {
    for (const Component& c : components_) {
      if (!c.seen || c.lowBit > 0) return false;
    }
    return true;
  }

  std::uint8_t Byte() {
    if (!file_.Has(position_ + 1)) Fail();
    return file_[position_++];
  }
  int Word() {
    const int high = Byte();
    return high << 8 | Byte();
  }

  // The next marker; bytes before it that are no marker are skipped, as libjpeg does. The end
  // of the file counts as an end marker only where the file had one.
  std::uint8_t NextMarker() {
    position_ = file_.NextMarker(position_);
    if (!file_.Has(position_ + 2)) Fail();
    const std::uint8_t marker = file_[position_ + 1];
    position_ += 2;
    if (marker == kEoi) sawEnd_ = true;
    return marker;
  }

  // A marker segment other than a frame or scan header: the tables this path needs are kept,
  // the rest is skipped.
  void ReadSegment(std::uint8_t marker) {
    if (marker >= kRst0 && marker <= kRst7) return;  // stray restart markers carry no length
    if (marker == kSoi || marker == kEoi) Fail();
    const std::size_t start = position_;
    const int length = Word();
    if (length < 2 || !file_.Has(start + static_cast<std::size_t>(length))) Fail();
    const std::size_t end = start + static_cast<std::size_t>(length);
    if (marker == kDht) {
      while (position_ < end) ReadHuffmanTable(end);
    } else if (marker == kDqt) {
      while (position_ < end) {
        const int info = Byte();
        const int precision = info >> 4, table = info & 15;
        if (precision > 1 || table > 3) Fail();
        const int first = precision ? Word() : Byte();  // the DC quantizer comes first in any order
        quant_[table] = first;
        position_ += (precision ? 2 : 1) * 63;
        if (position_ > end) Fail();
      }
    } else if (marker == kDri) {
      restartInterval_ = Word();
    } else if (marker == kApp0) {
      // As libjpeg, which takes only a segment of at least 14 bytes for JFIF.
      if (length >= 16 && std::memcmp(file_.At(position_), "JFIF\0", 5) == 0) sawJfif_ = true;
    } else if (marker == kApp14) {
      if (length >= 14 && std::memcmp(file_.At(position_), "Adobe", 5) == 0) {
        sawAdobe_ = true;
        adobeTransform_ = file_[position_ + 11];
      }
    }
    position_ = end;
  }

  void ReadHuffmanTable(std::size_t end) {
    const int info = Byte();
    const int tableClass = info >> 4, index = info & 15;
    if (tableClass > 1 || index > 3) Fail();
    std::array<int, 17> counts{};
    int total = 0;
    for (int length = 1; length <= 16; ++length) total += counts[length] = Byte();
    if (total > 256 || position_ + static_cast<std::size_t>(total) > end) Fail();
    if (tableClass == 1) {  // AC tables are not needed here
      position_ += static_cast<std::size_t>(total);
      return;
    }
    HuffmanTable& table = dcTables_[index];
    table = HuffmanTable{};
    for (int i = 0; i < total; ++i) {
      table.symbols[i] = Byte();
      if (table.symbols[i] > 15) Fail();  // no DC difference has more bits
    }
    std::int32_t code = 0;
    int next = 0;
    for (int length = 1; length <= 16; ++length) {
      table.firstIndex[length] = next;
      table.firstCode[length] = code;
      for (int n = 0; n < counts[length]; ++n, ++code, ++next) {
        if (code >= (1 << length)) Fail();
        if (length <= HuffmanTable::kFastBits) {
          const int shift = HuffmanTable::kFastBits - length;
          for (int fill = 0; fill < (1 << shift); ++fill) {
            table.fast[static_cast<std::size_t>((code << shift) | fill)] =
                static_cast<std::uint16_t>(length << 8 | table.symbols[next]);
          }
        }
      }
      table.maxCode[length] = counts[length] ? code - 1 : -1;
      // Codes that fill their length up to all ones: libjpeg refuses such a table.
      if (counts[length] && code >= (1 << length)) Fail();
      code <<= 1;
    }
    table.defined = true;
  }

  bool ReadSof() {
    Word();  // length
    const int precision = Byte();
    height_ = Word();
    width_ = Word();
    const int count = Byte();
    if (precision != 8 || (count != 1 && count != 3)) return false;
    for (int i = 0; i < count; ++i) {
      Component c;
      c.id = Byte();
      const int sampling = Byte();
      c.horizontal = sampling >> 4;
      c.vertical = sampling & 15;
      c.quantTable = Byte();
      if (c.horizontal < 1 || c.horizontal > 4 || c.vertical < 1 || c.vertical > 4 || c.quantTable > 3) Fail();
      components_.push_back(c);
    }
    for (const Component& c : components_) {
      maxHorizontal_ = std::max(maxHorizontal_, c.horizontal);
      maxVertical_ = std::max(maxVertical_, c.vertical);
    }
    // Sampling factors that do not divide the largest: libjpeg's path decides.
    for (const Component& c : components_) {
      if (maxHorizontal_ % c.horizontal || maxVertical_ % c.vertical) return false;
    }
    if (count == 1) {
      // A lone component is always scanned block by block, whatever its factors say.
      components_[0].horizontal = components_[0].vertical = maxHorizontal_ = maxVertical_ = 1;
    }
    if (width_ < 1 || height_ < 1) Fail();
    mcuColumns_ = (width_ + 8 * maxHorizontal_ - 1) / (8 * maxHorizontal_);
    mcuRows_ = (height_ + 8 * maxVertical_ - 1) / (8 * maxVertical_);
    for (Component& c : components_) {
      const long long samplesWide = (static_cast<long long>(width_) * c.horizontal + maxHorizontal_ - 1) / maxHorizontal_;
      const long long samplesHigh = (static_cast<long long>(height_) * c.vertical + maxVertical_ - 1) / maxVertical_;
      c.widthInBlocks = static_cast<int>((samplesWide + 7) / 8);
      c.heightInBlocks = static_cast<int>((samplesHigh + 7) / 8);
      c.stride = mcuColumns_ * c.horizontal;
    }
    colourSpace_ = ChooseColourSpace();
    return true;
  }

  // As libjpeg guesses it: JFIF means YCbCr, Adobe's transform 0 means RGB, and so do the
  // component names R, G, B; YCbCr otherwise.
  ColourSpace ChooseColourSpace() const {
    if (components_.size() == 1) return ColourSpace::Grey;
    if (sawJfif_) return ColourSpace::YCbCr;
    if (sawAdobe_) return adobeTransform_ == 0 ? ColourSpace::Rgb : ColourSpace::YCbCr;
    if (components_[0].id == 'R' && components_[1].id == 'G' && components_[2].id == 'B') return ColourSpace::Rgb;
    return ColourSpace::YCbCr;
  }

  void ReadScan() {
    const std::size_t start = position_;
    const int length = Word();
    if (length < 2 || !file_.Has(start + static_cast<std::size_t>(length))) Fail();
    const int count = Byte();
    if (count < 1 || count > static_cast<int>(components_.size()) || length != 6 + 2 * count) Fail();
    std::vector<Component*> inScan;
    for (int i = 0; i < count; ++i) {
      const int id = Byte();
      const int tables = Byte();
      auto found = std::find_if(components_.begin(), components_.end(), [&](const Component& c) { return c.id == id; });
      if (found == components_.end() || std::find(inScan.begin(), inScan.end(), &*found) != inScan.end()) Fail();
      found->dcTable = tables >> 4;
      if (found->dcTable > 3) Fail();
      inScan.push_back(&*found);
    }
    const int spectralStart = Byte();
    const int spectralEnd = Byte();
    const int approximation = Byte();
    const int high = approximation >> 4, low = approximation & 15;
    position_ = start + static_cast<std::size_t>(length);
    if (spectralStart != 0) {
      // AC coefficients: not needed at 1/8. Their data is passed over to the next marker.
      position_ = file_.NextMarker(position_);
      return;
    }
    if (spectralEnd != 0 || low > 13) Fail();
    for (Component* c : inScan) {
      if (high == 0) {
        if (quant_[c->quantTable] < 0) Fail();
        c->quant = quant_[c->quantTable];
        if (!dcTables_[c->dcTable].defined) Fail();
      } else if (!c->seen) {
        Fail();  // refining what was never sent
      }
    }
    DecodeDc(inScan, high == 0, low);
    for (Component* c : inScan) {
      c->seen = true;
      c->lowBit = high == 0 ? low : std::min(c->lowBit, low);
    }
  }

  void DecodeDc(const std::vector<Component*>& inScan, bool first, int low) {
    BitReader bits(file_, position_);
    for (Component* c : inScan) c->predictor = 0;
    const bool interleaved = inScan.size() > 1;
    const int columns = interleaved ? mcuColumns_ : inScan[0]->widthInBlocks;
    const int rows = interleaved ? mcuRows_ : inScan[0]->heightInBlocks;
    int untilRestart = restartInterval_;
    int restartNumber = 0;
    const std::int32_t refinement = 1 << low;

    auto block = [&](Component& c, std::int16_t& value) {
      if (first) {
        const int size = bits.Symbol(dcTables_[c.dcTable]);
        // Wrapping like libjpeg's 16-bit coefficients, without overflowing on hostile data.
        c.predictor = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.predictor) +
                                                static_cast<std::uint32_t>(bits.Difference(size)));
        value = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(c.predictor) << low));
      } else if (bits.Bits(1)) {
        value = static_cast<std::int16_t>(value | refinement);
      }
    };

    for (int row = 0; row < rows; ++row) {
      if (IsStopRequested(stop_)) Fail();
      for (int column = 0; column < columns; ++column) {
        if (restartInterval_ && untilRestart == 0) {
          bits.Restart(restartNumber);
          restartNumber = (restartNumber + 1) & 7;
          untilRestart = restartInterval_;
          for (Component* c : inScan) c->predictor = 0;
        }
        if (interleaved) {
          for (Component* c : inScan) {
            for (int v = 0; v < c->vertical; ++v) {
              std::int16_t* line = c->dc.data() + static_cast<std::size_t>(row * c->vertical + v) * c->stride;
              for (int h = 0; h < c->horizontal; ++h) block(*c, line[column * c->horizontal + h]);
            }
          }
        } else {
          Component& c = *inScan[0];
          block(c, c.dc[static_cast<std::size_t>(row) * c.stride + column]);
        }
        if (bits.Overrun()) Fail();
        --untilRestart;
      }
    }
    position_ = bits.Position();
  }

  JpegInput& file_;
  const StopRequest& stop_;
  std::size_t position_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<Component> components_;
  int maxHorizontal_ = 1;
  int maxVertical_ = 1;
  int mcuColumns_ = 0;
  int mcuRows_ = 0;
  std::array<int, 4> quant_{-1, -1, -1, -1};
  std::array<HuffmanTable, 4> dcTables_{};
  int restartInterval_ = 0;
  bool sawJfif_ = false;
  bool sawAdobe_ = false;
  int adobeTransform_ = -1;
  bool sawEnd_ = false;
  ColourSpace colourSpace_ = ColourSpace::YCbCr;
};

template <typename RowSink>
JpegDcOutcome Decode(JpegInput& file, int targetWidth, int targetHeight, const StopRequest& stop, RowSink&& sink) {
  try {
    DcDecoder decoder(file, stop);
    const JpegDcOutcome frame = decoder.ReadFrame();
    if (frame != JpegDcOutcome::Decoded) return frame;
    if (targetWidth > 0 && ChooseJpegScale(decoder.SourceWidth(), decoder.SourceHeight(), targetWidth, targetHeight) != 1)
      return JpegDcOutcome::NotForThisPath;
    decoder.ReadScans();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(decoder.Width()) * 3);
    sink.Start(decoder.Width(), decoder.Height());
    for (int y = 0; y < decoder.Height(); ++y) {
      if (IsStopRequested(stop)) return JpegDcOutcome::Broken;
      decoder.Row(y, row.data());
      sink.Row(y, row.data());
    }
    return JpegDcOutcome::Decoded;
  } catch (const Failed&) {
    return JpegDcOutcome::Broken;
  }
}

}  // namespace

JpegDcOutcome DecodeJpegEighth(Bytes file, std::optional<RgbImage>& picture) {
  struct Sink {
    std::optional<RgbImage>& picture;
    void Start(int width, int height) {
      picture.emplace();
      picture->width = width;
      picture->height = height;
      picture->pixels.resize(static_cast<std::size_t>(width) * height * 3);
    }
    void Row(int y, const std::uint8_t* rgb) {
      std::memcpy(&picture->pixels[static_cast<std::size_t>(y) * picture->width * 3], rgb,
                  static_cast<std::size_t>(picture->width) * 3);
    }
  } sink{picture};
  picture.reset();
  JpegInput input(file);
  const JpegDcOutcome outcome = Decode(input, 0, 0, StopRequest{}, sink);
  if (outcome != JpegDcOutcome::Decoded) picture.reset();
  return outcome;
}

namespace {

template <typename Input>
JpegDcOutcome ResampleByDc(Input&& file, int width, int height, std::optional<RgbImage>& picture,
                           const StopRequest& stop) {
  struct Sink {
    int width, height;
    std::optional<AreaResampler> resampler;
    void Start(int sourceWidth, int sourceHeight) { resampler.emplace(sourceWidth, sourceHeight, width, height); }
    void Row(int y, const std::uint8_t* rgb) { resampler->AddRow(y, rgb); }
  } sink{width, height, std::nullopt};
  picture.reset();
  JpegInput input(file);
  const JpegDcOutcome outcome = Decode(input, width, height, stop, sink);
  if (outcome == JpegDcOutcome::Decoded) picture = sink.resampler->Finish();
  return outcome;
}

}  // namespace

JpegDcOutcome ResampleJpegByDc(Bytes file, int width, int height, std::optional<RgbImage>& picture,
                               const StopRequest& stop) {
  return ResampleByDc(file, width, height, picture, stop);
}

JpegDcOutcome ResampleJpegByDc(ByteSource& file, int width, int height, std::optional<RgbImage>& picture,
                               const StopRequest& stop) {
  return ResampleByDc(file, width, height, picture, stop);
}

}  // namespace vistrel
