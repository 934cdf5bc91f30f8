// The SAUCE record that ends an art file: 128 bytes that name the picture's title, author and
// group, its date, its size and its drawing properties, after an optional block of comment lines.
// Kept whole with a drawing so that a save gives the artist's credits back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace celbox {

struct SauceRecord {
  // Code page 437 texts, without the blanks (or NULs) that pad them to their fields.
  std::string title;   // up to 35
  std::string author;  // up to 20
  std::string group;   // up to 20
  std::string date;    // CCYYMMDD, as written
  uint32_t fileSize = 0;
  uint8_t dataType = 1;  // character data
  uint8_t fileType = 1;  // ANSI
  uint16_t tInfo1 = 80;  // the width of a character picture
  uint16_t tInfo2 = 0;   // its lines
  uint16_t tInfo3 = 0;
  uint16_t tInfo4 = 0;
  uint8_t flags = 0;
  std::string tInfoS;                 // up to 22: the font, for a character picture
  std::vector<std::string> comments;  // up to 255 lines of up to 64
  friend bool operator==(const SauceRecord&, const SauceRecord&) = default;
};

inline constexpr std::size_t kSauceRecordSize = 128;
inline constexpr std::size_t kSauceCommentLine = 64;
inline constexpr std::size_t kSauceCommentId = 5;  // "COMNT"
// The most a record and its comment block can take at the end of a file.
inline constexpr std::size_t kSauceLargestTail =
    kSauceRecordSize + kSauceCommentId + 255 * kSauceCommentLine;
// TFlags bit 0: bit 7 of an attribute is a bright background, not blink.
inline constexpr uint8_t kSauceIceColours = 0x01;

// The record that `tail` (the last bytes of a file, at most kSauceLargestTail of them) ends with,
// with its comment lines when the block is there; `taken` is then the bytes record and block
// take. Nothing when the file has no record.
std::optional<SauceRecord> ParseSauce(std::string_view tail, std::size_t* taken = nullptr);

// The comment block (when there are comments) and the record, as they follow byte 26. Texts too
// long for their fields are cut; the date must be eight characters, else blanks are written.
std::string EncodeSauce(const SauceRecord& record);

// The record one field a line, as "Name: value", with the texts as UTF-8 and their control codes
// shown as the PC's symbols, so that printing them moves nothing on a terminal.
std::string DescribeSauce(const SauceRecord& record);

}  // namespace celbox
