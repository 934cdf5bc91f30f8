#include "base/visible_text.h"

#include <cstdint>

#include "base/cp437.h"

namespace celbox {

namespace {

void AppendHex(std::string& out, std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  Utf8Decoder decoder;
  std::size_t start = 0;  // where the character being decoded began
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!decoder.midCharacter()) start = i;
    int32_t character = decoder.feed(static_cast<uint8_t>(text[i]));
    if (character == Utf8Decoder::kIncomplete) continue;
    if (character == Utf8Decoder::kMalformed) {
      if (start < i) {
        // A character cut short: its bytes as they are, and the byte that cut it starts afresh.
        AppendHex(out, text.substr(start, i - start));
        decoder.reset();
        --i;
      } else {
        AppendHex(out, text.substr(i, 1));
      }
      continue;
    }
    if (character < 0x20 || character == 0x7F) {
      out += '^';
      out += static_cast<char>(character == 0x7F ? '?' : character + '@');
    } else if (character >= 0x80 && character < 0xA0) {
      AppendHex(out, text.substr(start, i + 1 - start));
    } else {
      out += text.substr(start, i + 1 - start);
    }
  }
  if (decoder.midCharacter()) AppendHex(out, text.substr(start));
  return out;
}

}  // namespace celbox
