#include "window/window_input.h"

#include <gtest/gtest.h>

#include <memory>

#include "linux/us_layout.h"
#include "window/keyboard.h"
#include "xkb_keymaps.h"

namespace celbox {
namespace {

const Layout kTwice{2, 0, 0};

// The X state bits.
constexpr uint16_t kShift = 1, kLock = 2, kCtrl = 4, kAlt = 8, kNum = 16, kAltGr = 128;

// The keys of the PC's keyboard come with their characters as typed with the locks off.
std::vector<InputEvent> Keys(std::initializer_list<KeyEvent> keys) {
  std::vector<InputEvent> events;
  for (KeyEvent key : keys) {
    key.withoutLocks = key.scan != 0;
    events.push_back(key);
  }
  return events;
}

// A press of the key named `key` in X state `state`; no release follows unless one is asked.
struct Press {
  const char* key;
  uint16_t state = 0;
  bool release = true;
};

const char kCompose[] =
    "<dead_acute> <e> : \"\xC3\xA9\"\n"
    "<Multi_key> <apostrophe> <e> : \"\xC3\xA9\"\n"
    "<Multi_key> <o> <e> : \"\xC5\x93\"\n";  // a character code page 437 lacks

TEST(WindowInput, KeysGetPcScanCodesCharactersAndHeldKeysByTheKeymap) {
  struct Case {
    const char* name;
    const char* layout;
    std::vector<Press> presses;
    std::vector<InputEvent> expected;
    const char* variant = "";
    const char* options = "";
  };
  const Case cases[] = {
      {"a", "us", {{"AC01"}}, Keys({{0x1E, false, 0, 'a'}})},
      {"left Shift", "us", {{"LFSH", 0, false}, {"AC01", kShift}}, Keys({{0x1E, false, 0x02, 'A'}})},
      {"right Shift", "us", {{"RTSH", 0, false}, {"AE01", kShift}}, Keys({{0x02, false, 0x01, '!'}})},
      {"a Shift seen in the state alone is the left", "us", {{"AE01", kShift}},
       Keys({{0x02, false, 0x02, '!'}})},
      {"Alt-B: the text that came with it is not typed", "us", {{"AB05", kAlt}},
       Keys({{0x30, false, 0x08, 0}})},
      {"Ctrl-C", "us", {{"AB03", kCtrl}}, Keys({{0x2E, false, 0x04, 3}})},
      {"Ctrl-Shift-C", "us", {{"AB03", kCtrl | kShift}}, Keys({{0x2E, false, 0x06, 3}})},
      {"AltGr types what the layout puts there", "de", {{"RALT", 0, false}, {"AD01", kAltGr}},
       Keys({{0x10, false, 0, '@'}})},
      {"right Alt as Alt", "us", {{"RALT", 0, false}, {"AD01", kAlt}},
       Keys({{0x10, false, 0x08, 0}})},
      {"an accented letter", "fr", {{"AE02"}}, Keys({{0x03, false, 0, 130}})},
      {"a character code page 437 lacks", "de", {{"AD03", kAltGr}}, Keys({{0x12, false, 0, 0}})},
      {"Enter", "us", {{"RTRN"}}, Keys({{0x1C, false, 0, 13}})},
      {"keypad Enter", "us", {{"KPEN"}}, Keys({{0x1C, true, 0, 13}})},
      {"Esc", "us", {{"ESC"}}, Keys({{0x01, false, 0, 27}})},
      {"Backspace", "us", {{"BKSP"}}, Keys({{0x0E, false, 0, 8}})},
      {"Shift-Tab", "us", {{"TAB", kShift}}, Keys({{0x0F, false, 0x02, 0}})},
      {"grey Up", "us", {{"UP"}}, Keys({{0x48, true, 0, 0}})},
      {"grey Delete", "us", {{"DELE"}}, Keys({{0x53, true, 0, 0}})},
      // The system's lock states do not reach the program, which keeps its own.
      {"a with the system's Caps Lock on", "us", {{"AC01", kLock}}, Keys({{0x1E, false, 0, 'a'}})},
      {"Shift-A with the system's Caps Lock on", "us",
       {{"RTSH", kLock, false}, {"AC01", kLock | kShift}}, Keys({{0x1E, false, 0x01, 'A'}})},
      {"an accented letter with the system's Caps Lock on", "fr", {{"AE02", kLock}},
       Keys({{0x03, false, 0, 130}})},
      {"a digit on an accented letter's key", "fr", {{"AE02", kShift}},
       Keys({{0x03, false, 0x02, '2'}})},
      {"keypad 8 with the system's Num Lock on", "us", {{"KP8", kNum}},
       Keys({{0x48, false, 0, 0}})},
      {"keypad 8 with it off", "us", {{"KP8"}}, Keys({{0x48, false, 0, 0}})},
      {"Shift and keypad 8 with it on", "us", {{"KP8", kNum | kShift}},
       Keys({{0x48, false, 0x02, '8'}})},
      {"Shift and keypad 8 with it off", "us", {{"KP8", kShift}},
       Keys({{0x48, false, 0x02, '8'}})},
      {"keypad minus", "us", {{"KPSU"}}, Keys({{0x4A, false, 0, '-'}})},
      {"Alt-B with the system's Num Lock on", "us", {{"AB05", kAlt | kNum}},
       Keys({{0x30, false, 0x08, 0}})},
      {"F1", "us", {{"FK01"}}, Keys({{0x3B, false, 0, 0}})},
      {"Shift-F12", "us", {{"FK12", kShift}}, Keys({{0x58, false, 0x02, 0}})},
      {"Caps Lock alone", "us", {{"CAPS"}}, Keys({{0x3A, false, 0, 0}})},
      {"Num Lock alone", "us", {{"NMLK"}}, Keys({{0x45, false, 0, 0}})},
      {"Scroll Lock with Shift", "us", {{"SCLK", kShift}}, Keys({{0x46, false, 0x02, 0}})},
      {"a held lock key switches once", "us", {{"CAPS", 0, false}, {"CAPS", kLock}},
       Keys({{0x3A, false, 0, 0}})},
      {"a held letter repeats", "us", {{"AB02", 0, false}, {"AB02"}},
       Keys({{0x2D, false, 0, 'x'}, {0x2D, false, 0, 'x'}})},
      {"Shift alone is no key", "us", {{"LFSH"}}, {}},
      {"a key the PC lacks", "us", {{"FK13"}}, {}},
      // Dead keys and the Compose key by the compose table: the keys of a sequence type nothing,
      // the last one types what it composed.
      {"a dead key", "us", {{"AC11"}, {"AD03"}},
       Keys({{0x28, false, 0, 0}, {0x12, false, 0, 130}}), "intl"},
      {"a sequence the table lacks types nothing, the next key is itself", "us",
       {{"AC11"}, {"AD01"}, {"AC01"}},
       Keys({{0x28, false, 0, 0}, {0x10, false, 0, 0}, {0x1E, false, 0, 'a'}}), "intl"},
      {"the Compose key on the right Alt is no key", "us", {{"RALT"}, {"AC11"}, {"AD03"}},
       Keys({{0x28, false, 0, 0}, {0x12, false, 0, 130}}), "", "compose:ralt"},
      {"a composed character code page 437 lacks", "us", {{"RALT"}, {"AD09"}, {"AD03"}},
       Keys({{0x18, false, 0, 0}, {0x12, false, 0, 0}}), "", "compose:ralt"},
  };
  testing::Keymaps keymaps;
  xkb_compose_table* compose = keymaps.compose(kCompose);
  ASSERT_NE(compose, nullptr);
  for (const Case& c : cases) {
    xkb_keymap* keymap = keymaps.keymap(c.layout, c.variant, c.options);
    ASSERT_NE(keymap, nullptr) << c.name;
    Keyboard keyboard(keymap, compose);
    WindowInput input;
    std::vector<InputEvent> out;
    for (const Press& press : c.presses) {
      const uint32_t code = testing::KeyCode(keymap, press.key);
      ASSERT_NE(code, 0u) << c.name << ": " << press.key;
      input.key(keyboard.press(code, press.state, false), out);
      if (press.release) keyboard.release(code);
    }
    EXPECT_EQ(out, c.expected) << c.name;
    xkb_keymap_unref(keymap);
  }
  xkb_compose_table_unref(compose);
}

// Text with no key of its own (typed on a key the PC lacks) goes as the keys that type it.
TEST(WindowInput, TextWithNoPcKeyGoesAsItsCharacters) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<uint8_t> characters;
  };
  const Case cases[] = {
      {"an accented letter", "\xC3\xA9", {130}},
      {"two characters", "a\xC3\xA9", {'a', 130}},
      {"an overlong form is no character", "\xC1\x81\xE0\x81\x81", {}},
      {"a character code page 437 lacks", "\xE2\x82\xAC", {}},
  };
  for (const Case& c : cases) {
    WindowInput input;
    KeyStroke stroke;
    stroke.text = c.text;
    std::vector<InputEvent> out;
    input.key(stroke, out);
    std::vector<InputEvent> expected;
    for (uint8_t character : c.characters) expected.push_back(KeyForCharacter(character));
    EXPECT_EQ(out, expected) << c.name;
  }
}

// The keys as the system types them, for the interpreter of F3: its Caps Lock applies.
TEST(Keyboard, TheSystemsLocksApplyWhereAsked) {
  testing::Keymaps keymaps;
  xkb_keymap* us = keymaps.keymap("us");
  ASSERT_NE(us, nullptr);
  Keyboard keyboard(us, nullptr);
  const uint32_t a = testing::KeyCode(us, "AC01");
  EXPECT_EQ(keyboard.press(a, kLock, true).text, "A");
  EXPECT_EQ(keyboard.press(a, kLock, false).text, "a");
  EXPECT_EQ(keyboard.press(a, kLock | kShift, true).text, "a");
  // Another keymap from the server: the same key types what the new one puts there.
  xkb_keymap* fr = keymaps.keymap("fr");
  ASSERT_NE(fr, nullptr);
  keyboard.setKeymap(fr);
  EXPECT_EQ(keyboard.press(a, 0, false).text, "q");
  xkb_keymap_unref(fr);
  xkb_keymap_unref(us);
}

TEST(WindowInput, ScanCodesFollowTheKeyPositions) {
  struct Case {
    const char* name;
    uint8_t scan;
    bool extended;
  };
  const Case cases[] = {
      {"AD01", 0x10, false}, {"AD10", 0x19, false}, {"AB01", 0x2C, false}, {"AB07", 0x32, false},
      {"AE10", 0x0B, false}, {"TLDE", 0x29, false}, {"AB10", 0x35, false}, {"KPDV", 0x35, true},
      {"FK10", 0x44, false}, {"FK11", 0x57, false}, {"HOME", 0x47, true},  {"KP7", 0x47, false},
      {"PGDN", 0x51, true},  {"KPDL", 0x53, false}, {"RCTL", 0x1D, true},  {"LSGT", 0x56, false},
      {"PAUS", 0, false},    {"", 0, false},        {"AC0", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PcKeyOfName(c.name), (PcKey{c.scan, c.extended})) << c.name;
  }
}

TEST(WindowInput, TheMouseIsReportedInCells) {
  using Kind = MouseEvent::Kind;
  WindowInput input;
  std::vector<InputEvent> out;
  input.motion(0, 20, 40, kTwice, out);
  input.motion(0, 31, 63, kTwice, out);
  input.motion(0, 32, 63, kTwice, out);
  // By half cell: the window knows which half of its cell the pointer is in.
  EXPECT_EQ(out, (std::vector<InputEvent>{MouseEvent{Kind::Motion, -1, 2, 2, 0},
                                          MouseEvent{Kind::Motion, -1, 2, 2, 1},
                                          MouseEvent{Kind::Motion, -1, 3, 2, 1}}));
  out.clear();
  input.button(true, xbutton::kLeft, 0, 0, 0, kTwice, out);
  input.motion(xbutton::kLeftMask, 16, 0, kTwice, out);
  input.button(false, xbutton::kLeft, 0, 16, 0, kTwice, out);
  input.button(true, xbutton::kRight, 0, 1279, 799, kTwice, out);
  input.button(true, xbutton::kMiddle, 0, 0, 0, kTwice, out);
  input.button(true, 8, 0, 0, 0, kTwice, out);  // a button beyond the wheel's
  EXPECT_EQ(out, (std::vector<InputEvent>{MouseEvent{Kind::Press, 0, 1, 1, 0},
                                          MouseEvent{Kind::Motion, 0, 2, 1, 0},
                                          MouseEvent{Kind::Release, 0, 2, 1, 0},
                                          MouseEvent{Kind::Press, 2, 80, 25, 1},
                                          MouseEvent{Kind::Press, 1, 1, 1, 0}}));
}

// The wheel's buttons press and release at each notch: a step each, at the pointer's cell, Shift
// turning up and down sideways.
TEST(WindowInput, TheWheelStepsAtThePointersCell) {
  using Kind = MouseEvent::Kind;
  struct Case {
    int button;
    uint16_t state;
    int step;
  };
  const Case cases[] = {
      {4, 0, MouseEvent::kWheelUp},           {5, 0, MouseEvent::kWheelDown},
      {4, xmod::kShift, MouseEvent::kWheelLeft}, {5, xmod::kShift, MouseEvent::kWheelRight},
      {6, 0, MouseEvent::kWheelLeft},         {7, 0, MouseEvent::kWheelRight},
  };
  for (const Case& c : cases) {
    WindowInput input;
    std::vector<InputEvent> out;
    input.button(true, c.button, c.state, 40, 70, kTwice, out);
    input.button(false, c.button, c.state, 40, 70, kTwice, out);
    EXPECT_EQ(out, (std::vector<InputEvent>{MouseEvent{Kind::Wheel, c.step, 3, 3}}))
        << c.button << " " << c.state;
  }
}

}  // namespace
}  // namespace celbox
