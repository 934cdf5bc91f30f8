#include "art/sauce_edit.h"

#include <algorithm>

#include "art/art_image.h"
#include "art/art_kinds.h"
#include "art/binary_text.h"
#include "base/cp437.h"

namespace celbox {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// UTF-8 as code page 437, each character its twin; empty when done, else why not.
std::string Cp437Field(std::string_view value, std::string_view field, std::size_t most,
                       std::string& out) {
  Utf8Decoder decoder;
  out.clear();
  for (char c : value) {
    int32_t character = decoder.feed(static_cast<uint8_t>(c));
    if (character == Utf8Decoder::kIncomplete) continue;
    if (character == Utf8Decoder::kMalformed) return std::string(field) + " is not UTF-8";
    int code = UnicodeToCp437(static_cast<char32_t>(character));
    if (character < 32 || character == 127) {
      return std::string(field) + " holds a control character";
    }
    if (code < 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(character));
      return std::string(field) + " holds " + hex + ", which code page 437 does not have";
    }
    out += static_cast<char>(code);
  }
  if (decoder.midCharacter()) return std::string(field) + " is not UTF-8";
  if (out.size() > most) {
    return std::string(field) + " is " + std::to_string(out.size()) + " characters long, at most " +
           std::to_string(most);
  }
  return "";
}

bool IsDate(std::string_view date) {
  if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  int month = (date[4] - '0') * 10 + (date[5] - '0');
  int day = (date[6] - '0') * 10 + (date[7] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

int LinesOf(std::string_view art) {
  if (art.empty()) return 0;
  int lines = static_cast<int>(std::count(art.begin(), art.end(), '\n'));
  return art.back() == '\n' ? lines : lines + 1;
}

}  // namespace

std::string SetSauceField(SauceRecord& record, std::string_view assignment) {
  std::size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    // Appended, not "'" + text: g++ 12 warns falsely on that form at -O2 (-Wrestrict).
    std::string fault(1, '\'');
    return fault.append(assignment).append("' is not FIELD=VALUE");
  }
  const std::string field = Lower(assignment.substr(0, equals));
  std::string_view value = assignment.substr(equals + 1);
  std::string text;
  if (field == "title" || field == "author" || field == "group") {
    std::string* target = field == "title"    ? &record.title
                          : field == "author" ? &record.author
                                              : &record.group;
    std::string error = Cp437Field(value, field, field == "title" ? 35 : 20, text);
    if (error.empty()) *target = text;
    return error;
  }
  if (field == "date") {
    if (!value.empty() && !IsDate(value)) {
      return "date '" + std::string(value) + "' is not CCYYMMDD (as 20270105)";
    }
    record.date = std::string(value);
    return "";
  }
  if (field == "comments" || field == "comment") {
    std::vector<std::string> lines;
    for (std::size_t at = 0; !value.empty() && at <= value.size();) {
      std::size_t end = std::min(value.find('\n', at), value.size());
      std::string error =
          Cp437Field(value.substr(at, end - at), "comment line " + std::to_string(lines.size() + 1),
                     kSauceCommentLine, text);
      if (!error.empty()) return error;
      lines.push_back(text);
      at = end + 1;
    }
    if (lines.size() > 255)
      return "comments are " + std::to_string(lines.size()) + " lines, at most 255";
    record.comments = lines;
    return "";
  }
  return "unknown SAUCE field '" + std::string(assignment.substr(0, equals)) +
         "' (title, author, group, date or comments)";
}

SauceRecord NewSauceFor(std::string_view name, std::string_view art, std::string_view date) {
  SauceRecord record;
  record.date = std::string(date);
  record.tInfo1 = record.tInfo2 = 0;
  record.flags = 0;
  const ArtKind kind = ArtKindOf(name, art, art.size(), std::nullopt);
  ArtRead read = kind == ArtKind::kNone ? ArtRead{} : ReadArt(kind, art);
  auto size = [&] {
    if (read.image) {
      record.tInfo1 = static_cast<uint16_t>(read.image->width);
      record.tInfo2 = static_cast<uint16_t>(read.image->height);
    }
  };
  switch (kind) {
    case ArtKind::kXBin:
      record.dataType = kSauceXBin;
      record.fileType = 0;
      size();
      break;
    case ArtKind::kBin:
      record.dataType = kSauceBinaryText;
      record.fileType = kBinDefaultWidth / 2;
      record.flags = kSauceEightPixels;
      record.tInfoS = "IBM VGA";
      break;
    case ArtKind::kTundra:
    case ArtKind::kPcBoard:
    case ArtKind::kAvatar:
      record.dataType = kSauceCharacter;
      record.fileType = kind == ArtKind::kTundra    ? kSauceTundraType
                        : kind == ArtKind::kPcBoard ? kSaucePcBoardType
                                                    : kSauceAvatarType;
      size();
      break;
    case ArtKind::kArtworx:
    case ArtKind::kIceDraw:
      // No type of the record names these: readers know them by their bytes and names.
      record.dataType = 0;
      record.fileType = 0;
      break;
    case ArtKind::kNone: {
      record.dataType = kSauceCharacter;
      const bool ansi =
          art.find("\x1b[") != std::string_view::npos || HasArtExtension(name, ".ANS");
      record.fileType = ansi ? kSauceAnsiType : 0;
      record.tInfo1 = 80;
      record.tInfo2 = static_cast<uint16_t>(std::min(LinesOf(art), 65535));
      record.flags = kSauceEightPixels;
      record.tInfoS = "IBM VGA";
      break;
    }
  }
  return record;
}

std::string WithSauce(std::string_view file, SauceRecord record) {
  ArtBytes split = SplitSauce(file);
  std::string_view art = split.art;
  // A text's own end mark makes way for the one before the record; a binary picture's last
  // byte may be 26 and stays.
  const ArtKind kind = ArtKindOf("", art, art.size(), split.sauce);
  if (!split.sauce && art.ends_with('\x1a') &&
      (kind == ArtKind::kNone || kind == ArtKind::kPcBoard || kind == ArtKind::kAvatar)) {
    art.remove_suffix(1);
  }
  record.fileSize = static_cast<uint32_t>(art.size());
  return std::string(art) + '\x1a' + EncodeSauce(record);
}

std::string WithoutSauce(std::string_view file) {
  return std::string(SplitSauce(file).art);
}

}  // namespace celbox
