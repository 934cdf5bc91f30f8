#include "terminal/input_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <variant>

#include "base/cp437.h"
#include "linux/trace.h"
#include "linux/us_layout.h"

namespace celbox {

namespace {

constexpr int kMaxSequenceBytes = 64;  // longer sequences are consumed but never decoded
// No key's sequence has more fields (the kitty form: code, modifiers, text).
constexpr std::size_t kMostKeyFields = 3;
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr int kAltSendsEscapeMode = 1036;
constexpr int kPixelMouseMode = 1016;
// rxvt's finals of the "~" keys with Shift, Ctrl, and both held: CSI 11 ^ is Ctrl-F1.
constexpr uint8_t kRxvtShift = '$', kRxvtCtrl = '^', kRxvtCtrlShift = '@';
constexpr int kPasteStart = 200, kModifiedKey = 27;  // CSI 200 ~, CSI 27 ; m ; key ~

uint8_t RxvtModifiers(uint8_t final) {
  if (final == kRxvtShift) return shift::kLeftShift;
  if (final == kRxvtCtrl) return shift::kCtrl;
  return shift::kCtrl | shift::kLeftShift;
}

// The xterm and kitty modifier parameter: 1 + the sum of 1 Shift, 2 Alt, 4 Ctrl (and higher
// bits for keys the PC never had).
uint8_t ModifiersOf(int parameter) {
  int bits = parameter > 0 ? parameter - 1 : 0;
  uint8_t modifiers = 0;
  if (bits & 1) modifiers |= shift::kLeftShift;
  if (bits & 2) modifiers |= shift::kAlt;
  if (bits & 4) modifiers |= shift::kCtrl;
  return modifiers;
}

KeyEvent GreyKey(uint8_t scanCode, uint8_t modifiers) {
  return {scanCode, true, modifiers, 0};
}

KeyEvent FunctionKey(int n, uint8_t modifiers) {
  uint8_t scanCode =
      n <= 10 ? static_cast<uint8_t>(scan::kF1 + n - 1) : static_cast<uint8_t>(scan::kF11 + n - 11);
  return {scanCode, false, modifiers, 0};
}

// The keys sent as CSI number ~ (xterm 379, VTE, kitty; urxvt 9.30 with ^, $ and @ for Ctrl,
// Shift and both): their number, and the PC key.
struct TildeKey {
  int number;
  uint8_t scan;
  bool grey;  // a grey cursor or editing key, with the extended-key prefix
};
constexpr TildeKey kTildeKeys[] = {
    {1, scan::kHome, true},     {7, scan::kHome, true},  // 7 and 8: rxvt's Home and End
    {4, scan::kEnd, true},      {8, scan::kEnd, true},      {2, scan::kIns, true},
    {3, scan::kDel, true},      {5, scan::kPgUp, true},     {6, scan::kPgDn, true},
    {11, scan::kF1, false},     {12, scan::kF1 + 1, false}, {13, scan::kF1 + 2, false},
    {14, scan::kF1 + 3, false}, {15, scan::kF1 + 4, false}, {17, scan::kF1 + 5, false},
    {18, scan::kF1 + 6, false}, {19, scan::kF1 + 7, false}, {20, scan::kF1 + 8, false},
    {21, scan::kF1 + 9, false}, {23, scan::kF11, false},    {24, scan::kF12, false},
};

// The keys whose final byte is the same after CSI and after SS3: the cursor keys, Home and End,
// F1..F4. False for any other final byte.
bool CursorOrFunctionKey(uint8_t final, uint8_t modifiers, std::vector<InputEvent>& out) {
  static constexpr std::string_view kGreyFinals = "ABCDHF";
  static constexpr uint8_t kGreyScans[] = {scan::kUp,   scan::kDown, scan::kRight,
                                           scan::kLeft, scan::kHome, scan::kEnd};
  if (std::size_t i = kGreyFinals.find(static_cast<char>(final)); i != std::string_view::npos) {
    out.push_back(GreyKey(kGreyScans[i], modifiers));
    return true;
  }
  if (final >= 'P' && final <= 'S') {
    out.push_back(FunctionKey(final - 'P' + 1, modifiers));
    return true;
  }
  return false;
}

// The number pad's cursor and editing keys, which the kitty protocol reports by codes of their
// own (KP_LEFT 57417 .. KP_DELETE 57426) rather than as the grey keys.
constexpr int kKeypadLeft = 57417, kKeypadDelete = 57426;
constexpr uint8_t kKeypadScan[] = {scan::kLeft, scan::kRight, scan::kUp,  scan::kDown, scan::kPgUp,
                                   scan::kPgDn, scan::kHome,  scan::kEnd, scan::kIns,  scan::kDel};
// KP_0 57399 .. KP_9 57408 and KP_DECIMAL 57409.
constexpr int kKeypadZero = 57399, kKeypadDecimal = 57409;
constexpr uint8_t kKeypadDigitScan[] = {scan::kIns,  scan::kEnd,  scan::kDown,  scan::kPgDn,
                                        scan::kLeft, 0x4C,        scan::kRight, scan::kHome,
                                        scan::kUp,   scan::kPgUp, scan::kDel};

// The old mouse form carries each cell number + 32 in one byte. Beyond 223 the byte wraps round
// (xterm sends 0 for every such cell): either way the cell lies past the right or bottom edge.
int OldMouseCoordinate(uint8_t byte) {
  return byte > 32 ? byte - 32 : byte + 224;
}

// The key of a typed byte: ASCII by its US position, control codes as Ctrl and their key.
KeyEvent KeyForByte(uint8_t code) {
  switch (code) {
    case 0:
      return {0x03, false, shift::kCtrl, 0};  // Ctrl-2
    case 28:
      return {0x2B, false, shift::kCtrl, 28};
    case 29:
      return {0x1B, false, shift::kCtrl, 29};
    case 30:
      return {0x07, false, shift::kCtrl, 30};
    case 31:
      return {0x0C, false, shift::kCtrl, 31};
    default:
      return KeyForCharacter(code);
  }
}

// What Shift types on the key that types `code` unshifted.
uint8_t ShiftedCharacter(uint8_t code) {
  KeyEvent plain = KeyForCharacter(code);
  for (int c = 32; c < 127; ++c) {
    KeyEvent k = KeyForCharacter(static_cast<uint8_t>(c));
    if (k.scan == plain.scan && (k.modifiers & shift::kLeftShift) != 0)
      return static_cast<uint8_t>(c);
  }
  return code;
}

// A printable key reported by its unshifted code with modifiers (the kitty form).
KeyEvent CharacterKey(uint8_t code, uint8_t modifiers) {
  KeyEvent key = KeyForCharacter(code);
  if (modifiers & shift::kCtrl) {
    bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
    key.character = letter ? static_cast<uint8_t>((code & 0x1F)) : 0;
  } else if (modifiers & shift::kLeftShift) {
    key.character = ShiftedCharacter(code);
  }
  return key;
}

}  // namespace

void InputDecoder::feed(std::string_view bytes, int64_t nowMs, std::vector<InputEvent>& out) {
  const std::size_t first = out.size();
  now_ = nowMs;
  if (!bytes.empty()) lastByteTime_ = nowMs;
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    switch (state_) {
      case State::Ground:
        groundByte(byte, out);
        break;
      case State::Utf8:
        utf8Byte(byte, out);
        break;
      case State::Escape:
        escapeByte(byte, out);
        break;
      case State::Csi:
        csiByte(byte, out);
        break;
      case State::Ss3:
        ss3Byte(byte, out);
        break;
      case State::LinuxFunctionKey:
        state_ = State::Ground;
        if (byte >= 'A' && byte <= 'E') {
          out.push_back(FunctionKey(byte - 'A' + 1, altPrefix_ ? shift::kAlt : 0));
          altPrefix_ = false;
        } else {
          abandonSequence();
          groundByte(byte, out);
        }
        break;
      case State::OldMouse:
        mouseBytes_[mouseByteCount_++] = byte;
        if (mouseByteCount_ == 3) {
          state_ = State::Ground;
          oldMouse(out);
        }
        break;
      case State::PasteEnd:
        pasteEndByte(byte, out);
        break;
      case State::String:
      case State::StringEscape:
        stringByte(byte, out);
        break;
    }
  }
  trace::Events("decoded", out, first);
}

int InputDecoder::msUntilExpiry(int64_t nowMs) const {
  int64_t due = 0;
  bool introducerOnly = (state_ == State::Csi || state_ == State::Ss3) && sequenceBytes_ == 0;
  if ((state_ == State::Escape || introducerOnly) && !kitty_) {
    due = sequenceStart_ + escapeTimeoutMs_;
  } else if (state_ != State::Ground || pasting_) {
    due = lastByteTime_ + kStaleSequenceMs;
  } else {
    return -1;
  }
  return static_cast<int>(std::clamp<int64_t>(due - nowMs, 0, kStaleSequenceMs));
}

void InputDecoder::expire(int64_t nowMs, std::vector<InputEvent>& out) {
  if (msUntilExpiry(nowMs) != 0) return;
  const std::size_t first = out.size();
  bool introducerOnly = sequenceBytes_ == 0 && marker_ == 0;
  if (kitty_) {  // no key of the protocol is a bare ESC or a bare introducer
    if (state_ != State::Escape) {
      abandonSequence();
      pasting_ = false;
      return;
    }
    // A lone ESC: the terminal sends its keys in the plain form after all, so they are read so
    // from here on, this Esc the first of them.
    kitty_ = false;
    trace::Note("plain keys under the kitty protocol: read as plain keys from now on");
  }
  switch (state_) {
    case State::Escape:
      if (altPrefix_ && escapesTogether_) {
        // ESC ESC sent together and nothing after: Alt-Esc, as a multiplexer passes it on.
        altPrefix_ = false;
        out.push_back(KeyEvent{scan::kEsc, false, shift::kAlt, 0});
        break;
      }
      escapeWasTheKey(out);
      out.push_back(KeyForCharacter(27));
      break;
    case State::Csi:
    case State::Ss3:
      escapeWasTheKey(out);
      // ESC [ or ESC O and nothing after it: typed, as Alt-[ or Alt-O, or Esc and the key.
      if (introducerOnly) {
        KeyEvent key = KeyForByte(state_ == State::Csi ? '[' : 'O');
        if (altKeyMeansSomething(key)) {
          key.modifiers |= shift::kAlt;
          key.character = 0;
        } else {
          out.push_back(KeyForCharacter(27));
        }
        out.push_back(key);
      }
      break;
    case State::Ground:
      pasting_ = false;
      break;  // a paste that never ended
    case State::PasteEnd:
      pasting_ = false;
      break;
    default:
      break;
  }
  abandonSequence();
  trace::Events("decoded on time", out, first);
}

void InputDecoder::groundByte(uint8_t byte, std::vector<InputEvent>& out) {
  if (byte == 0x1B) {
    sequenceStart_ = now_;
    state_ = pasting_ ? State::PasteEnd : State::Escape;
    pasteMatched_ = 1;
    return;
  }
  if (pasting_) {
    // Pasted text is typed; its line ends are Enter, its other control codes are not keys.
    bool carriageReturn = sawCarriageReturn_;
    sawCarriageReturn_ = byte == '\r';
    if (byte == '\r' || (byte == '\n' && !carriageReturn)) {
      typed(13, out);
      return;
    }
    if (byte == '\t') {
      typed(9, out);
      return;
    }
    if (byte < 0x20 || byte == 0x7F) return;
  }
  if (byte >= 0x80 && latin1_) {
    typedCharacter(byte, out);
    return;
  }
  if (byte >= 0x80) {
    startUtf8(byte);
    return;
  }
  typed(byte, out);
}

void InputDecoder::startUtf8(uint8_t byte) {
  utf8_.reset();  // a character broken off by a reset of the decoder is forgotten
  if (utf8_.feed(byte) != Utf8Decoder::kIncomplete) {
    altPrefix_ = false;  // not a lead byte: dropped
    return;
  }
  state_ = State::Utf8;
}

void InputDecoder::utf8Byte(uint8_t byte, std::vector<InputEvent>& out) {
  if ((byte & 0xC0) != 0x80) {
    state_ = State::Ground;  // the character broke off: dropped, and this byte starts afresh
    altPrefix_ = false;
    groundByte(byte, out);
    return;
  }
  int32_t character = utf8_.feed(byte);
  if (character == Utf8Decoder::kIncomplete) return;
  state_ = State::Ground;
  if (character >= 0) {
    typedCharacter(static_cast<char32_t>(character), out);
  } else {
    altPrefix_ = false;  // overlong, a surrogate or beyond Unicode: dropped
  }
}

void InputDecoder::escapeByte(uint8_t byte, std::vector<InputEvent>& out) {
  switch (byte) {
    case '[':
      resetParameters(State::Csi);
      return;
    case 'O':
      resetParameters(State::Ss3);
      return;
    case 0x1B:
      // ESC ESC: Alt with a key whose own bytes begin with ESC, or the Esc key and another ESC.
      escapeWasTheKey(out);
      altPrefix_ = true;
      escapesTogether_ = sequenceStart_ == now_;
      sequenceStart_ = now_;
      return;
    case ']':
    case 'P':
      // A terminal's reply or garbage on the line, never keys: dropped up to its end.
      escapeWasTheKey(out);
      state_ = State::String;
      return;
    default:
      break;
  }
  escapeWasTheKey(out);
  state_ = State::Ground;
  // Alt + key arrives as ESC and the key; an ESC before a key whose Alt means nothing was the
  // Esc key, however soon the key followed. Shift with an Alt key is still Alt and that key: on
  // the PC it reaches key reading as the Alt key's code.
  bool alt = byte < 0x80 ? altKeyMeansSomething(KeyForByte(byte), true) : everyAltKey_;
  if (!alt) out.push_back(KeyForCharacter(27));
  altPrefix_ = alt;
  if (byte >= 0x80 && latin1_) {
    typedCharacter(byte, out);
  } else if (byte >= 0x80) {
    startUtf8(byte);
  } else {
    typed(byte, out);
  }
}

bool InputDecoder::altKeyMeansSomething(const KeyEvent& key, bool withShift) const {
  if (everyAltKey_) return true;
  uint8_t others =
      withShift ? static_cast<uint8_t>(key.modifiers & ~shift::kEitherShift) : key.modifiers;
  return others == 0 && key.scan < altKeys_.size() && altKeys_[key.scan];
}

void InputDecoder::setAltKeys(std::span<const uint8_t> scanCodes) {
  everyAltKey_ = false;
  altKeys_.reset();
  for (uint8_t scanCode : scanCodes) {
    if (scanCode < altKeys_.size()) altKeys_.set(scanCode);
  }
}

void InputDecoder::resetParameters(State state) {
  state_ = state;
  marker_ = 0;
  intermediate_ = 0;
  parameters_.reset();
  overflow_ = false;
  sequenceBytes_ = 0;
}

void InputDecoder::csiByte(uint8_t byte, std::vector<InputEvent>& out) {
  ++sequenceBytes_;
  if (sequenceBytes_ == 1 && byte == '[') {
    state_ = State::LinuxFunctionKey;
  } else if (sequenceBytes_ == 1 && byte == 'M') {
    escapeWasTheKey(out);
    state_ = State::OldMouse;
    mouseByteCount_ = 0;
  } else if (byte >= 0x30 && byte <= 0x3F) {
    parameterByte(byte);
  } else if (byte == kRxvtShift && marker_ == 0 && intermediate_ == 0 &&
             parameters_.fieldCount() == 1) {
    // rxvt ends a shifted key's sequence with "$": one number and no other final byte. A reply
    // that has "$" for its intermediate byte has a marker or more fields.
    state_ = State::Ground;
    if (!overflow_) dispatchCsi(byte, out);
    altPrefix_ = false;
  } else if (byte >= 0x20 && byte <= 0x2F) {
    intermediate_ = byte;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::Ground;
    // A reply counts whatever its length: xterm lists a dozen features in its attributes.
    if (!overflow_ || marker_ == '?') dispatchCsi(byte, out);
    altPrefix_ = false;
  } else {
    brokenSequence(byte, out);
  }
}

void InputDecoder::ss3Byte(uint8_t byte, std::vector<InputEvent>& out) {
  ++sequenceBytes_;
  if (byte >= 0x30 && byte <= 0x3F) {
    parameterByte(byte);
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::Ground;
    if (!overflow_) dispatchSs3(byte, out);
    altPrefix_ = false;
  } else {
    brokenSequence(byte, out);
  }
}

// A byte that no sequence may hold: the sequence so far is dropped; a control code is still the
// key it stands for, and an ESC begins the next sequence.
void InputDecoder::brokenSequence(uint8_t byte, std::vector<InputEvent>& out) {
  abandonSequence();
  if (byte < 0x20) groundByte(byte, out);
}

void InputDecoder::parameterByte(uint8_t byte) {
  if (sequenceBytes_ > kMaxSequenceBytes) {
    overflow_ = true;
    return;
  }
  switch (SequenceByteOf(byte)) {
    case SequenceByte::Marker:  // a private form, and only at the start
      if (sequenceBytes_ == 1) {
        marker_ = byte;
      } else {
        overflow_ = true;
      }
      return;
    case SequenceByte::Separator:
      if (!parameters_.separator(byte == ':')) overflow_ = true;
      return;
    default:
      parameters_.digit(byte - '0');
      return;
  }
}

void InputDecoder::dispatchCsi(uint8_t final, std::vector<InputEvent>& out) {
  if (marker_ == '<' || marker_ == '?') escapeWasTheKey(out);  // no Alt to add to these
  if (marker_ == '<') {
    if (final == 'M' || final == 'm') sgrMouse(final == 'm', out);
    return;
  }
  if (marker_ == '?') {  // replies to the start-up queries
    // The kitty flags count only as the answer to the question asked just before the device
    // attributes, so ahead of their answer; one after it is no answer of the terminal's.
    if (final == 'u' && !deviceAttributesReplied_) kittyReplied_ = true;
    if (final == 'c') deviceAttributesReplied_ = true;
    if (final == 'y' && intermediate_ == '$' && field(0, 0) == kAltSendsEscapeMode) {
      altSendsEscapeReply_ = field(1, 0);
    }
    if (final == 'y' && intermediate_ == '$' && field(0, 0) == kPixelMouseMode) {
      pixelMouseReply_ = field(1, 0);
    }
    return;
  }
  if (marker_ != 0 || intermediate_ != 0) return;
  // A key of this form (F3 with modifiers) has 1 for its first field; a report of the cursor's
  // place on a lower row is an answer.
  if (final == 'R' && parameters_.fieldCount() == 2 && field(0, 1) > 1) {
    escapeWasTheKey(out);
    cursorReportColumn_ = field(1, 0);
    return;
  }
  if (parameters_.fieldCount() > kMostKeyFields) return;
  if (subField(1, 1, 1) == 3) return;  // a key going up
  uint8_t modifiers = ModifiersOf(field(1, 1)) | (altPrefix_ ? shift::kAlt : 0);
  std::size_t firstEvent = out.size();
  if (CursorOrFunctionKey(final, modifiers, out)) {
    reportLocks(firstEvent, out);
    return;
  }
  switch (final) {
    case 'Z':
      out.push_back(KeyEvent{scan::kTab, false, uint8_t(modifiers | shift::kLeftShift), 0});
      break;
    case 'u':
      kittyKey(field(0, 0), modifiers, static_cast<char32_t>(field(2, 0)), out);
      break;
    case '~':
      tildeKey(field(0, 0), modifiers, out);
      break;
    case kRxvtShift:
    case kRxvtCtrl:
    case kRxvtCtrlShift:
      // Keys only: the paste's start and the modified-key form have "~" alone.
      if (int number = field(0, 0); number != kPasteStart && number != kModifiedKey) {
        tildeKey(number, modifiers | RxvtModifiers(final), out);
      }
      break;
    default:
      break;  // unknown: dropped
  }
  reportLocks(firstEvent, out);
}

// Under the kitty protocol a modifier field carries the lock states (64 Caps Lock, 128 Num
// Lock); a key sent without the field says nothing about them, as some terminals never do.
void InputDecoder::reportLocks(std::size_t firstEvent, std::vector<InputEvent>& out) const {
  // A modifier field is 1 and more: "CSI 97;;97u" says nothing in its second.
  if (!kitty_ || field(1, 0) == 0) return;
  int bits = std::max(field(1, 1) - 1, 0);
  for (std::size_t i = firstEvent; i < out.size(); ++i) {
    if (auto* key = std::get_if<KeyEvent>(&out[i])) {
      key->locksKnown = true;
      key->locks = static_cast<uint8_t>(((bits & 64) ? shift::kCapsLock : 0) |
                                        ((bits & 128) ? shift::kNumLock : 0));
    }
  }
}

void InputDecoder::tildeKey(int number, uint8_t modifiers, std::vector<InputEvent>& out) {
  if (number == kPasteStart) {
    pasting_ = true;
    sawCarriageReturn_ = false;
    return;
  }
  if (number == kModifiedKey) {  // xterm's modifyOtherKeys form
    kittyKey(field(2, 0), modifiers, 0, out);
    return;
  }
  for (const TildeKey& key : kTildeKeys) {
    if (key.number != number) continue;
    out.push_back(key.grey ? GreyKey(key.scan, modifiers)
                           : KeyEvent{key.scan, false, modifiers, 0});
    return;
  }
}

void InputDecoder::kittyKey(int code, uint8_t modifiers, char32_t text,
                            std::vector<InputEvent>& out) {
  KeyEvent key;
  int textCode = text >= 32 ? UnicodeToCp437(text) : -1;
  switch (code) {
    case 27:
      key = KeyForCharacter(27);
      break;
    case 13:
    case 57414:
      key = KeyForCharacter(13);
      break;  // Enter and the keypad's Enter
    case 9:
      key = KeyForCharacter(9);
      break;
    case 8:
    case 127:
      key = KeyForCharacter(8);
      break;
    case 57358:
      key = {scan::kCapsLock, false, 0, 0};
      break;
    case 57359:
      key = {scan::kScrollLock, false, 0, 0};
      break;
    case 57360:
      key = {scan::kNumLock, false, 0, 0};
      break;
    default:
      if (code >= kKeypadLeft && code <= kKeypadDelete) {
        key = {kKeypadScan[code - kKeypadLeft], false, 0, 0};
      } else if (code >= kKeypadZero && code <= kKeypadDecimal) {
        // A digit (Num Lock on): the number-pad key that types it.
        int n = code - kKeypadZero;
        key = {kKeypadDigitScan[n], false, 0, static_cast<uint8_t>(n < 10 ? '0' + n : '.')};
      } else if (code >= 32 && code < 127) {
        key = CharacterKey(static_cast<uint8_t>(code), modifiers);
      } else if (int cp437 = UnicodeToCp437(static_cast<char32_t>(code));
                 code >= 128 && cp437 >= 128 && (modifiers & (shift::kAlt | shift::kCtrl)) == 0) {
        key = KeyForCharacter(static_cast<uint8_t>(cp437));
      } else if (textCode > 0 && (modifiers & (shift::kAlt | shift::kCtrl)) == 0) {
        key = KeyForCharacter(static_cast<uint8_t>(textCode));  // the other keys that type
      } else {
        return;  // keys the PC never had, the modifier keys alone among them
      }
  }
  // The text the terminal says the key typed, Caps Lock and the layout applied.
  if (textCode > 0 && key.character >= 32) key.character = static_cast<uint8_t>(textCode);
  key.modifiers |= modifiers;
  if (modifiers & shift::kAlt) key.character = 0;
  if (key.scan == scan::kTab && (modifiers & shift::kLeftShift)) key.character = 0;
  out.push_back(key);
}

void InputDecoder::dispatchSs3(uint8_t final, std::vector<InputEvent>& out) {
  uint8_t modifiers = ModifiersOf(field(static_cast<int>(parameters_.fieldCount()) - 1, 1)) |
                      (altPrefix_ ? shift::kAlt : 0);
  static constexpr std::string_view kKeypad = "*+,-./0123456789";  // SS3 j .. SS3 y
  if (CursorOrFunctionKey(final, modifiers, out)) return;
  switch (final) {
    case 'M':
      typed(13, out);
      return;
    case 'X':
      typed('=', out);
      return;
    default:
      break;
  }
  if (final >= 'j' && final <= 'y') typed(static_cast<uint8_t>(kKeypad[final - 'j']), out);
}

// Inside a paste an ESC either begins the paste's end or a sequence that is not typed: its
// parameters and its final byte are dropped with it.
void InputDecoder::pasteEndByte(uint8_t byte, std::vector<InputEvent>& out) {
  if (pasteMatched_ > 0 && byte == static_cast<uint8_t>(kPasteEnd[pasteMatched_])) {
    if (++pasteMatched_ == static_cast<int>(kPasteEnd.size())) {
      pasting_ = false;
      state_ = State::Ground;
    }
    return;
  }
  pasteMatched_ = 0;
  if (byte >= 0x20 && byte <= 0x3F) return;
  state_ = State::Ground;
  if (byte < 0x20 || byte >= 0x7F) groundByte(byte, out);
}

// The string ends at BEL or ST (ESC \\); CAN and SUB cancel it. An ESC followed by anything else
// ends it too, and begins what comes next.
void InputDecoder::stringByte(uint8_t byte, std::vector<InputEvent>& out) {
  constexpr uint8_t kBell = 0x07, kCancel = 0x18, kSubstitute = 0x1A;
  if (state_ == State::StringEscape) {
    state_ = State::Ground;
    if (byte == '\\') return;
    groundByte(0x1B, out);
    escapeByte(byte, out);
    return;
  }
  if (byte == 0x1B) {
    state_ = State::StringEscape;
  } else if (byte == kBell || byte == kCancel || byte == kSubstitute) {
    state_ = State::Ground;
  }
}

void InputDecoder::typed(uint8_t code, std::vector<InputEvent>& out) {
  KeyEvent key = KeyForByte(code);
  if (altPrefix_) {
    key.modifiers |= shift::kAlt;
    key.character = 0;
    altPrefix_ = false;
  }
  out.push_back(key);
}

void InputDecoder::typedCharacter(char32_t character, std::vector<InputEvent>& out) {
  int code = UnicodeToCp437(character);
  constexpr char32_t kFirstMeta = 0xC0, kLastMeta = 0xFF;  // Alt with 0x40..0x7F, + 128
  bool meta = eightBitMeta_ && !altPrefix_ && character >= kFirstMeta && character <= kLastMeta;
  if (altPrefix_ ||
      (code < 128 && !meta)) {  // not in code page 437, or Alt with a key the PC lacks
    altPrefix_ = false;
    return;
  }
  // A character code page 437 lacks is no key where text is typed, only an Alt key.
  KeyEvent key = code >= 128 ? KeyForByte(static_cast<uint8_t>(code)) : KeyEvent{};
  if (meta) {
    KeyEvent alt = KeyForByte(static_cast<uint8_t>(character - 0x80));
    key.metaScan = alt.scan;
    key.metaModifiers = alt.modifiers | shift::kAlt;
  }
  out.push_back(key);
}

// A wheel's step: codes 64 and 65 up and down, 66 and 67 left and right; Shift (4) turns up and
// down into left and right.
void PushWheel(int code, int column, int row, std::vector<InputEvent>& out) {
  int direction = code & 3;
  if ((code & 4) && direction < 2) direction += 2;
  out.push_back(MouseEvent{MouseEvent::Kind::Wheel, direction, column, row});
}

void InputDecoder::sgrMouse(bool release, std::vector<InputEvent>& out) {
  int code = field(0, 0);
  if ((code & (64 | 128)) == 64 && !(code & 32)) {
    if (!release) PushWheel(code, field(1, 0), field(2, 0), out);
    return;
  }
  if (code & (64 | 128)) return;  // the extra buttons
  int button = code & 3;
  MouseEvent event;
  event.column = field(1, 0);
  event.row = field(2, 0);
  if (pixelMouse()) {
    // Pixels count from 1, as cells do; the upper half of a cell is its first half height.
    const int x = std::max(event.column - 1, 0), y = std::max(event.row - 1, 0);
    event.column = x / cellWidth_ + 1;
    event.row = y / cellHeight_ + 1;
    event.half = (y % cellHeight_) * 2 < cellHeight_ ? 0 : 1;
  }
  event.modifiers = static_cast<uint8_t>(((code & 4) != 0 ? shift::kLeftShift : 0) |
                                         ((code & 8) != 0 ? shift::kAlt : 0) |
                                         ((code & 16) != 0 ? shift::kCtrl : 0));
  if (release) {
    event.kind = MouseEvent::Kind::Release;
  } else if (code & 32) {
    event.kind = MouseEvent::Kind::Motion;
    if (button == 3) button = -1;
  } else if (button == 3) {
    // No button and no motion bit: a move, as urxvt reports one (with its modifier bits all set
    // until the first click).
    event.kind = MouseEvent::Kind::Motion;
    button = -1;
  } else {
    event.kind = MouseEvent::Kind::Press;
  }
  if (release && button == 3) return;
  event.button = button;
  out.push_back(event);
}

void InputDecoder::oldMouse(std::vector<InputEvent>& out) {
  int code = mouseBytes_[0] - 32;
  if (code >= 0 && (code & (64 | 128)) == 64 && !(code & 32)) {
    PushWheel(code, OldMouseCoordinate(mouseBytes_[1]), OldMouseCoordinate(mouseBytes_[2]), out);
    return;
  }
  if (code < 0 || (code & (64 | 128))) return;  // the extra buttons
  int button = code & 3;
  MouseEvent event;
  event.column = OldMouseCoordinate(mouseBytes_[1]);
  event.row = OldMouseCoordinate(mouseBytes_[2]);
  if (code & 32) {
    event.kind = MouseEvent::Kind::Motion;
    event.button = button == 3 ? -1 : button;
  } else if (button == 3) {  // this form does not say which button went up
    event.kind = MouseEvent::Kind::Release;
    event.button = oldMouseButton_;
  } else {
    event.kind = MouseEvent::Kind::Press;
    event.button = oldMouseButton_ = button;
  }
  out.push_back(event);
}

// The ESC that stood before this one (or before a sequence that takes no Alt) was the Esc key.
void InputDecoder::escapeWasTheKey(std::vector<InputEvent>& out) {
  if (!altPrefix_) return;
  altPrefix_ = false;
  out.push_back(KeyForCharacter(27));
}

int InputDecoder::EscapeTimeoutFrom(const char* escdelay) {
  if (escdelay == nullptr || *escdelay == '\0') return kDefaultEscapeTimeoutMs;
  char* end = nullptr;
  long ms = std::strtol(escdelay, &end, 10);
  if (*end != '\0' || ms < 0) return kDefaultEscapeTimeoutMs;
  return static_cast<int>(std::min(ms, 60'000L));
}

void InputDecoder::reset() {
  InputDecoder fresh;
  fresh.escapeTimeoutMs_ = escapeTimeoutMs_;
  fresh.kitty_ = kitty_;
  fresh.eightBitMeta_ = eightBitMeta_;
  fresh.latin1_ = latin1_;
  fresh.everyAltKey_ = everyAltKey_;
  fresh.altKeys_ = altKeys_;
  fresh.pixelMouseReply_ = pixelMouseReply_;
  fresh.cellWidth_ = cellWidth_;
  fresh.cellHeight_ = cellHeight_;
  *this = fresh;
}

void InputDecoder::abandonSequence() {
  state_ = State::Ground;
  altPrefix_ = false;
}

}  // namespace celbox
