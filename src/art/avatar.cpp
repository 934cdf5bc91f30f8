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
  std::string_view text = split.art.substr(0, split.art.find('\x1a'));
  const int width = split.sauce && split.sauce->dataType == kSauceCharacter &&
                            split.sauce->tInfo1 > 0 && split.sauce->tInfo1 <= kArtMostColumns
                        ? split.sauce->tInfo1
                        : 80;
  CellPainter painter(width);
  std::size_t cut = 0;  // bytes of a command that the end of the file cut off
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const std::size_t left = text.size() - at - 1;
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
      switch (c) {
        case '\r':
          painter.carriageReturn();
          break;
        case '\n':
          painter.lineFeed();
          break;
        case '\t':
          painter.tab();
          break;
        default:
          painter.put(static_cast<uint8_t>(c));
      }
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

}  // namespace celbox
