#include "art/xbin.h"

#include <algorithm>

namespace celbox {

namespace {

constexpr std::string_view kId("XBIN\x1a", 5);
constexpr std::size_t kHeader = 11;
constexpr std::size_t kPaletteBytes = 48;
constexpr uint8_t kHasPalette = 0x01;
constexpr uint8_t kHasFont = 0x02;
constexpr uint8_t kCompressed = 0x04;
constexpr uint8_t kNonBlink = 0x08;
constexpr uint8_t kFont512 = 0x10;
constexpr int kLongestRun = 64;

int Word(std::string_view bytes, std::size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

struct Header {
  int width = 0;
  int height = 0;
  int fontHeight = 16;
  uint8_t flags = 0;
  std::size_t fontBytes() const {
    if ((flags & kHasFont) == 0) return 0;
    return static_cast<std::size_t>(fontHeight) * ((flags & kFont512) ? 512 : 256);
  }
  std::size_t dataOffset() const {
    return kHeader + ((flags & kHasPalette) ? kPaletteBytes : 0) + fontBytes();
  }
};

// The header, or why it cannot be read.
std::string ReadHeader(std::string_view art, Header& header) {
  if (art.size() < kHeader || !art.starts_with(kId)) return "not an XBin file";
  header.width = Word(art, 5);
  header.height = Word(art, 7);
  header.fontHeight = static_cast<uint8_t>(art[9]);
  header.flags = static_cast<uint8_t>(art[10]);
  // Height 0 is the VGA's own 16, as readers take it.
  if (header.fontHeight == 0) header.fontHeight = 16;
  if (header.fontHeight > 32) {
    return "its font is " + std::to_string(header.fontHeight) + " pixels high (at most 32)";
  }
  if (header.width == 0 || header.height == 0) return "its header says it has no cells";
  if (header.width > kArtMostColumns || header.height > kArtMostRows) {
    return "it is " + std::to_string(header.width) + " x " + std::to_string(header.height) +
           " cells, more than " + std::to_string(kArtMostColumns) + " x " +
           std::to_string(kArtMostRows);
  }
  if (art.size() < header.dataOffset()) return "it ends inside its palette or font";
  return "";
}

// Decodes the cells after the header into `cells` (as many as the picture has at most); the
// bytes of the data taken.
std::size_t ReadCells(std::string_view data, bool compressed, std::size_t want,
                      std::vector<Cell>& cells) {
  std::size_t at = 0;
  if (!compressed) {
    while (cells.size() < want && at + 1 < data.size()) {
      cells.push_back({static_cast<uint8_t>(data[at]), static_cast<uint8_t>(data[at + 1])});
      at += 2;
    }
    return at;
  }
  while (cells.size() < want && at < data.size()) {
    const uint8_t control = static_cast<uint8_t>(data[at]);
    const int kind = control >> 6;
    const std::size_t count = (control & 0x3F) + 1u;
    // The bytes the run takes: literal pairs, a shared byte and the others, or one pair.
    std::size_t need = kind == 0 ? 2 * count : kind == 3 ? 2 : 1 + count;
    if (at + 1 + need > data.size()) break;  // a run cut off by the end of the file
    const char* run = data.data() + at + 1;
    for (std::size_t i = 0; i < count && cells.size() < want; ++i) {
      Cell cell;
      switch (kind) {
        case 0:
          cell = {static_cast<uint8_t>(run[2 * i]), static_cast<uint8_t>(run[2 * i + 1])};
          break;
        case 1:
          cell = {static_cast<uint8_t>(run[0]), static_cast<uint8_t>(run[1 + i])};
          break;
        case 2:
          cell = {static_cast<uint8_t>(run[1 + i]), static_cast<uint8_t>(run[0])};
          break;
        default:
          cell = {static_cast<uint8_t>(run[0]), static_cast<uint8_t>(run[1])};
          break;
      }
      cells.push_back(cell);
    }
    at += 1 + need;
  }
  return at;
}

void AppendWord(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// How many cells from `from` (before `end`, at most a run's worth) share what `same` compares.
template <typename Same>
int RunLength(const Cell* from, const Cell* end, Same same) {
  int n = 1;
  while (from + n < end && n < kLongestRun && same(from[n], from[0])) ++n;
  return n;
}

// One row compressed: a run never crosses a row's end, as readers of the format expect.
void CompressRow(const Cell* row, const Cell* end, std::string& out) {
  auto both = [](Cell a, Cell b) { return a == b; };
  auto character = [](Cell a, Cell b) { return a.ch == b.ch; };
  auto attribute = [](Cell a, Cell b) { return a.attr == b.attr; };
  // A run of two or more of a kind costs less than the same cells as literal pairs.
  auto startsRun = [&](const Cell* at) {
    return RunLength(at, end, character) > 1 || RunLength(at, end, attribute) > 1;
  };
  for (const Cell* at = row; at < end;) {
    int same = RunLength(at, end, both);
    int chars = RunLength(at, end, character);
    int attrs = RunLength(at, end, attribute);
    if (same > 1 && same >= std::max(chars, attrs)) {
      out += static_cast<char>(0xC0 | (same - 1));
      out += static_cast<char>(at->ch);
      out += static_cast<char>(at->attr);
      at += same;
    } else if (chars > 1 && chars >= attrs) {
      out += static_cast<char>(0x40 | (chars - 1));
      out += static_cast<char>(at->ch);
      for (int i = 0; i < chars; ++i) out += static_cast<char>(at[i].attr);
      at += chars;
    } else if (attrs > 1) {
      out += static_cast<char>(0x80 | (attrs - 1));
      out += static_cast<char>(at->attr);
      for (int i = 0; i < attrs; ++i) out += static_cast<char>(at[i].ch);
      at += attrs;
    } else {
      int n = 1;
      while (at + n < end && n < kLongestRun && !startsRun(at + n)) ++n;
      out += static_cast<char>(n - 1);
      for (int i = 0; i < n; ++i) {
        out += static_cast<char>(at[i].ch);
        out += static_cast<char>(at[i].attr);
      }
      at += n;
    }
  }
}

}  // namespace

bool LooksLikeXBin(std::string_view head) {
  return head.starts_with(kId);
}

ArtRead ReadXBin(std::string_view file) {
  ArtRead read;
  ArtBytes split = SplitSauce(file);
  Header header;
  read.error = ReadHeader(split.art, header);
  read.tooLarge = header.width > kArtMostColumns || header.height > kArtMostRows;
  if (!read.error.empty()) return read;
  ArtImage image;
  image.width = header.width;
  image.ice = (header.flags & kNonBlink) != 0;
  image.sauce = split.sauce;
  std::size_t at = kHeader;
  if (header.flags & kHasPalette) {
    ArtPalette palette;
    for (int i = 0; i < 16; ++i) palette[i] = SixBitColour(split.art.substr(at + 3 * i, 3));
    image.palette = palette;
    at += kPaletteBytes;
  }
  if (header.flags & kHasFont) {
    ArtFont font;
    font.height = header.fontHeight;
    font.glyphs = (header.flags & kFont512) ? 512 : 256;
    font.bitmap = std::string(split.art.substr(at, header.fontBytes()));
    image.font = std::move(font);
    at += header.fontBytes();
  }
  const std::size_t want = static_cast<std::size_t>(header.width) * header.height;
  // A header may promise more than the file holds: room for what the bytes can give.
  image.cells.reserve(std::min(want, split.art.size()));
  std::string_view data = split.art.substr(at);
  std::size_t used = ReadCells(data, header.flags & kCompressed, want, image.cells);
  const std::size_t got = image.cells.size();
  image.growTo(RowsFor(got, header.width));
  if (got < want) {
    read.notices.push_back("the file ends after " + std::to_string(got) + " of its " +
                           std::to_string(want) + " cells: " + std::to_string(image.height) +
                           " of its " + std::to_string(header.height) + " rows are loaded");
  }
  if (used < data.size()) {
    read.notices.push_back(std::to_string(data.size() - used) +
                           " bytes after the picture were not loaded");
  }
  read.image = std::move(image);
  return read;
}

std::string WriteXBin(const ArtImage& image, std::string_view date) {
  std::string out(kId);
  AppendWord(out, image.width);
  AppendWord(out, image.height);
  uint8_t flags = kCompressed;
  if (image.palette) flags |= kHasPalette;
  if (image.font) flags |= kHasFont | (image.font->glyphs == 512 ? kFont512 : 0);
  if (image.ice) flags |= kNonBlink;
  out += static_cast<char>(image.font ? image.font->height : 16);
  out += static_cast<char>(flags);
  if (image.palette) {
    for (uint32_t rgb : *image.palette) out += SixBitBytes(rgb);
  }
  if (image.font) out += image.font->bitmap;
  for (int row = 0; row < image.height; ++row) {
    const Cell* first = &image.at(row, 0);
    CompressRow(first, first + image.width, out);
  }
  SauceRecord record = DescribingRecord(image.sauce, date, out.size(), kSauceXBin, 0);
  record.tInfo1 = static_cast<uint16_t>(image.width);
  record.tInfo2 = static_cast<uint16_t>(image.height);
  // XBin carries its font and colour mode in its header: the record's font and flags are unused.
  record.tInfoS.clear();
  record.flags = 0;
  return out + '\x1a' + EncodeSauce(record);
}

std::string XBinSizeFinding(std::string_view art) {
  Header header;
  if (std::string error = ReadHeader(art, header); !error.empty()) return error;
  const std::size_t want = static_cast<std::size_t>(header.width) * header.height;
  std::vector<Cell> cells;
  cells.reserve(std::min(want, art.size()));
  std::string_view data = art.substr(header.dataOffset());
  std::size_t used = ReadCells(data, header.flags & kCompressed, want, cells);
  if (cells.size() < want) {
    return "the header says " + std::to_string(header.width) + " x " +
           std::to_string(header.height) + " cells, the file holds " + std::to_string(cells.size());
  }
  if (used < data.size()) {
    return std::to_string(data.size() - used) + " bytes follow the " +
           std::to_string(header.width) + " x " + std::to_string(header.height) +
           " cells the header says";
  }
  return "";
}

}  // namespace celbox
