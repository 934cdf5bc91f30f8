#include "base/sauce.h"

#include <algorithm>

#include "base/cp437.h"

namespace celbox {

namespace {

uint32_t LittleEndian(std::string_view bytes) {
  uint32_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[i]);
  return value;
}

void AppendLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A text field without its padding: editors pad with blanks, some with NULs.
std::string Trimmed(std::string_view field) {
  std::size_t end = field.find_last_not_of(std::string_view(" \0", 2));
  return std::string(field.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

void AppendField(std::string& out, const std::string& text, std::size_t size, char pad) {
  std::string field = text.substr(0, std::min(text.size(), size));
  field.resize(size, pad);
  out += field;
}

}  // namespace

std::optional<SauceRecord> ParseSauce(std::string_view tail, std::size_t* taken) {
  if (tail.size() < kSauceRecordSize) return std::nullopt;
  std::string_view sauce = tail.substr(tail.size() - kSauceRecordSize);
  if (!sauce.starts_with("SAUCE")) return std::nullopt;
  SauceRecord record;
  record.title = Trimmed(sauce.substr(7, 35));
  record.author = Trimmed(sauce.substr(42, 20));
  record.group = Trimmed(sauce.substr(62, 20));
  record.date = Trimmed(sauce.substr(82, 8));
  record.fileSize = LittleEndian(sauce.substr(90, 4));
  record.dataType = static_cast<uint8_t>(sauce[94]);
  record.fileType = static_cast<uint8_t>(sauce[95]);
  record.tInfo1 = static_cast<uint16_t>(LittleEndian(sauce.substr(96, 2)));
  record.tInfo2 = static_cast<uint16_t>(LittleEndian(sauce.substr(98, 2)));
  record.tInfo3 = static_cast<uint16_t>(LittleEndian(sauce.substr(100, 2)));
  record.tInfo4 = static_cast<uint16_t>(LittleEndian(sauce.substr(102, 2)));
  record.flags = static_cast<uint8_t>(sauce[105]);
  record.tInfoS = std::string(sauce.substr(106, 22));
  record.tInfoS.erase(std::min(record.tInfoS.find('\0'), record.tInfoS.size()));
  std::size_t used = kSauceRecordSize;
  // A count whose block is not there is taken as no comments at all.
  std::size_t lines = static_cast<uint8_t>(sauce[104]);
  std::size_t block = kSauceCommentId + lines * kSauceCommentLine;
  if (lines > 0 && tail.size() >= kSauceRecordSize + block) {
    std::string_view comments = tail.substr(tail.size() - kSauceRecordSize - block, block);
    if (comments.starts_with("COMNT")) {
      for (std::size_t i = 0; i < lines; ++i) {
        record.comments.push_back(
            Trimmed(comments.substr(kSauceCommentId + i * kSauceCommentLine, kSauceCommentLine)));
      }
      used += block;
    }
  }
  if (taken != nullptr) *taken = used;
  return record;
}

std::string EncodeSauce(const SauceRecord& record) {
  std::string out;
  std::size_t lines = std::min<std::size_t>(record.comments.size(), 255);
  if (lines > 0) {
    out += "COMNT";
    for (std::size_t i = 0; i < lines; ++i) AppendField(out, record.comments[i], 64, ' ');
  }
  out += "SAUCE00";
  AppendField(out, record.title, 35, ' ');
  AppendField(out, record.author, 20, ' ');
  AppendField(out, record.group, 20, ' ');
  AppendField(out, record.date.size() == 8 ? record.date : "", 8, ' ');
  AppendLittleEndian(out, record.fileSize, 4);
  out += static_cast<char>(record.dataType);
  out += static_cast<char>(record.fileType);
  AppendLittleEndian(out, record.tInfo1, 2);
  AppendLittleEndian(out, record.tInfo2, 2);
  AppendLittleEndian(out, record.tInfo3, 2);
  AppendLittleEndian(out, record.tInfo4, 2);
  out += static_cast<char>(lines);
  out += static_cast<char>(record.flags);
  AppendField(out, record.tInfoS, 22, '\0');
  return out;
}

std::string DescribeSauce(const SauceRecord& record) {
  std::string out;
  auto text = [&](const char* name, const std::string& value) {
    out += name;
    out += ": ";
    out += Cp437TextUtf8(value);
    out += '\n';
  };
  auto number = [&](const char* name, uint32_t value) {
    out += name;
    out += ": " + std::to_string(value) + '\n';
  };
  text("Title", record.title);
  text("Author", record.author);
  text("Group", record.group);
  text("Date", record.date);
  number("FileSize", record.fileSize);
  number("DataType", record.dataType);
  number("FileType", record.fileType);
  number("TInfo1", record.tInfo1);
  number("TInfo2", record.tInfo2);
  number("TInfo3", record.tInfo3);
  number("TInfo4", record.tInfo4);
  number("TFlags", record.flags);
  text("TInfoS", record.tInfoS);
  for (const std::string& line : record.comments) text("Comment", line);
  return out;
}

}  // namespace celbox
