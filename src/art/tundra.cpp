#include "art/tundra.h"

#include <algorithm>
#include <map>

#include "base/pc_colours.h"

namespace celbox {

namespace {

constexpr std::string_view kId("\x18TUNDRA24", 9);
constexpr uint8_t kPosition = 1;
constexpr uint8_t kForeground = 2;
constexpr uint8_t kBackground = 4;
constexpr uint8_t kBoth = 6;

uint32_t BigEndian(std::string_view bytes) {
  uint32_t value = 0;
  for (char c : bytes) value = value << 8 | static_cast<uint8_t>(c);
  return value;
}

struct Painted {
  int row;
  int column;
  uint8_t ch;
  uint32_t foreground;
  uint32_t background;
};

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {16, 8, 0}) {
    int c = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    d += c * c;
  }
  return d;
}

}  // namespace

bool LooksLikeTundra(std::string_view head) {
  return head.starts_with(kId);
}

ArtRead ReadTundra(std::string_view file) {
  ArtRead read;
  ArtBytes split = SplitSauce(file);
  std::string_view art = split.art;
  if (!art.starts_with(kId)) {
    read.error = "not a TundraDraw file";
    return read;
  }
  const int width = 80;
  std::vector<Painted> painted;
  int row = 0;
  int column = 0;
  uint32_t foreground = 0;
  uint32_t background = 0;
  int outside = 0;
  for (std::size_t at = kId.size(); at < art.size();) {
    const uint8_t byte = static_cast<uint8_t>(art[at]);
    std::size_t need = byte == kPosition                            ? 9
                       : byte == kForeground || byte == kBackground ? 6
                       : byte == kBoth                              ? 10
                                                                    : 1;
    if (at + need > art.size()) {
      read.notices.push_back("the file ends inside a command; its last " +
                             std::to_string(art.size() - at) + " bytes were not loaded");
      break;
    }
    std::string_view command = art.substr(at, need);
    at += need;
    if (byte == kPosition) {
      uint32_t toRow = BigEndian(command.substr(1, 4));
      uint32_t toColumn = BigEndian(command.substr(5, 4));
      if (toRow >= static_cast<uint32_t>(kArtMostRows) ||
          toColumn >= static_cast<uint32_t>(width)) {
        ++outside;
        continue;
      }
      row = static_cast<int>(toRow);
      column = static_cast<int>(toColumn);
      continue;
    }
    uint8_t ch = byte;
    if (byte == kForeground || byte == kBoth) foreground = BigEndian(command.substr(3, 3));
    if (byte == kBackground) background = BigEndian(command.substr(3, 3));
    if (byte == kBoth) background = BigEndian(command.substr(7, 3));
    // A colour command carries the character it colours.
    if (need > 1) ch = static_cast<uint8_t>(command[1]);
    if (column == width) {
      column = 0;
      ++row;
    }
    if (row >= kArtMostRows) {
      read.error = "it has more than " + std::to_string(kArtMostRows) + " rows";
      read.tooLarge = true;
      return read;
    }
    painted.push_back({row, column, ch, foreground, background});
    ++column;
  }
  if (outside > 0) {
    read.notices.push_back(std::to_string(outside) +
                           " moves to places outside the picture were left out");
  }

  int rows = 0;
  for (const Painted& cell : painted) rows = std::max(rows, cell.row + 1);
  std::vector<bool> reached(static_cast<std::size_t>(rows) * width);
  for (const Painted& cell : painted)
    reached[static_cast<std::size_t>(cell.row) * width + cell.column] = true;
  const std::size_t unreached =
      static_cast<std::size_t>(std::count(reached.begin(), reached.end(), false));

  // The colours by how many cells use them: the sixteen most used make the palette, and any
  // other is shown as the nearest of them. The cells no command reached are black on black, as
  // the format's canvas is.
  std::map<uint32_t, std::size_t> uses;
  if (unreached > 0) uses[0] += 2 * unreached;
  for (const Painted& cell : painted) {
    ++uses[cell.foreground];
    ++uses[cell.background];
  }
  std::vector<std::pair<std::size_t, uint32_t>> byUse;
  for (auto [rgb, n] : uses) byUse.push_back({n, rgb});
  std::stable_sort(byUse.begin(), byUse.end(), [](auto a, auto b) { return a.first > b.first; });
  ArtPalette palette{};
  std::map<uint32_t, int> index;
  const std::size_t kept = std::min<std::size_t>(byUse.size(), 16);
  for (std::size_t i = 0; i < kept; ++i) {
    palette[i] = byUse[i].second;
    index[byUse[i].second] = static_cast<int>(i);
  }
  std::size_t approximated = 0;
  auto colour = [&](uint32_t rgb) {
    if (auto found = index.find(rgb); found != index.end()) return found->second;
    ++approximated;
    int best = 0;
    for (std::size_t i = 1; i < kept; ++i) {
      if (Distance(palette[i], rgb) < Distance(palette[best], rgb)) best = static_cast<int>(i);
    }
    return best;
  };

  ArtImage image;
  image.width = width;
  image.ice = true;
  image.sauce = split.sauce;
  image.palette = palette;
  image.growTo(rows);
  if (unreached > 0) {
    std::fill(image.cells.begin(), image.cells.end(),
              Cell{32, static_cast<uint8_t>(colour(0) * 0x11)});
  }
  for (const Painted& cell : painted) {
    int fg = colour(cell.foreground);
    int bg = colour(cell.background);
    image.at(cell.row, cell.column) = {cell.ch, static_cast<uint8_t>(bg << 4 | fg)};
  }
  if (approximated > 0) {
    read.notices.push_back("it has " + std::to_string(uses.size()) +
                           " colours, more than sixteen: " + std::to_string(approximated) +
                           " colours of cells were approximated");
  }
  read.image = std::move(image);
  return read;
}

std::string WriteTundra(const ArtImage& image, std::string_view date, std::string& error) {
  constexpr int kWidth = 80;
  if (image.width > kWidth) {
    error = "a TundraDraw file is " + std::to_string(kWidth) + " columns wide, not " +
            std::to_string(image.width);
    return "";
  }
  const ArtPalette palette = image.palette.value_or(kVgaRgb);
  auto rgb = [](std::string& out, uint32_t colour) {
    out += '\0';
    for (int shift : {16, 8, 0}) out += static_cast<char>((colour >> shift) & 0xFF);
  };
  std::string out(kId);
  // The canvas starts black on black; the first cell sets both colours whatever they are.
  bool first = true;
  uint32_t foreground = 0;
  uint32_t background = 0;
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      const Cell cell = column < image.width ? image.at(row, column) : Cell{32, 7};
      const uint32_t fg = palette[cell.attr & 15];
      // The format's backgrounds are sixteen colours.
      const uint32_t bg = palette[cell.attr >> 4];
      const bool newFg = first || fg != foreground;
      const bool newBg = first || bg != background;
      // A character that is a command's code goes inside a colour command.
      const bool command = cell.ch == kPosition || cell.ch == kForeground ||
                           cell.ch == kBackground || cell.ch == kBoth;
      if (newFg && newBg) {
        out += static_cast<char>(kBoth);
        out += static_cast<char>(cell.ch);
        rgb(out, fg);
        rgb(out, bg);
      } else if (newBg) {
        out += static_cast<char>(kBackground);
        out += static_cast<char>(cell.ch);
        rgb(out, bg);
      } else if (newFg || command) {
        out += static_cast<char>(kForeground);
        out += static_cast<char>(cell.ch);
        rgb(out, fg);
      } else {
        out += static_cast<char>(cell.ch);
      }
      first = false;
      foreground = fg;
      background = bg;
    }
  }
  SauceRecord record =
      DescribingRecord(image.sauce, date, out.size(), kSauceCharacter, kSauceTundraType);
  record.tInfo1 = static_cast<uint16_t>(kWidth);
  record.tInfo2 = static_cast<uint16_t>(image.height);
  out += '\x1a';
  out += EncodeSauce(record);
  return out;
}

}  // namespace celbox
