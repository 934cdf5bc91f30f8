#include "art/avatar.h"

#include "art/cell_painter.h"

namespace celbox {

namespace {

constexpr char kCommand = 22;  // ^V
constexpr char kRepeat = 25;   // ^Y
constexpr char kClear = 12;    // ^L
// The colour ^L leaves, as the protocol fixes it.
constexpr uint8_t kClearedAttribute = 3;

uint8_t Byte(std::string_view text, std::size_t at) {
  return static_cast<uint8_t>(text[at]);
}

// Runs shorter than this take no fewer bytes as a run.
constexpr int kShortestRun = 4;

bool IsCommandByte(uint8_t ch) {
  return ch == '\t' || ch == '\n' || ch == '\r' || ch == kClear || ch == kCommand ||
         ch == kRepeat || ch == 26;
}

}  // namespace

bool LooksLikeAvatar(std::string_view head) {
  for (std::size_t at = head.find(kCommand); at != std::string_view::npos && at + 2 < head.size();
       at = head.find(kCommand, at + 1)) {
    if (head[at + 1] == 1) return true;
  }
  return false;
}

ArtRead ReadAvatar(std::string_view file) {
  ArtRead read;
  ArtBytes split = SplitSauce(file);
  // Byte 26 ends the picture where a character would be; as a command's parameter (a colour, a
  // repeat's count) it is one of the command's bytes.
  std::string_view text = split.art;
  const int width = split.sauce && split.sauce->dataType == kSauceCharacter &&
                            split.sauce->tInfo1 > 0 && split.sauce->tInfo1 <= kArtMostColumns
                        ? split.sauce->tInfo1
                        : 80;
  CellPainter painter(width);
  std::size_t cut = 0;  // bytes of a command that the end of the file cut off
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const std::size_t left = text.size() - at - 1;
    if (c == '\x1a') break;
    if (c == kRepeat) {
      if (left < 2) {
        cut = left + 1;
        break;
      }
      for (int n = Byte(text, at + 2); n > 0; --n) painter.put(Byte(text, at + 1));
      at += 2;
      continue;
    }
    if (c == kClear) {
      painter.clear();
      painter.attribute = kClearedAttribute;
      continue;
    }
    if (c != kCommand) {
      painter.text(static_cast<uint8_t>(c));
      continue;
    }
    if (left < 1) {
      cut = 1;
      break;
    }
    const uint8_t command = Byte(text, at + 1);
    // The parameter bytes each command takes; ^V ^Y's pattern says its own length.
    std::size_t parameters = 0;
    switch (command) {
      case 1:
        parameters = 1;
        break;
      case 8:
        parameters = 2;
        break;
      case 10:
      case 11:
        parameters = 5;
        break;
      case 12:
        parameters = 3;
        break;
      case 13:
        parameters = 4;
        break;
      case 25:
        parameters = left >= 2 ? 1u + Byte(text, at + 2) + 1u : 2;
        break;
      default:
        parameters = 0;
    }
    if (left < 1 + parameters) {
      cut = left + 1;
      break;
    }
    std::string_view p = text.substr(at + 2, parameters);
    switch (command) {
      case 1:
        painter.attribute = Byte(p, 0) & 0x7F;
        break;
      case 2:
        painter.attribute |= 0x80;
        break;
      case 3:
        painter.moveTo(painter.row() - 1, painter.column());
        break;
      case 4:
        painter.moveTo(painter.row() + 1, painter.column());
        break;
      case 5:
        painter.moveTo(painter.row(), painter.column() - 1);
        break;
      case 6:
        painter.moveTo(painter.row(), painter.column() + 1);
        break;
      case 7:
        painter.clearToRowEnd();
        break;
      case 8:
        painter.moveTo(Byte(p, 0) - 1, Byte(p, 1) - 1);
        break;
      case 25: {
        std::string_view pattern = p.substr(1, Byte(p, 0));
        for (int n = Byte(p, p.size() - 1); n > 0; --n) {
          for (char ch : pattern) painter.put(static_cast<uint8_t>(ch));
        }
        break;
      }
      case 12:
        painter.fillArea(Byte(p, 1), Byte(p, 2), {32, static_cast<uint8_t>(Byte(p, 0) & 0x7F)});
        break;
      case 13:
        painter.fillArea(Byte(p, 2), Byte(p, 3),
                         {Byte(p, 1), static_cast<uint8_t>(Byte(p, 0) & 0x7F)});
        break;
      default:
        break;  // insert mode and the scrolls of a window leave a stored picture alone
    }
    at += 1 + parameters;
  }
  if (painter.tooTall()) {
    read.error = "it has more than " + std::to_string(kArtMostRows) + " rows";
    read.tooLarge = true;
    return read;
  }
  if (cut > 0) {
    read.notices.push_back("the file ends inside a command; its last " + std::to_string(cut) +
                           " bytes were not loaded");
  }
  ArtImage image = painter.take();
  image.sauce = split.sauce;
  image.ice = split.sauce && (split.sauce->flags & kSauceIceColours);
  read.image = std::move(image);
  return read;
}

std::string WriteAvatar(const ArtImage& image, std::string_view date, std::string& /*error*/) {
  std::string out;
  uint8_t current = 7;  // the colour a reader starts in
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
    for (int column = 0; column < end;) {
      const Cell cell = cells[column];
      if (cell.attr != current) {
        out += kCommand;
        out += '\x01';
        out += static_cast<char>(cell.attr & 0x7F);
        if (cell.attr & 0x80) {
          out += kCommand;
          out += '\x02';
        }
        current = cell.attr;
      }
      int run = 1;
      while (column + run < end && run < 255 && cells[column + run] == cell) ++run;
      // A repeat carries any character, the command bytes too.
      if (run >= kShortestRun || IsCommandByte(cell.ch)) {
        if (run < kShortestRun) run = 1;
        out += kRepeat;
        out += static_cast<char>(cell.ch);
        out += static_cast<char>(run);
      } else {
        run = 1;
        out += static_cast<char>(cell.ch);
      }
      column += run;
    }
    // A full row is left to wrap, as every reader wraps it; a line end would start another row
    // in those that wrap at once.
    wrapped = end == image.width;
    if (!wrapped) out += "\r\n";
  }
  EndWithCharacterRecord(out, image, date, kSauceAvatarType);
  return out;
}

}  // namespace celbox
