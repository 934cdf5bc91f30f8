#include "art/pcboard.h"

#include "art/cell_painter.h"

namespace celbox {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The colour code at `at` (on its '@'): the attribute, or -1.
int ColourCode(std::string_view text, std::size_t at) {
  if (at + 3 >= text.size() || (text[at + 1] != 'X' && text[at + 1] != 'x')) return -1;
  int high = HexDigit(text[at + 2]);
  int low = HexDigit(text[at + 3]);
  return high < 0 || low < 0 ? -1 : high << 4 | low;
}

// The width the record gives a character picture, else 80.
int TextWidth(const std::optional<SauceRecord>& sauce) {
  if (sauce && sauce->dataType == kSauceCharacter && sauce->tInfo1 > 0 &&
      sauce->tInfo1 <= kArtMostColumns) {
    return sauce->tInfo1;
  }
  return 80;
}

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

bool LooksLikePcBoard(std::string_view head) {
  for (std::size_t at = head.find('@'); at != std::string_view::npos; at = head.find('@', at + 1)) {
    if (ColourCode(head, at) >= 0) return true;
  }
  return false;
}

ArtRead ReadPcBoard(std::string_view file) {
  ArtRead read;
  ArtBytes split = SplitSauce(file);
  std::string_view text = split.art.substr(0, split.art.find('\x1a'));
  CellPainter painter(TextWidth(split.sauce));
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '@') {
      if (int colour = ColourCode(text, at); colour >= 0) {
        painter.attribute = static_cast<uint8_t>(colour);
        at += 3;
        continue;
      }
      if (text.substr(at).starts_with("@CLS@")) {
        painter.clear();
        at += 4;
        continue;
      }
      if (text.substr(at).starts_with("@POS:")) {
        std::size_t end = text.find('@', at + 5);
        std::string_view digits =
            text.substr(at + 5, end == std::string_view::npos ? 0 : end - at - 5);
        if (!digits.empty() && digits.size() <= 4 &&
            digits.find_first_not_of("0123456789") == std::string_view::npos) {
          painter.moveTo(painter.row(), std::stoi(std::string(digits)) - 1);
          at = end;
          continue;
        }
      }
      // Any other @ is a character of the picture (the BBS's macros are not art).
    }
    painter.text(static_cast<uint8_t>(c));
  }
  if (painter.tooTall()) {
    read.error = "it has more than " + std::to_string(kArtMostRows) + " rows";
    read.tooLarge = true;
    return read;
  }
  ArtImage image = painter.take();
  image.sauce = split.sauce;
  image.ice = split.sauce && (split.sauce->flags & kSauceIceColours);
  read.image = std::move(image);
  return read;
}

std::string WritePcBoard(const ArtImage& image, std::string_view date, std::string& error) {
  std::string out;
  uint8_t current = 7;  // the colour a reader starts in
  auto colour = [&](uint8_t attr) {
    out += "@X";
    out += kHex[attr >> 4];
    out += kHex[attr & 15];
    current = attr;
  };
  bool wrapped = false;
  for (int row = 0; row < image.height; ++row) {
    const Cell* cells = &image.at(row, 0);
    // Blanks in grey on black at a row's end are what a reader fills in; the last row is
    // written whole, so that the picture keeps its height.
    int end = image.width;
    if (row + 1 < image.height) {
      while (end > 0 && cells[end - 1] == Cell{32, 7}) --end;
    }
    // After a full row the next character wraps to this one: a row there starts with one.
    if (wrapped && end == 0) end = 1;
    for (int column = 0; column < end; ++column) {
      const Cell cell = cells[column];
      if (cell.ch == '\t' || cell.ch == '\n' || cell.ch == '\r' || cell.ch == 26) {
        error = "a PCBoard text cannot carry character " + std::to_string(cell.ch) + " (row " +
                std::to_string(row + 1) + ", column " + std::to_string(column + 1) + ")";
        return "";
      }
      if (cell.attr != current) colour(cell.attr);
      out += static_cast<char>(cell.ch);
      // A code after an @ keeps the characters that follow it (on this row or, after a wrap,
      // the next) from reading as a command.
      if (cell.ch == '@') colour(current);
    }
    // A full row is left to wrap, as every reader wraps it; a line end would start another row
    // in those that wrap at once.
    wrapped = end == image.width;
    if (!wrapped) out += "\r\n";
  }
  EndWithCharacterRecord(out, image, date, kSaucePcBoardType);
  return out;
}

}  // namespace celbox
