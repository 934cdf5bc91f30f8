#include <gtest/gtest.h>

#include "linux/us_layout.h"

namespace celbox {
namespace {

TEST(UsLayout, TypedCharactersGetTheirKeysScanCodes) {
  struct Case {
    uint8_t character, scan, modifiers;
  } cases[] = {{'b', 0x30, 0}, {'B', 0x30, 0x02}, {'1', 0x02, 0}, {'!', 0x02, 0x02},
               {'/', 0x35, 0}, {' ', 0x39, 0},    {13, 0x1C, 0},  {27, 0x01, 0},
               {127, 0x0E, 0}, {2, 0x30, 0x04},   {130, 0, 0}};
  for (const Case& c : cases) {
    KeyEvent key = KeyForCharacter(c.character);
    EXPECT_EQ(key.scan, c.scan) << int(c.character);
    EXPECT_EQ(key.modifiers, c.modifiers) << int(c.character);
  }
  EXPECT_EQ(KeyForCharacter(127).character, 8);
}

}  // namespace
}  // namespace celbox
