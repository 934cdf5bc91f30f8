// Outside text shown on a terminal: no control character gets through as itself.
#include "base/visible_text.h"

#include <gtest/gtest.h>

namespace celbox {
namespace {

TEST(VisibleText, ControlCharactersAndBrokenUtf8BecomeVisible) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  const Case cases[] = {
      {"xterm-256color", "xterm-256color"},
      {"caf\xC3\xA9 \xE2\x94\x80", "caf\xC3\xA9 \xE2\x94\x80"},  // UTF-8 kept
      {"x\x1b]2;owned\x07y", "x^[]2;owned^Gy"},
      {std::string_view("a\0b\x7F\n", 5), "a^@b^?^J"},
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B31m"},  // CSI as a C1 character
      {"\x9B"
       "31m",
       "\\x9B31m"},                      // and as a lone byte
      {"\xC3(", "\\xC3("},               // a character cut short by the next byte
      {"\xC0\xAF", "\\xC0\\xAF"},        // an overlong form
      {"end\xE2\x94", "end\\xE2\\x94"},  // cut off at the end
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace celbox
