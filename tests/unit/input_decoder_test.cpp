#include "terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace celbox {
namespace {

constexpr uint8_t kShift = 0x02, kCtrl = 0x04, kAlt = 0x08;

std::vector<InputEvent> Decode(std::string_view bytes, const InputDecoder& settings = {}) {
  InputDecoder decoder = settings;
  std::vector<InputEvent> out;
  decoder.feed(bytes, 0, out);
  decoder.expire(10'000, out);  // whatever waits for a timeout is resolved
  return out;
}

KeyEvent Key(uint8_t scanCode, uint8_t modifiers = 0, uint8_t character = 0,
             bool extended = false) {
  return {scanCode, extended, modifiers, character};
}
KeyEvent Grey(uint8_t scanCode, uint8_t modifiers = 0) {
  return {scanCode, true, modifiers, 0};
}

MouseEvent Mouse(MouseEvent::Kind kind, int button, int column, int row) {
  return {kind, button, column, row};
}

std::string Describe(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) {
    if (const auto* k = std::get_if<KeyEvent>(&e)) {
      s += "key(" + std::to_string(k->scan) + (k->extended ? ",ext" : "") + ",m" +
           std::to_string(k->modifiers) + ",c" + std::to_string(k->character) +
           (k->locksKnown ? ",locks" + std::to_string(k->locks) : "") +
           (k->metaScan != 0 ? ",meta" + std::to_string(k->metaScan) + ",m" +
                                   std::to_string(k->metaModifiers)
                             : "") +
           ") ";
    } else {
      const auto& m = std::get<MouseEvent>(e);
      s += "mouse(" + std::to_string(static_cast<int>(m.kind)) + "," + std::to_string(m.button) +
           "," + std::to_string(m.column) + "," + std::to_string(m.row) + ") ";
    }
  }
  return s;
}

struct Case {
  std::string bytes;
  std::vector<InputEvent> events;
};

void ExpectCases(const std::vector<Case>& cases, const InputDecoder& settings = {}) {
  for (const Case& c : cases) {
    std::string shown;
    for (unsigned char b : c.bytes)
      shown += b >= 32 && b < 127 ? std::string(1, b) : "\\x" + std::to_string(b);
    EXPECT_EQ(Describe(Decode(c.bytes, settings)), Describe(c.events)) << "bytes: " << shown;
  }
}

TEST(InputDecoder, TypedCharactersAndControlKeys) {
  ExpectCases({
      {"a", {Key(0x1E, 0, 'a')}},
      {"A", {Key(0x1E, kShift, 'A')}},
      {"1!", {Key(0x02, 0, '1'), Key(0x02, kShift, '!')}},
      {"\r", {Key(0x1C, 0, 13)}},
      {"\t", {Key(0x0F, 0, 9)}},
      {"\x7f", {Key(0x0E, 0, 8)}},
      {"\x08", {Key(0x0E, 0, 8)}},
      {"\x02", {Key(0x30, kCtrl, 2)}},
      {"\x1a\x19", {Key(0x2C, kCtrl, 26), Key(0x15, kCtrl, 25)}},  // Ctrl-Z, Ctrl-Y
      {std::string(1, '\0'), {Key(0x03, kCtrl, 0)}},
      {"\xc3\xa9", {Key(0, 0, 130)}},      // e acute
      {"\xe2\x96\x91", {Key(0, 0, 176)}},  // light shade
      {"\xe2\x82\xac", {}},                // the euro sign: not in code page 437
      {"\xc3", {}},                        // cut short
      {"\xc3z", {Key(0x2C, 0, 'z')}},      // broken off: the next byte still counts
      {"\xc3\xc3\xa9", {Key(0, 0, 130)}},  // broken off by the start of another character
      {"\xc0\xa9", {}},                    // overlong
      {"\xed\xa0\x80", {}},                // a surrogate
      {"\xff\xfe", {}},                    // never valid
  });
}

TEST(InputDecoder, EscapeAltAndTheTimeout) {
  ExpectCases({
      {"\x1b", {Key(0x01, 0, 27)}},
      {"\x1b\x1b", {Key(0x01, kAlt, 0)}},  // sent together and nothing after: Alt-Esc
      {"\x1b"
       "b",
       {Key(0x30, kAlt, 0)}},
      {"\x1b"
       "B",
       {Key(0x30, kAlt | kShift, 0)}},
      {"\x1b[", {Key(0x1A, kAlt, 0)}},
      // Alt with a key whose own bytes begin with ESC.
      {"\x1b\x1b[A", {Grey(0x48, kAlt)}},
      {"\x1b\x1bOP\x1b\x1b[15~\x1b\x1b[[B", {Key(0x3B, kAlt), Key(0x3F, kAlt), Key(0x3C, kAlt)}},
      {"\x1b\x1b\x1b[A", {Key(0x01, 0, 27), Grey(0x48, kAlt)}},
      {"\x1b\x1b"
       "b",
       {Key(0x01, 0, 27), Key(0x30, kAlt, 0)}},
      // An ESC before a mouse report was the Esc key.
      {"\x1b\x1b[<35;5;5M\x1b\x1b[M#!!",
       {Key(0x01, 0, 27), MouseEvent{MouseEvent::Kind::Motion, -1, 5, 5}, Key(0x01, 0, 27),
        MouseEvent{MouseEvent::Kind::Release, 0, 1, 1}}},
  });

  InputDecoder decoder;
  std::vector<InputEvent> out;
  decoder.feed("\x1b", 1000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(decoder.msUntilExpiry(1000), InputDecoder::kDefaultEscapeTimeoutMs);
  decoder.expire(1010, out);
  EXPECT_TRUE(out.empty()) << "too early";
  decoder.feed("[A", 1015, out);  // the rest of the sequence, in a later read
  EXPECT_EQ(Describe(out), Describe({Grey(0x48)}));
  EXPECT_EQ(decoder.msUntilExpiry(1015), -1);
  out.clear();
  decoder.feed("\x1b", 2000, out);
  decoder.expire(2000 + InputDecoder::kDefaultEscapeTimeoutMs, out);
  EXPECT_EQ(Describe(out), Describe({Key(0x01, 0, 27)}));

  // Two presses of Esc, each read on its own, are two Esc keys.
  out.clear();
  InputDecoder twice;
  twice.feed("\x1b", 3000, out);
  twice.feed("\x1b", 3050, out);
  twice.expire(4000, out);
  EXPECT_EQ(Describe(out), Describe({Key(0x01, 0, 27), Key(0x01, 0, 27)}));
}

// With the program's Alt keys named, ESC and any other key is Esc typed and then that key, at
// once: "Esc y" typed quickly answers the exit question instead of being Alt-Y.
TEST(InputDecoder, EscAndAKeyWhoseAltMeansNothingIsEscAndThatKey) {
  constexpr uint8_t kAltKeys[] = {0x30, 0x14};  // B and T
  InputDecoder settings;
  settings.setAltKeys(kAltKeys);
  const KeyEvent esc = Key(0x01, 0, 27);
  ExpectCases(
      {
          {"\x1b"
           "b",
           {Key(0x30, kAlt, 0)}},
          {"\x1b"
           "t",
           {Key(0x14, kAlt, 0)}},
          {"\x1b"
           "y",
           {esc, Key(0x15, 0, 'y')}},
          {"\x1b"
           "n",
           {esc, Key(0x31, 0, 'n')}},
          {"\x1b"
           "B",  // Alt-Shift-B: no hot key, but an Alt key all the same, not Esc
           {Key(0x30, kAlt | kShift, 0)}},
          {"\x1b"
           "Y",
           {esc, Key(0x15, kShift, 'Y')}},
          {"\x1b\x02", {esc, Key(0x30, kCtrl, 2)}},
          {"\x1b\r", {esc, Key(0x1C, 0, 13)}},
          {"\x1b\xc3\xa9", {esc, Key(0, 0, 130)}},  // e acute
          {"\x1b\x1b"
           "y",
           {esc, esc, Key(0x15, 0, 'y')}},
          {"\x1b\x1b"
           "b",
           {esc, Key(0x30, kAlt, 0)}},
          {"\x1b[", {esc, Key(0x1A, 0, '[')}},  // nothing came after the introducer
          {"\x1bO", {esc, Key(0x18, kShift, 'O')}},
          {"\x1b[A", {Grey(0x48)}},  // sequences stay what they are
          {"\x1b\x1b[A", {Grey(0x48, kAlt)}},
      },
      settings);

  // Only a lone ESC still waits for what may follow.
  std::vector<InputEvent> out;
  InputDecoder decoder = settings;
  decoder.feed("\x1b", 0, out);
  EXPECT_TRUE(out.empty());
  decoder.feed("y", 1, out);
  EXPECT_EQ(Describe(out), Describe({esc, Key(0x15, 0, 'y')}));
  EXPECT_EQ(decoder.msUntilExpiry(1), -1);
  decoder.reset();  // the settings stay
  out.clear();
  decoder.feed("\x1b"
                "c", 2, out);
  EXPECT_EQ(Describe(out), Describe({esc, Key(0x2E, 0, 'c')})) << "Alt-C is no hot key here";
}

// A terminal not in UTF-8 sends a character beyond ASCII as its one Latin-1 byte.
TEST(InputDecoder, Latin1BytesWhereTheTerminalIsNotInUtf8) {
  InputDecoder settings;
  settings.setLatin1(true);
  ExpectCases({{"\xe9z", {Key(0, 0, 130), Key(0x2C, 0, 'z')}},  // e acute
               {"\xa3", {Key(0, 0, 156)}},                      // the pound sign
               {"\xbe", {}},                                    // three quarters: not in 437
               {"\x1b\xe9", {}}},  // Alt with it: no key, as in UTF-8
              settings);
  ExpectCases({{"\xe9z", {Key(0x2C, 0, 'z')}}});  // elsewhere a broken UTF-8 character
}

// Under a multiplexer the characters U+00C0..U+00FF also carry the Alt key of their code - 128;
// the ones code page 437 lacks carry only that.
TEST(InputDecoder, EightBitMetaCharactersCarryTheirAltKey) {
  InputDecoder settings;
  settings.setEightBitMeta(true);
  auto meta = [](KeyEvent key, uint8_t scanCode, uint8_t modifiers) {
    key.metaScan = scanCode;
    key.metaModifiers = modifiers;
    return key;
  };
  ExpectCases(
      {
          {"\xc3\xa2", {meta(Key(0, 0, 0x83), 0x30, kAlt)}},  // a circumflex: Alt-B
          {"\xc3\xa3", {meta(Key(0, 0, 0), 0x2E, kAlt)}},     // a tilde: Alt-C, no character
          {"\xc3\xad", {meta(Key(0, 0, 0xA1), 0x32, kAlt)}},  // i acute: Alt-M
          {"\xc3\xb4", {meta(Key(0, 0, 0x93), 0x14, kAlt)}},  // o circumflex: Alt-T
          {"\xc3\x82", {meta(Key(0, 0, 0), 0x30, kAlt | kShift)}},  // A circumflex: Alt-Shift-B
          {"\xc3\x80", {meta(Key(0, 0, 0), 0x03, kAlt | kShift)}},  // A grave: Alt-@
          {"\xc3\xbf", {meta(Key(0, 0, 0x98), 0x0E, kAlt)}},  // y diaeresis: Alt-Backspace
          {"\xc2\xbf", {Key(0, 0, 0xA8)}},                     // below the range: a character
          {"\xc3\xa9", {meta(Key(0, 0, 130), 0x17, kAlt)}},    // e acute, also Alt-I
          {"\xe2\x96\x91", {Key(0, 0, 176)}},
          {"b", {Key(0x30, 0, 'b')}},
      },
      settings);
  ExpectCases({{"\xc3\xa3", {}}, {"\xc3\xa2", {Key(0, 0, 0x83)}}});  // elsewhere: text only
}

TEST(InputDecoder, CursorEditingAndFunctionKeysInEveryForm) {
  ExpectCases({
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {Grey(0x48), Grey(0x50), Grey(0x4D), Grey(0x4B)}},
      {"\x1bOA\x1bOD", {Grey(0x48), Grey(0x4B)}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {Grey(0x47), Grey(0x4F), Grey(0x47), Grey(0x4F)}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {Grey(0x47), Grey(0x4F), Grey(0x47), Grey(0x4F)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {Grey(0x52), Grey(0x53), Grey(0x49), Grey(0x51)}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {Key(0x3B), Key(0x3C), Key(0x3D), Key(0x3E)}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {Key(0x3B), Key(0x3C), Key(0x3D), Key(0x3E)}},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {Key(0x3B), Key(0x3C), Key(0x3D), Key(0x3E), Key(0x3F)}},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {Key(0x3F), Key(0x40), Key(0x41), Key(0x42), Key(0x43), Key(0x44)}},
      {"\x1b[23~\x1b[24~", {Key(0x57), Key(0x58)}},
      {"\x1b[Z", {Key(0x0F, kShift, 0)}},
      {"\x1b[1;2P", {Key(0x3B, kShift)}},
      {"\x1b[15;5~", {Key(0x3F, kCtrl)}},
      // urxvt: "^" for Ctrl, "$" for Shift, "@" for both; Alt as an ESC before.
      {"\x1b[11^\x1b[21^\x1b[24^", {Key(0x3B, kCtrl), Key(0x44, kCtrl), Key(0x58, kCtrl)}},
      {"\x1b[23$\x1b[3$\x1b[7$", {Key(0x57, kShift), Grey(0x53, kShift), Grey(0x47, kShift)}},
      {"\x1b[11@\x1b\x1b[12^", {Key(0x3B, kCtrl | kShift), Key(0x3C, kCtrl | kAlt)}},
      {"\x1b[200^x\x1b[27$y", {Key(0x2D, 0, 'x'), Key(0x15, 0, 'y')}},  // no paste, no key
      {"\x1b[1;3H", {Grey(0x47, kAlt)}},
      {"\x1b[1;5A", {Grey(0x48, kCtrl)}},
      {"\x1bOM", {Key(0x1C, 0, 13)}},
  });
}

KeyEvent Locked(KeyEvent key, uint8_t locks) {
  key.locksKnown = true;
  key.locks = locks;
  return key;
}

// Every key as an escape code with its text (kitty flags 8 and 16): the text is what the key
// typed, the modifier field carries the lock states.
TEST(InputDecoder, KittyEveryKeyWithItsTextAndTheLockStates) {
  constexpr uint8_t kCaps = 0x40, kNum = 0x20;
  struct KittyCase {
    std::string bytes;
    std::vector<InputEvent> events;
  };
  const KittyCase cases[] = {
      {"\x1b[97u\x1b[97;;97u", {Key(0x1E, 0, 'a'), Key(0x1E, 0, 'a')}},
      {"\x1b[97;65;65u", {Locked(Key(0x1E, 0, 'A'), kCaps)}},  // Caps Lock on: A
      {"\x1b[97;66;97u", {Locked(Key(0x1E, kShift, 'a'), kCaps)}},
      {"\x1b[98;67u", {Locked(Key(0x30, kAlt, 0), kCaps)}},  // Alt-B with Caps Lock on
      {"\x1b[98;131u", {Locked(Key(0x30, kAlt, 0), kNum)}},
      {"\x1b[13u\x1b[9u\x1b[127u\x1b[32;;32u",
       {Key(0x1C, 0, 13), Key(0x0F, 0, 9), Key(0x0E, 0, 8), Key(0x39, 0, ' ')}},
      // The lock keys alone, with the states from before the press.
      {"\x1b[57358u\x1b[57358;65u\x1b[57360;129u\x1b[57359u",
       {Key(0x3A), Locked(Key(0x3A), kCaps), Locked(Key(0x45), kNum), Key(0x46)}},
      // Number-pad digits (Num Lock on) are digits on their own keys.
      {"\x1b[57400;129;49u\x1b[57399;129;48u\x1b[57409;129;46u",
       {Locked(Key(0x4F, 0, '1'), kNum), Locked(Key(0x52, 0, '0'), kNum),
        Locked(Key(0x53, 0, '.'), kNum)}},
      // Text the key code alone does not give: another layout, a key the table lacks.
      {"\x1b[246;;246u\x1b[57413;;43u", {Key(0x00, 0, 148), Key(0x0D, kShift, '+')}},
      {"\x1b[57413;5u\x1b[57441;2u", {}},  // no text and no PC key: dropped
      {"\x1b[1;65P\x1b[15;193~\x1b[A",
       {Locked(Key(0x3B), kCaps), Locked(Key(0x3F), kCaps | kNum), Grey(0x48)}},
  };
  for (const KittyCase& c : cases) {
    InputDecoder decoder;
    decoder.setKittyKeyboard(true);
    std::vector<InputEvent> out;
    decoder.feed(c.bytes, 0, out);
    EXPECT_EQ(Describe(out), Describe(c.events)) << c.bytes.substr(1);
  }
  // Without the protocol the same bits are not taken for lock states.
  EXPECT_EQ(Describe(Decode("\x1b[1;65P")), Describe({Key(0x3B)}));
}

// ESCDELAY sets how long a lone ESC waits; under the kitty protocol Esc is a sequence of its
// own, so a lone ESC never turns into the key, however long it waits.
TEST(InputDecoder, TheEscWaitIsSetAndTheKittyProtocolHasNone) {
  std::vector<InputEvent> out;
  InputDecoder slow;
  slow.setEscapeTimeout(300);
  slow.feed("\x1b", 1000, out);
  EXPECT_EQ(slow.msUntilExpiry(1000), 300);
  slow.expire(1299, out);
  EXPECT_TRUE(out.empty());
  slow.expire(1300, out);
  EXPECT_EQ(Describe(out), Describe({Key(0x01, 0, 27)}));
  out.clear();
  slow.feed("\x1b", 2000, out);
  slow.reset();  // forgets the ESC, keeps the wait
  EXPECT_EQ(slow.msUntilExpiry(2000), -1);
  slow.feed("\x1b", 3000, out);
  EXPECT_EQ(slow.msUntilExpiry(3000), 300);

  struct Delay {
    const char* value;
    int ms;
  };
  for (const Delay& d :
       {Delay{nullptr, 100}, Delay{"", 100}, Delay{"250", 250}, Delay{"0", 0}, Delay{"-5", 100},
        Delay{"25ms", 100}, Delay{"abc", 100}, Delay{"99999999999999999999", 60'000}}) {
    EXPECT_EQ(InputDecoder::EscapeTimeoutFrom(d.value), d.ms) << (d.value ? d.value : "unset");
  }

  // Under the kitty protocol no key is a bare introducer: one is dropped once stale. A sequence
  // broken at an ESC waits for the rest.
  InputDecoder kitty;
  kitty.setKittyKeyboard(true);
  out.clear();
  kitty.feed("\x1b[", 100'000, out);
  kitty.expire(200'000, out);
  EXPECT_TRUE(out.empty());
  kitty.reset();
  kitty.feed("\x1b[27u\x1b", 500'000, out);
  EXPECT_EQ(kitty.msUntilExpiry(500'000), InputDecoder::kStaleSequenceMs);
  kitty.feed("[98;3u", 500'001, out);
  EXPECT_EQ(Describe(out), Describe({Key(0x01, 0, 27), Locked(Key(0x30, kAlt, 0), 0)}));
  // A lone ESC, once stale, is the plain Esc key: the terminal sends plain keys after all, and
  // they are read so from then on, with the plain wait.
  out.clear();
  kitty.feed("\x1b", 600'000, out);
  kitty.expire(600'000 + InputDecoder::kStaleSequenceMs, out);
  EXPECT_EQ(Describe(out), Describe({Key(0x01, 0, 27)}));
  kitty.feed("\x1b", 700'000, out);
  EXPECT_EQ(kitty.msUntilExpiry(700'000), InputDecoder::kDefaultEscapeTimeoutMs);
}

TEST(InputDecoder, KittyForms) {
  ExpectCases({
      {"\x1b[27u", {Key(0x01, 0, 27)}},
      {"\x1b[98;3u", {Key(0x30, kAlt, 0)}},
      {"\x1b[98;5u", {Key(0x30, kCtrl, 2)}},
      {"\x1b[116;4u", {Key(0x14, kAlt | kShift, 0)}},
      // Ctrl-Z, Ctrl-Y and Ctrl-Shift-Z, which only this form tells from Ctrl-Z.
      {"\x1b[122;5u\x1b[121;5u\x1b[122;6u",
       {Key(0x2C, kCtrl, 26), Key(0x15, kCtrl, 25), Key(0x2C, kCtrl | kShift, 26)}},
      {"\x1b[97;2u", {Key(0x1E, kShift, 'A')}},
      {"\x1b[13;3u", {Key(0x1C, kAlt, 0)}},
      {"\x1b[57358u\x1b[57359u\x1b[57360u", {Key(0x3A), Key(0x46), Key(0x45)}},
      {"\x1b[1;5P\x1b[1;2Q\x1b[13;3~\x1b[1;5S",
       {Key(0x3B, kCtrl), Key(0x3C, kShift), Key(0x3D, kAlt), Key(0x3E, kCtrl)}},
      {"\x1b[98:66;3u", {Key(0x30, kAlt, 0)}},  // alternate-key sub-fields ignored
      {"\x1b[98;3:3u", {}},                     // a release
      {"\x1b[98;3:1u", {Key(0x30, kAlt, 0)}},   // an explicit press
      {"\x1b[57441;2u", {}},                    // a modifier key of its own: no PC key
      // The number pad's cursor keys (Num Lock off) have codes of their own.
      {"\x1b[57419u\x1b[57417;5u\x1b[57423u\x1b[57426u",
       {Key(0x48), Key(0x4B, kCtrl), Key(0x47), Key(0x53)}},
      {"\x1b[27;5;98~", {Key(0x30, kCtrl, 2)}},   // xterm's modifyOtherKeys
      {"\x1b[?1u\x1b[?62;22c\x1b[>1;10;0c", {}},  // query replies are swallowed
      // Esc with Shift, Ctrl or Alt is that key, no plain Esc.
      {"\x1b[27;2u\x1b[27;5u\x1b[27;3u",
       {Key(0x01, kShift, 27), Key(0x01, kCtrl, 27), Key(0x01, kAlt, 0)}},
  });
  InputDecoder decoder;
  std::vector<InputEvent> out;
  decoder.feed("\x1b[?1u", 0, out);
  EXPECT_TRUE(decoder.kittyReplied());
  EXPECT_FALSE(decoder.deviceAttributesReplied());
  decoder.feed("\x1b[?62c", 0, out);
  EXPECT_TRUE(decoder.deviceAttributesReplied());
  EXPECT_TRUE(out.empty());

  // The Alt keys' mode as reported: set, reset, unknown (also without its field); another mode's
  // report says nothing of it.
  for (auto [reply, mode] : std::initializer_list<std::pair<std::string_view, int>>{
           {"\x1b[?1036;1$y", 1},
           {"\x1b[?1036;2$y", 2},
           {"\x1b[?1036;0$y", 0},
           {"\x1b[?1036$y", 0},
           {"\x1b[?1034;1$y", -1},
           {"\x1b[1036;1$y", -1},
       }) {
    SCOPED_TRACE(reply);
    InputDecoder modes;
    modes.feed(reply, 0, out);
    EXPECT_EQ(modes.altSendsEscapeReply(), mode);
    EXPECT_TRUE(out.empty());
  }

  // Where the cursor stands, on a row below the first: an answer, not Shift-F3.
  InputDecoder report;
  report.feed("\x1b[2;3R", 0, out);
  EXPECT_EQ(report.cursorReportColumn(), 3);
  EXPECT_TRUE(out.empty());
  report.feed("\x1b[1;2R", 0, out);
  EXPECT_EQ(Describe(out), Describe({Key(0x3D, kShift)}));
  out.clear();

  InputDecoder xterm;  // its reply has more fields than any key sequence
  xterm.feed("\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", 0, out);
  EXPECT_TRUE(xterm.deviceAttributesReplied());
  EXPECT_TRUE(out.empty());
}

// A terminal's reply or garbage read whole (an operating-system command ended by BEL or ST, a
// device-control string) is dropped as a whole: no Esc, no keys. Where the bytes cannot be such
// a string, Esc and a key stay what they were.
TEST(InputDecoder, StringsAreDroppedWhole) {
  constexpr uint8_t kAltKeys[] = {0x30, 0x2E, 0x32, 0x14};
  InputDecoder settings;
  settings.setAltKeys(kAltKeys);
  const KeyEvent esc = Key(0x01, 0, 27);
  const std::vector<Case> cases = {
      {"\x1b]11;rgb:0000/0000/0000\x07x", {Key(0x2D, 0, 'x')}},
      {"\x1b]11;rgb:0000/0000/0000\x1b\\x", {Key(0x2D, 0, 'x')}},
      {"\x1bP1$r0m\x1b\\x", {Key(0x2D, 0, 'x')}},
      {"\x1bP>|xterm(390)\x1b\\\x1b[A", {Grey(0x48)}},
      {"\x1b]2;t\x18x\x1b]2;t\x1ay", {Key(0x2D, 0, 'x'), Key(0x15, 0, 'y')}},  // cancelled
      // An ESC of something else ends the string and begins what comes next.
      {"\x1b]0;title\x1b[Bx", {Grey(0x50), Key(0x2D, 0, 'x')}},
      {"\x1b]0;never ended", {}},
  };
  ExpectCases(cases, settings);
  ExpectCases(cases);
  ExpectCases({{"\x1b"
                "n",
                {esc, Key(0x31, 0, 'n')}}},
              settings);

  // One never ended is dropped once it goes stale, and keys count again.
  InputDecoder decoder = settings;
  std::vector<InputEvent> out;
  decoder.feed("\x1b]0;x", 0, out);
  EXPECT_EQ(decoder.msUntilExpiry(0), InputDecoder::kStaleSequenceMs);
  decoder.expire(InputDecoder::kStaleSequenceMs, out);
  decoder.feed("x", InputDecoder::kStaleSequenceMs + 1, out);
  EXPECT_EQ(Describe(out), Describe({Key(0x2D, 0, 'x')}));
}

TEST(InputDecoder, MouseReports) {
  using K = MouseEvent::Kind;
  ExpectCases({
      {"\x1b[<0;5;12M", {Mouse(K::Press, 0, 5, 12)}},
      {"\x1b[<0;5;12m", {Mouse(K::Release, 0, 5, 12)}},
      {"\x1b[<2;80;25M", {Mouse(K::Press, 2, 80, 25)}},
      {"\x1b[<1;3;3M", {Mouse(K::Press, 1, 3, 3)}},
      {"\x1b[<32;6;12M", {Mouse(K::Motion, 0, 6, 12)}},
      {"\x1b[<34;6;12M", {Mouse(K::Motion, 2, 6, 12)}},
      {"\x1b[<35;200;300M", {Mouse(K::Motion, -1, 200, 300)}},
      // urxvt's moves with no button held: button bits 3 without the motion bit, with its
      // modifier bits (28) until the first click.
      {"\x1b[<31;7;9M\x1b[<3;8;9M", {Mouse(K::Motion, -1, 7, 9), Mouse(K::Motion, -1, 8, 9)}},
      {"\x1b[<3;8;9m", {}},
      // The wheel: up and down, Shift turning them sideways, the sideways wheel itself; its
      // "release" and a motion with the wheel's bit are nothing.
      {"\x1b[<64;1;1M\x1b[<65;2;3M", {Mouse(K::Wheel, 0, 1, 1), Mouse(K::Wheel, 1, 2, 3)}},
      {"\x1b[<68;1;1M\x1b[<69;1;1M", {Mouse(K::Wheel, 2, 1, 1), Mouse(K::Wheel, 3, 1, 1)}},
      {"\x1b[<66;1;1M\x1b[<67;1;1M", {Mouse(K::Wheel, 2, 1, 1), Mouse(K::Wheel, 3, 1, 1)}},
      {"\x1b[<64;1;1m\x1b[<96;1;1M\x1b[<128;1;1M", {}},
      {"\x1b[M`!!\x1b[Ma!!", {Mouse(K::Wheel, 0, 1, 1), Mouse(K::Wheel, 1, 1, 1)}},
      {"\x1b[<20;4;4M", {Mouse(K::Press, 0, 4, 4)}},  // Ctrl+Shift held: ignored
      {"\x1b[M !!\x1b[M#!!", {Mouse(K::Press, 0, 1, 1), Mouse(K::Release, 0, 1, 1)}},
      {"\x1b[MC%&", {Mouse(K::Motion, -1, 5, 6)}},
      // The old form cannot name a cell beyond 223: the terminal sends 0 for it.
      {std::string("\x1b[M \0!", 6), {Mouse(K::Press, 0, 224, 1)}},
      {"\x1b[M\xff\xff\xff\x1b[M\xa0!!", {}},  // beyond the wheel: extra buttons
  });
}

TEST(InputDecoder, BracketedPasteIsTyped) {
  ExpectCases({
      {"\x1b[200~ab\r\nc\x1b[201~d",
       {Key(0x1E, 0, 'a'), Key(0x30, 0, 'b'), Key(0x1C, 0, 13), Key(0x2E, 0, 'c'),
        Key(0x20, 0, 'd')}},
      // Escapes and control codes inside a paste are not keys.
      {"\x1b[200~\x1b[Ax\x03\x1b[201~", {Key(0x2D, 0, 'x')}},
  });
}

TEST(InputDecoder, BadInputIsDroppedAndTheDecoderRecovers) {
  ExpectCases({
      {"\x1b[99~x", {Key(0x2D, 0, 'x')}},                          // unknown key
      {"\x1b[1;2;3;4;5;6;7;8;9;10Ax", {Key(0x2D, 0, 'x')}},        // too many fields
      {"\x1b[12\x01x", {Key(0x1E, kCtrl, 1), Key(0x2D, 0, 'x')}},  // broken by a control code
      {"\x1b[1\x1b[A", {Grey(0x48)}},                              // broken by the next sequence
      {"\x1b[?1;2$yx", {Key(0x2D, 0, 'x')}},                       // a reply of another kind
      {"\x1b[99999999999999999999Ax", {Grey(0x48), Key(0x2D, 0, 'x')}},
  });

  // An endless sequence: consumed in bounded memory, then the stream goes on.
  InputDecoder decoder;
  std::vector<InputEvent> out;
  decoder.feed("\x1b[", 0, out);
  std::string digits(1 << 20, '1');
  for (int i = 0; i < 16; ++i) decoder.feed(digits, 0, out);
  decoder.feed("Az", 0, out);
  EXPECT_EQ(Describe(out), Describe({Key(0x2C, 0, 'z')}));

  // An unfinished sequence is dropped once it goes stale.
  out.clear();
  decoder.feed("\x1b[1;", 0, out);
  EXPECT_EQ(decoder.msUntilExpiry(0), InputDecoder::kStaleSequenceMs);
  decoder.expire(InputDecoder::kStaleSequenceMs, out);
  decoder.feed("A", InputDecoder::kStaleSequenceMs, out);
  EXPECT_EQ(Describe(out), Describe({Key(0x1E, kShift, 'A')}));

  // A flood of arbitrary bytes never throws or hangs.
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245 + 12345;
    noise += static_cast<char>(x >> 16);
  }
  out.clear();
  decoder.feed(noise, 0, out);
  decoder.expire(100'000, out);
  decoder.expire(200'000, out);
  out.clear();
  decoder.feed("q", 200'000, out);
  EXPECT_EQ(Describe(out), Describe({Key(0x10, 0, 'q')}));
}

}  // namespace
}  // namespace celbox

namespace celbox {
namespace {

// Reports in pixels (1016) in cells of 8 x 16: the cell and the half of it, the keys held; the
// terminal's answer whether it has them.
TEST(InputDecoder, PixelReportsGiveTheCellAndItsHalf) {
  InputDecoder pixels;
  pixels.setPixelMouse(8, 16);
  const struct {
    std::string_view bytes;
    int column, row, half;
    uint8_t modifiers;
  } cases[] = {
      {"\x1b[<0;1;1M", 1, 1, 0, 0},
      {"\x1b[<0;8;8M", 1, 1, 0, 0},
      {"\x1b[<0;8;9M", 1, 1, 1, 0},
      {"\x1b[<0;9;16M", 2, 1, 1, 0},
      {"\x1b[<0;81;40M", 11, 3, 0, 0},
      {"\x1b[<0;640;400M", 80, 25, 1, 0},
      {"\x1b[<8;81;48M", 11, 3, 1, kAlt},  // Alt held
      {"\x1b[<20;1;1M", 1, 1, 0, kShift | kCtrl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::vector<InputEvent> out = Decode(c.bytes, pixels);
    ASSERT_EQ(out.size(), 1u);
    const MouseEvent& event = std::get<MouseEvent>(out[0]);
    EXPECT_EQ(event.column, c.column);
    EXPECT_EQ(event.row, c.row);
    EXPECT_EQ(event.half, c.half);
    EXPECT_EQ(event.modifiers, c.modifiers);
  }
  // In cells the half is not known.
  std::vector<InputEvent> cells = Decode("\x1b[<8;11;3M");
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(std::get<MouseEvent>(cells[0]).half, -1);
  EXPECT_EQ(std::get<MouseEvent>(cells[0]).column, 11);

  for (auto [reply, mode] : std::initializer_list<std::pair<std::string_view, int>>{
           {"\x1b[?1016;2$y", 2}, {"\x1b[?1016;0$y", 0}, {"\x1b[?1036;1$y", -1}}) {
    InputDecoder modes;
    std::vector<InputEvent> out;
    modes.feed(reply, 0, out);
    EXPECT_EQ(modes.pixelMouseReply(), mode) << reply;
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
}  // namespace celbox
