#include "art/art_check.h"

#include <algorithm>

#include "art/art_image.h"
#include "art/art_kinds.h"
#include "art/binary_text.h"
#include "art/xbin.h"
#include "base/cp437.h"
#include "base/sauce.h"

namespace celbox {

namespace {

constexpr std::size_t kTextColumns = 80;

// Where a text field holds what a code page 437 record should not: control characters, or
// UTF-8 (a field written as Unicode). Empty when it holds neither.
std::string FieldFault(std::string_view text) {
  for (char c : text) {
    auto code = static_cast<uint8_t>(c);
    if (code < 32 || code == 127) return "holds control character " + std::to_string(code);
  }
  Utf8Decoder decoder;
  bool beyondAscii = false;
  for (char c : text) {
    int32_t character = decoder.feed(static_cast<uint8_t>(c));
    if (character == Utf8Decoder::kMalformed) return "";
    if (character > 127) beyondAscii = true;
  }
  if (beyondAscii && !decoder.midCharacter()) {
    return "holds UTF-8 (\"" + std::string(text) + "\" reads as \"" + Cp437TextUtf8(text) +
           "\" in code page 437)";
  }
  return "";
}

// How a text picture lies on an 80-column screen: the rows that fill 80 columns and are then
// ended by a line end (DOS wraps at the 80th character and the line end adds an empty row, a
// terminal does not), and the rows it takes when nothing moves the cursor. Escape sequences take
// no column; a UTF-8 character takes one.
struct TextLayout {
  std::vector<int> fullRowsEnded;
  int rows = 0;
  bool cursorMoves = false;
};

TextLayout LayOut(std::string_view text, bool utf8) {
  TextLayout layout;
  std::size_t column = 0;
  int row = 1;
  bool written = false;  // something stands on the row
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<uint8_t>(text[at]);
    if (byte == 27 && at + 1 < text.size() && text[at + 1] == '[') {
      at += 2;
      while (at < text.size() &&
             (static_cast<uint8_t>(text[at]) < 0x40 || static_cast<uint8_t>(text[at]) > 0x7E)) {
        ++at;
      }
      if (at < text.size() &&
          std::string_view("ABCDHfJsu").find(text[at]) != std::string_view::npos) {
        layout.cursorMoves = true;
      }
      continue;
    }
    if (byte == '\r' || byte == '\n') {
      if (column == kTextColumns) layout.fullRowsEnded.push_back(row);
      if (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      if (written || column == 0) layout.rows = row;
      ++row;
      column = 0;
      written = false;
      continue;
    }
    if (utf8 && (byte & 0xC0) == 0x80) continue;  // a continuation byte
    if (column == kTextColumns) {
      column = 0;
      ++row;
    }
    ++column;
    written = true;
    layout.rows = row;
  }
  return layout;
}

bool WholeUtf8(std::string_view text) {
  std::string ignored;
  bool high = std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
  return high && Utf8ToCp437(text, ignored);
}

std::string RowList(const std::vector<int>& rows) {
  std::string list;
  const std::size_t shown = std::min<std::size_t>(rows.size(), 5);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) list += ", ";
    list += std::to_string(rows[i]);
  }
  if (rows.size() > shown) list += " and " + std::to_string(rows.size() - shown) + " more";
  return list;
}

}  // namespace

std::vector<ArtFinding> CheckArtFile(std::string_view name, std::string_view file) {
  std::vector<ArtFinding> findings;
  auto find = [&](std::string what, std::string detail) {
    findings.push_back({std::move(what), std::move(detail)});
  };
  const ArtBytes split = SplitSauce(file);
  const std::optional<SauceRecord>& record = split.sauce;
  const ArtKind kind = ArtKindOf(name, split.art, split.art.size(), record);
  // A binary picture may end on byte 26, which its FileSize then counts; a text's 26 is its end.
  const bool binary =
      kind != ArtKind::kNone && kind != ArtKind::kPcBoard && kind != ArtKind::kAvatar;

  if (record) {
    // The picture's bytes end at the end mark before the record, or at the record itself.
    const std::size_t before = split.recordOffset;
    const bool mark = before > 0 && file[before - 1] == '\x1a';
    const std::size_t picture = mark ? before - 1 : before;
    if (record->fileSize != picture && !(binary && mark && record->fileSize == before)) {
      find("SAUCE FileSize", "says " + std::to_string(record->fileSize) +
                                 ", the bytes before the record are " + std::to_string(picture));
    }
    std::string_view rest = file.substr(0, picture);
    if (rest.size() >= kSauceRecordSize &&
        rest.substr(rest.size() - kSauceRecordSize).starts_with("SAUCE00")) {
      find("two SAUCE records", "another record ends the bytes before this one");
    }
    // The comment block: the count the record gives, and the block's ID where it should be.
    const std::size_t recordAt = file.size() - kSauceRecordSize;
    const std::size_t counted = static_cast<uint8_t>(file[recordAt + 104]);
    if (counted > 0 && record->comments.empty()) {
      find("SAUCE comments", "the record counts " + std::to_string(counted) +
                                 " comment lines, but no COMNT block of that size is before it");
    }
    if (counted == 0) {
      for (std::size_t lines = 1; lines <= 255; ++lines) {
        std::size_t block = kSauceCommentId + lines * kSauceCommentLine;
        if (block > recordAt) break;
        if (file.substr(recordAt - block).starts_with("COMNT")) {
          find("SAUCE comments", "a COMNT block of " + std::to_string(lines) +
                                     " lines is before the record, which counts none");
          break;
        }
      }
    }
    const std::pair<const char*, const std::string*> fields[] = {
        {"Title", &record->title}, {"Author", &record->author}, {"Group", &record->group}};
    for (auto [field, text] : fields) {
      if (std::string fault = FieldFault(*text); !fault.empty()) {
        find("SAUCE " + std::string(field), fault);
      }
    }
    for (std::size_t i = 0; i < record->comments.size(); ++i) {
      if (std::string fault = FieldFault(record->comments[i]); !fault.empty()) {
        find("SAUCE comment " + std::to_string(i + 1), fault);
      }
    }
    if (!record->date.empty() &&
        (record->date.size() != 8 ||
         record->date.find_first_not_of("0123456789") != std::string::npos)) {
      // Appended, not "'" + text: g++ 12 warns falsely on that form at -O2 (-Wrestrict).
      std::string detail(1, '\'');
      detail.append(Cp437TextUtf8(record->date)).append("' is not CCYYMMDD");
      find("SAUCE Date", detail);
    }
  }

  if (kind == ArtKind::kXBin) {
    if (std::string finding = XBinSizeFinding(split.art); !finding.empty()) {
      find("XBin size", finding);
    } else if (record && record->dataType == kSauceXBin) {
      ArtRead read = ReadArt(kind, file);
      if (read.image &&
          (record->tInfo1 != read.image->width || record->tInfo2 != read.image->height)) {
        find("SAUCE TInfo", "says " + std::to_string(record->tInfo1) + " x " +
                                std::to_string(record->tInfo2) + ", the header " +
                                std::to_string(read.image->width) + " x " +
                                std::to_string(read.image->height));
      }
    }
  } else if (kind == ArtKind::kBin) {
    const int width = BinWidth(record);
    const std::size_t row = static_cast<std::size_t>(width) * 2;
    if (record && record->dataType == kSauceBinaryText && record->fileType == 0) {
      find("SAUCE FileType", "0 gives a BIN no width; readers take 160 columns");
    }
    if (split.art.size() % row != 0) {
      find("BIN rows", std::to_string(split.art.size()) + " bytes are not whole rows of " +
                           std::to_string(width) + " columns (" + std::to_string(row) +
                           " bytes a row)");
    }
  } else if (kind == ArtKind::kNone || kind == ArtKind::kPcBoard || kind == ArtKind::kAvatar) {
    std::string_view text = split.art.substr(0, split.art.find('\x1a'));
    const TextLayout layout = LayOut(text, WholeUtf8(text));
    if (!layout.fullRowsEnded.empty()) {
      const std::vector<int>& rows = layout.fullRowsEnded;
      find("80-column rows", "row" + std::string(rows.size() > 1 ? "s " : " ") + RowList(rows) +
                                 " fill 80 columns and then end with a line end: DOS shows an "
                                 "empty row after each, a terminal does not");
    }
    int lines = -1;  // the rows the picture takes, where they can be known
    if (kind != ArtKind::kNone) {
      ArtRead read = ReadArt(kind, file);
      if (read.image) lines = read.image->height;
    } else if (!layout.cursorMoves) {
      lines = layout.rows;
    }
    if (record && record->dataType == kSauceCharacter && record->tInfo2 != 0 && lines >= 0 &&
        record->tInfo2 != lines && (record->tInfo1 == 0 || record->tInfo1 == kTextColumns)) {
      find("SAUCE TInfo", "TInfo2 says " + std::to_string(record->tInfo2) +
                              " lines, the picture has " + std::to_string(lines));
    }
  }
  return findings;
}

}  // namespace celbox
