#include "window/window_input.h"

#include <gtest/gtest.h>

#include "sdl_events.h"

namespace celbox {
namespace {

using testing::Button;
using testing::KeyDown;
using testing::Motion;
using testing::Text;

const Layout kTwice{2, 0, 0};

std::vector<InputEvent> Translate(std::initializer_list<SDL_Event> events) {
  WindowInput input;
  std::vector<InputEvent> out;
  for (const SDL_Event& event : events) input.take(event, kTwice, out);
  input.flush(out);
  return out;
}

// The keys of the PC's keyboard come with their characters as typed with the locks off.
std::vector<InputEvent> Keys(std::initializer_list<KeyEvent> keys) {
  std::vector<InputEvent> events;
  for (KeyEvent key : keys) {
    key.withoutLocks = key.scan != 0;
    events.push_back(key);
  }
  return events;
}

TEST(WindowInput, KeysGetPcScanCodesCharactersAndHeldKeys) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<InputEvent> expected;
  };
  const Case cases[] = {
      {"a", {KeyDown(SDL_SCANCODE_A, 'a'), Text("a")}, Keys({{0x1E, false, 0, 'a'}})},
      {"left Shift",
       {KeyDown(SDL_SCANCODE_A, 'a', KMOD_LSHIFT), Text("A")},
       Keys({{0x1E, false, 0x02, 'A'}})},
      {"right Shift",
       {KeyDown(SDL_SCANCODE_1, '1', KMOD_RSHIFT), Text("!")},
       Keys({{0x02, false, 0x01, '!'}})},
      {"Alt-B: the text that came with it is not typed",
       {KeyDown(SDL_SCANCODE_B, 'b', KMOD_LALT), Text("b")},
       Keys({{0x30, false, 0x08, 0}})},
      {"Ctrl-C", {KeyDown(SDL_SCANCODE_C, 'c', KMOD_LCTRL)}, Keys({{0x2E, false, 0x04, 3}})},
      {"AltGr types what the layout puts there",
       {KeyDown(SDL_SCANCODE_Q, 'q', KMOD_RALT), Text("@")},
       Keys({{0x10, false, 0, '@'}})},
      {"right Alt as Alt",
       {KeyDown(SDL_SCANCODE_Q, 'q', KMOD_RALT), Text("q")},
       Keys({{0x10, false, 0x08, 0}})},
      {"an accented letter",
       {KeyDown(SDL_SCANCODE_2, 0xE9), Text("\xC3\xA9")},
       Keys({{0x03, false, 0, 130}})},
      {"a character code page 437 lacks",
       {KeyDown(SDL_SCANCODE_E, 0x20AC), Text("\xE2\x82\xAC")},
       Keys({{0x12, false, 0, 0}})},
      {"composed text with no key", {Text("\xC3\xA9")}, Keys({{0, false, 0, 130}})},
      {"an overlong form is no character", {Text("\xC1\x81\xE0\x81\x81")}, {}},
      {"Enter", {KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN)}, Keys({{0x1C, false, 0, 13}})},
      {"keypad Enter",
       {KeyDown(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)},
       Keys({{0x1C, true, 0, 13}})},
      {"Esc", {KeyDown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, Keys({{0x01, false, 0, 27}})},
      {"Backspace", {KeyDown(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, Keys({{0x0E, false, 0, 8}})},
      {"Shift-Tab",
       {KeyDown(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT)},
       Keys({{0x0F, false, 0x02, 0}})},
      {"grey Up", {KeyDown(SDL_SCANCODE_UP, SDLK_UP)}, Keys({{0x48, true, 0, 0}})},
      {"grey Delete", {KeyDown(SDL_SCANCODE_DELETE, SDLK_DELETE)}, Keys({{0x53, true, 0, 0}})},
      // The system's lock states do not reach the program, which keeps its own.
      {"a with the system's Caps Lock on",
       {KeyDown(SDL_SCANCODE_A, 'a', KMOD_CAPS), Text("A")},
       Keys({{0x1E, false, 0, 'a'}})},
      {"Shift-A with the system's Caps Lock on",
       {KeyDown(SDL_SCANCODE_A, 'a', KMOD_CAPS | KMOD_RSHIFT), Text("a")},
       Keys({{0x1E, false, 0x01, 'A'}})},
      {"an accented capital on its own key, from Caps Lock",
       {KeyDown(SDL_SCANCODE_2, 0xE9, KMOD_CAPS), Text("\xC3\x89")},
       Keys({{0x03, false, 0, 130}})},
      {"a digit on an accented letter's key",
       {KeyDown(SDL_SCANCODE_2, 0xE9, KMOD_LSHIFT), Text("2")},
       Keys({{0x03, false, 0x02, '2'}})},
      {"keypad 8 with the system's Num Lock on",
       {KeyDown(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), Text("8")},
       Keys({{0x48, false, 0, 0}})},
      {"keypad 8 with it off",
       {KeyDown(SDL_SCANCODE_KP_8, SDLK_KP_8)},
       Keys({{0x48, false, 0, 0}})},
      {"Shift and keypad 8 with it on",
       {KeyDown(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT)},
       Keys({{0x48, false, 0x02, '8'}})},
      {"Shift and keypad 8 with it off",
       {KeyDown(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_LSHIFT), Text("8")},
       Keys({{0x48, false, 0x02, '8'}})},
      {"keypad minus",
       {KeyDown(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS), Text("-")},
       Keys({{0x4A, false, 0, '-'}})},
      {"Alt-B with the system's Num Lock on",
       {KeyDown(SDL_SCANCODE_B, 'b', KMOD_LALT | KMOD_NUM), Text("b")},
       Keys({{0x30, false, 0x08, 0}})},
      {"F1", {KeyDown(SDL_SCANCODE_F1, SDLK_F1)}, Keys({{0x3B, false, 0, 0}})},
      {"Shift-F12",
       {KeyDown(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT)},
       Keys({{0x58, false, 0x02, 0}})},
      {"Caps Lock alone",
       {KeyDown(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK)},
       Keys({{0x3A, false, 0, 0}})},
      {"Num Lock alone",
       {KeyDown(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR)},
       Keys({{0x45, false, 0, 0}})},
      {"Scroll Lock with Shift",
       {KeyDown(SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_LSHIFT)},
       Keys({{0x46, false, 0x02, 0}})},
      {"a held lock key switches once",
       {KeyDown(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK),
        KeyDown(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, true)},
       Keys({{0x3A, false, 0, 0}})},
      {"a held letter repeats",
       {KeyDown(SDL_SCANCODE_X, 'x'), Text("x"), KeyDown(SDL_SCANCODE_X, 'x', KMOD_NONE, true),
        Text("x")},
       Keys({{0x2D, false, 0, 'x'}, {0x2D, false, 0, 'x'}})},
      {"Shift alone is no key", {KeyDown(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT)}, {}},
      {"a key the PC lacks", {KeyDown(SDL_SCANCODE_F13, SDLK_F13)}, {}},
  };
  for (const Case& c : cases) {
    WindowInput input;
    std::vector<InputEvent> out;
    for (const SDL_Event& event : c.events) input.take(event, kTwice, out);
    input.flush(out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(WindowInput, ScanCodesFollowTheUsKeyPositions) {
  struct Case {
    SDL_Scancode scancode;
    uint8_t scan;
    bool extended;
  };
  const Case cases[] = {
      {SDL_SCANCODE_Q, 0x10, false},       {SDL_SCANCODE_P, 0x19, false},
      {SDL_SCANCODE_Z, 0x2C, false},       {SDL_SCANCODE_M, 0x32, false},
      {SDL_SCANCODE_0, 0x0B, false},       {SDL_SCANCODE_GRAVE, 0x29, false},
      {SDL_SCANCODE_SLASH, 0x35, false},   {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
      {SDL_SCANCODE_F10, 0x44, false},     {SDL_SCANCODE_F11, 0x57, false},
      {SDL_SCANCODE_HOME, 0x47, true},     {SDL_SCANCODE_KP_7, 0x47, false},
      {SDL_SCANCODE_PAGEDOWN, 0x51, true}, {SDL_SCANCODE_KP_PERIOD, 0x53, false},
      {SDL_SCANCODE_RCTRL, 0x1D, true},    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
  };
  for (const Case& c : cases) {
    PcKey key = PcKeyOf(c.scancode);
    EXPECT_EQ(key.scan, c.scan) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(key.extended, c.extended) << SDL_GetScancodeName(c.scancode);
  }
}

TEST(WindowInput, TheMouseIsReportedInCells) {
  using Kind = MouseEvent::Kind;
  EXPECT_EQ(Translate({Motion(20, 40), Motion(31, 63), Motion(32, 63)}),
            (std::vector<InputEvent>{MouseEvent{Kind::Motion, -1, 2, 2},
                                     MouseEvent{Kind::Motion, -1, 3, 2}}));
  EXPECT_EQ(
      Translate({Button(true, SDL_BUTTON_LEFT, 0, 0), Motion(16, 0, SDL_BUTTON_LMASK),
                 Button(false, SDL_BUTTON_LEFT, 16, 0), Button(true, SDL_BUTTON_RIGHT, 1279, 799),
                 Button(true, SDL_BUTTON_MIDDLE, 0, 0), Button(true, SDL_BUTTON_X1, 0, 0)}),
      (std::vector<InputEvent>{MouseEvent{Kind::Press, 0, 1, 1}, MouseEvent{Kind::Motion, 0, 2, 1},
                               MouseEvent{Kind::Release, 0, 2, 1},
                               MouseEvent{Kind::Press, 2, 80, 25},
                               MouseEvent{Kind::Press, 1, 1, 1}}));
}

}  // namespace
}  // namespace celbox
