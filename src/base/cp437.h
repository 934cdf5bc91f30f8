// Code page 437, the PC's character set, and Unicode: the glyphs shown for the codes 0..255 and
// the codes of typed characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace celbox {

// The glyph of a code: 0 is a blank, 1..31 and 127 are the PC's symbols (the smiley, the hearts,
// the arrows, the house), 32..126 are ASCII.
char32_t Cp437ToUnicode(uint8_t code);

// The same glyph as UTF-8, ready to send.
std::string_view Cp437Utf8(uint8_t code);
// A text of codes as the UTF-8 of their glyphs.
std::string Cp437TextUtf8(std::string_view codes);

// The code of a typed character: ASCII is itself, other characters their code 128..255; -1 when
// code page 437 has no such character.
int UnicodeToCp437(char32_t character);

// The code that shows `character`, the PC's symbols of the codes below 32 and 127 included; -1
// when there is none.
int Cp437CodeOf(char32_t character);

// For the letters that code page 437 has in both cases (a..z and accented pairs such as 132 and
// 142): the capital, the small letter. Any other code is itself.
uint8_t Cp437Upper(uint8_t code);
uint8_t Cp437Lower(uint8_t code);

// UTF-8 read one byte at a time.
class Utf8Decoder {
 public:
  static constexpr int32_t kIncomplete = -1;  // the byte began or continued a character
  static constexpr int32_t kMalformed = -2;   // the byte does not fit; it is dropped
  // The character that `byte` completes, or one of the two codes above.
  int32_t feed(uint8_t byte);
  bool midCharacter() const { return remaining_ != 0; }
  // Forgets a character begun: the next byte starts afresh.
  void reset() { remaining_ = 0; }

 private:
  int remaining_ = 0;
  char32_t character_ = 0;
  char32_t minimum_ = 0;
};

// UTF-8 text as code page 437: codes below 128 are themselves, a character the code page lacks
// is "?", and a character cut off at the end is dropped. False when the text is not UTF-8.
bool Utf8ToCp437(std::string_view text, std::string& out);

// UTF-8 text as the codes `code(character)` gives, a character cut off at the end dropped. False
// when the text is not UTF-8.
template <typename CodeOf>
bool Utf8ToCodes(std::string_view text, std::string& out, CodeOf code) {
  Utf8Decoder decoder;
  bool valid = true;
  out.clear();
  for (char c : text) {
    int32_t character = decoder.feed(static_cast<uint8_t>(c));
    if (character == Utf8Decoder::kIncomplete) continue;
    if (character == Utf8Decoder::kMalformed) {
      valid = false;
      continue;
    }
    out += static_cast<char>(code(static_cast<char32_t>(character)));
  }
  return valid && !decoder.midCharacter();
}

}  // namespace celbox
