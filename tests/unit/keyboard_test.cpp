#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace celbox {
namespace {

constexpr uint8_t kShift = 0x02, kCtrl = 0x04, kAlt = 0x08;

std::string Ext(int code) {
  return std::string{'\0', static_cast<char>(code)};
}
std::string Ord(int code) {
  return std::string(1, static_cast<char>(code));
}

TEST(TranslateKey, GivesTheCodesOfThePcBios) {
  struct Case {
    const char* name;
    KeyEvent key;  // scan, extended, modifiers, character
    std::string code;
  } cases[] = {
      // Ordinary keys: their character.
      {"a", {0x1E, false, 0, 'a'}, "a"},
      {"Shift-A", {0x1E, false, kShift, 'A'}, "A"},
      {"!", {0x02, false, kShift, '!'}, "!"},
      {"space", {0x39, false, 0, ' '}, " "},
      {"Enter", {0x1C, false, 0, 13}, Ord(13)},
      {"grey Enter", {0x1C, true, 0, 13}, Ord(13)},
      {"Backspace sent as 127", {0x0E, false, 0, 127}, Ord(8)},
      {"Tab", {0x0F, false, 0, 9}, Ord(9)},
      {"Esc", {0x01, false, 0, 27}, Ord(27)},
      {"Shift-Esc", {0x01, false, kShift, 27}, Ord(27)},
      {"typed e acute", {0, false, 0, 130}, Ord(130)},
      {"scan 0 without a character", {0, false, 0, 0}, ""},
      // Control keys.
      {"Ctrl-A", {0x1E, false, kCtrl, 1}, Ord(1)},
      {"Ctrl-Z without a character", {0x2C, false, kCtrl, 0}, Ord(26)},
      {"Ctrl-Shift-C", {0x2E, false, kCtrl | kShift, 0}, Ord(3)},
      {"Ctrl-2", {0x03, false, kCtrl, 0}, Ext(3)},
      {"Ctrl-6", {0x07, false, kCtrl, 0}, Ord(30)},
      {"Ctrl-[", {0x1A, false, kCtrl, 0}, Ord(27)},
      {"Ctrl-Enter", {0x1C, false, kCtrl, 0}, Ord(10)},
      {"Ctrl-Backspace", {0x0E, false, kCtrl, 0}, Ord(127)},
      {"Ctrl-PrtSc", {0x37, true, kCtrl, 0}, Ext(114)},
      {"Ctrl-1 has no code", {0x02, false, kCtrl, 0}, ""},
      {"Ctrl-Tab is enhanced only", {0x0F, false, kCtrl, 0}, ""},
      // Function keys.
      {"F1", {0x3B, false, 0, 0}, Ext(59)},
      {"F10", {0x44, false, 0, 0}, Ext(68)},
      {"Shift-F1", {0x3B, false, kShift, 0}, Ext(84)},
      {"Shift-F10", {0x44, false, kShift, 0}, Ext(93)},
      {"Ctrl-F1", {0x3B, false, kCtrl, 0}, Ext(94)},
      {"Ctrl-F10", {0x44, false, kCtrl, 0}, Ext(103)},
      {"Alt-F1", {0x3B, false, kAlt, 0}, Ext(104)},
      {"Alt-F10", {0x44, false, kAlt, 0}, Ext(113)},
      {"F11", {0x57, false, 0, 0}, Ext(133)},
      {"F12", {0x58, false, 0, 0}, Ext(134)},
      {"Shift-F11", {0x57, false, kShift, 0}, Ext(135)},
      {"Shift-F12", {0x58, false, kShift, 0}, Ext(136)},
      {"Ctrl-F11", {0x57, false, kCtrl, 0}, Ext(137)},
      {"Ctrl-F12", {0x58, false, kCtrl, 0}, Ext(138)},
      {"Alt-F11", {0x57, false, kAlt, 0}, Ext(139)},
      {"Alt-F12", {0x58, false, kAlt, 0}, Ext(140)},
      // Cursor and editing keys, grey or on the number pad.
      {"Home", {0x47, true, 0, 0}, Ext(71)},
      {"Up", {0x48, true, 0, 0}, Ext(72)},
      {"PgUp", {0x49, true, 0, 0}, Ext(73)},
      {"Left", {0x4B, true, 0, 0}, Ext(75)},
      {"Right", {0x4D, true, 0, 0}, Ext(77)},
      {"End", {0x4F, true, 0, 0}, Ext(79)},
      {"Down", {0x50, true, 0, 0}, Ext(80)},
      {"PgDn", {0x51, true, 0, 0}, Ext(81)},
      {"Ins", {0x52, true, 0, 0}, Ext(82)},
      {"Del", {0x53, true, 0, 0}, Ext(83)},
      {"pad Home", {0x47, false, 0, 0}, Ext(71)},
      {"pad 7 with Num Lock", {0x47, false, 0, '7'}, "7"},
      {"Shift-Del", {0x53, true, kShift, 0}, Ext(83)},
      {"Ctrl-Left", {0x4B, true, kCtrl, 0}, Ext(115)},
      {"Ctrl-Right", {0x4D, true, kCtrl, 0}, Ext(116)},
      {"Ctrl-End", {0x4F, true, kCtrl, 0}, Ext(117)},
      {"Ctrl-PgDn", {0x51, true, kCtrl, 0}, Ext(118)},
      {"Ctrl-Home", {0x47, true, kCtrl, 0}, Ext(119)},
      {"Ctrl-PgUp", {0x49, true, kCtrl, 0}, Ext(132)},
      {"Ctrl-Up is enhanced only", {0x48, true, kCtrl, 0}, ""},
      {"Ctrl-Del is enhanced only", {0x53, true, kCtrl, 0}, ""},
      {"Alt-Home is enhanced only", {0x47, true, kAlt, 0}, ""},
      {"Shift-Tab", {0x0F, false, kShift, 0}, Ext(15)},
      // Alt keys.
      {"Alt-Q", {0x10, false, kAlt, 0}, Ext(16)},
      {"Alt-P", {0x19, false, kAlt, 0}, Ext(25)},
      {"Alt-A", {0x1E, false, kAlt, 0}, Ext(30)},
      {"Alt-L", {0x26, false, kAlt, 0}, Ext(38)},
      {"Alt-Z", {0x2C, false, kAlt, 0}, Ext(44)},
      {"Alt-M", {0x32, false, kAlt, 0}, Ext(50)},
      {"Alt-B", {0x30, false, kAlt, 0}, Ext(48)},
      {"Alt-Shift-B", {0x30, false, kAlt | kShift, 0}, Ext(48)},
      {"Alt-1", {0x02, false, kAlt, 0}, Ext(120)},
      {"Alt-0", {0x0B, false, kAlt, 0}, Ext(129)},
      {"Alt--", {0x0C, false, kAlt, 0}, Ext(130)},
      {"Alt-=", {0x0D, false, kAlt, 0}, Ext(131)},
      {"Alt-Enter is enhanced only", {0x1C, false, kAlt, 0}, ""},
      {"Alt-; is enhanced only", {0x27, false, kAlt, 0}, ""},
      {"Alt-Esc is enhanced only", {0x01, false, kAlt, 0}, ""},
      {"Alt-Backspace is enhanced only", {0x0E, false, kAlt, 0}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateKey(c.key).text(), c.code) << c.name;
}

// A host that cannot switch the system's locks off gives each key's character as typed with
// the locks off; the keyboard's own lock states decide what the key reads as.
TEST(TranslateKey, KeysTypedWithoutLocksFollowTheKeyboardsLockStates) {
  constexpr uint8_t kCaps = shift::kCapsLock, kNum = shift::kNumLock;
  struct Case {
    const char* name;
    KeyEvent key;  // scan, extended, modifiers, character
    uint8_t locks;
    std::string code;
  } cases[] = {
      {"a, Caps Lock off", {0x1E, false, 0, 'a'}, kNum, "a"},
      {"a, Caps Lock on", {0x1E, false, 0, 'a'}, kCaps, "A"},
      {"Shift-A, Caps Lock on", {0x1E, false, kShift, 'A'}, kCaps, "a"},
      {"e acute, Caps Lock on", {0x03, false, 0, 130}, kCaps, Ord(144)},
      {"a small letter with no capital", {0x12, false, 0, 136}, kCaps, Ord(136)},
      {"1, Caps Lock on", {0x02, false, 0, '1'}, kCaps, "1"},
      {"Ctrl-A, Caps Lock on", {0x1E, false, kCtrl, 1}, kCaps, Ord(1)},
      {"Alt-B, Caps Lock on", {0x30, false, kAlt, 0}, kCaps, Ext(48)},
      {"pad 8, Num Lock off", {0x48, false, 0, 0}, kCaps, Ext(72)},
      {"pad 8, Num Lock on", {0x48, false, 0, 0}, kNum, "8"},
      {"Shift-pad 8, Num Lock off", {0x48, false, kShift, '8'}, 0, "8"},
      {"Shift-pad 8, Num Lock on", {0x48, false, kShift, '8'}, kNum, Ext(72)},
      {"pad period, Num Lock on", {0x53, false, 0, 0}, kNum, "."},
      {"pad 5, Num Lock off", {0x4C, false, 0, 0}, 0, ""},
      {"pad minus, Num Lock off", {0x4A, false, 0, '-'}, 0, "-"},
      {"grey Up, Num Lock on", {0x48, true, 0, 0}, kNum, Ext(72)},
  };
  for (const Case& c : cases) {
    KeyEvent key = c.key;
    key.withoutLocks = true;
    EXPECT_EQ(TranslateKey(UnderLocks(key, c.locks)).text(), c.code) << c.name;
    // A terminal's keys come with the locks already applied.
    EXPECT_EQ(UnderLocks(c.key, c.locks), c.key) << c.name;
  }
}

TEST(TranslateKey, LockKeysAreRecognisedByTheirScanCodes) {
  EXPECT_TRUE(IsLockKey({0x3A, false, 0, 0}));
  EXPECT_TRUE(IsLockKey({0x45, false, kShift, 0}));
  EXPECT_TRUE(IsLockKey({0x46, false, 0, 0}));
  EXPECT_FALSE(IsLockKey({0x46, true, kCtrl, 0}));  // Ctrl-Break shares the scan code
  EXPECT_FALSE(IsLockKey({0x3B, false, 0, 0}));
}

}  // namespace
}  // namespace celbox
