#include "base/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace celbox {
namespace {

// The C library's own code page table is an independent oracle for the printable codes.
std::string IconvUtf8(uint8_t code) {
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  char in = static_cast<char>(code);
  char out[8] = {};
  char* inp = &in;
  char* outp = out;
  size_t inLeft = 1, outLeft = sizeof out;
  iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  return std::string(out, sizeof out - outLeft);
}

TEST(Cp437, PrintableCodesMatchTheCLibrary) {
  if (IconvUtf8('A') != "A") GTEST_SKIP() << "no IBM437 converter";
  for (int code = 32; code < 256; ++code) {
    if (code == 127) continue;  // the house: a glyph on the PC, DEL for the C library
    EXPECT_EQ(std::string(Cp437Utf8(static_cast<uint8_t>(code))),
              IconvUtf8(static_cast<uint8_t>(code)))
        << "code " << code;
  }
}

TEST(Cp437, ControlCodesShowTheirPcSymbols) {
  EXPECT_EQ(Cp437Utf8(0), " ");
  EXPECT_EQ(Cp437ToUnicode(1), U'\u263A');  // smiley
  EXPECT_EQ(Cp437ToUnicode(3), U'\u2665');  // heart
  EXPECT_EQ(Cp437ToUnicode(7), U'\u2022');  // bullet, not the bell
  EXPECT_EQ(Cp437ToUnicode(10), U'\u25D9');
  EXPECT_EQ(Cp437ToUnicode(13), U'\u266A');
  EXPECT_EQ(Cp437ToUnicode(24), U'\u2191');  // arrows
  EXPECT_EQ(Cp437ToUnicode(27), U'\u2190');
  EXPECT_EQ(Cp437ToUnicode(31), U'\u25BC');
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');  // house
  EXPECT_EQ(Cp437Utf8(127), "\xE2\x8C\x82");
  for (int code = 1; code < 32; ++code)
    EXPECT_GE(Cp437ToUnicode(static_cast<uint8_t>(code)), 0xA0u);
}

TEST(Cp437, TypedCharactersFindTheirCodes) {
  for (int code = 128; code < 256; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code))), code);
  }
  EXPECT_EQ(UnicodeToCp437(U'\u00E9'), 130);  // e acute
  EXPECT_EQ(UnicodeToCp437(U'A'), 'A');
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 225);  // beta, drawn like the sharp s
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);   // the euro sign
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), -1);
}

// Every letter the code page has in both cases pairs up, and nothing else: the small letters of
// ASCII and Latin-1 lie 0x20 above their capitals.
TEST(Cp437, LettersInBothCasesPairUp) {
  for (int code = 1; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    const char32_t glyph = Cp437ToUnicode(c);
    const bool small =
        (glyph >= U'a' && glyph <= U'z') || (glyph >= 0xE0 && glyph <= 0xFE && glyph != 0xF7);
    const int capital = small ? UnicodeToCp437(glyph - 0x20) : -1;
    SCOPED_TRACE(code);
    EXPECT_EQ(Cp437Upper(c), capital > 0 ? capital : code);
    if (capital > 0) {
      EXPECT_EQ(Cp437Lower(static_cast<uint8_t>(capital)), code);
    }
    if (Cp437Lower(c) != c) {
      EXPECT_EQ(Cp437Upper(Cp437Lower(c)), code);
    }
  }
}

}  // namespace
}  // namespace celbox
