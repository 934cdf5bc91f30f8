// Terminal input bytes -> PC key-down events and mouse reports. A small state machine fed with
// whatever each read returned; sequences split across reads are completed by later bytes, and a
// lone ESC becomes the Esc key once a short time passes with nothing after it. Bad input
// (unknown or malformed sequences, invalid UTF-8, endless sequences) is dropped; the decoder's
// memory stays bounded whatever it is fed.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/control_sequence.h"
#include "base/cp437.h"
#include "ports/display.h"

namespace celbox {

class InputDecoder {
 public:
  // An ESC followed by nothing for this long is the Esc key, unless told otherwise (ESCDELAY).
  static constexpr int kDefaultEscapeTimeoutMs = 100;
  // An unfinished sequence (or paste) that stays unfinished this long is dropped.
  static constexpr int kStaleSequenceMs = 500;

  // Decodes bytes that arrived at `nowMs` (a monotonic clock) and appends the events.
  void feed(std::string_view bytes, int64_t nowMs, std::vector<InputEvent>& out);
  // Resolves what waits for a timeout (a lone ESC, a stale sequence) once it is due.
  void expire(int64_t nowMs, std::vector<InputEvent>& out);
  // Milliseconds until expire() has something to do; -1 when nothing waits.
  int msUntilExpiry(int64_t nowMs) const;

  void setEscapeTimeout(int ms) { escapeTimeoutMs_ = ms; }
  // The wait an ESCDELAY value asks for, in milliseconds as curses programs read it (at most a
  // minute); the default where it is unset or not a number.
  static int EscapeTimeoutFrom(const char* escdelay);
  // The kitty keyboard protocol is on: Esc is a sequence of its own, so a lone ESC becomes the key
  // only once it is stale, and then turns the protocol's reading off (the terminal sends plain
  // keys after all); a key's modifier field tells the Caps Lock and Num Lock states.
  void setKittyKeyboard(bool on) { kitty_ = on; }
  // The Alt keys that mean something to the program, by scan code (Alt held alone). ESC and a
  // key of another Alt key is the Esc key and then that key, however quickly the two came:
  // someone typed Esc and went on. Until this is set every Alt key means something.
  void setAltKeys(std::span<const uint8_t> scanCodes);
  // Under a multiplexer the terminal outside may send an Alt key as its character + 128: the
  // characters U+00C0..U+00FF then also carry their Alt key reading (KeyEvent::metaScan).
  void setEightBitMeta(bool on) { eightBitMeta_ = on; }
  // The terminal is not in UTF-8: a byte of 128 and more is the Latin-1 character of that code.
  void setLatin1(bool on) { latin1_ = on; }
  // Forgets any unfinished input; the settings stay.
  void reset();

  // Replies to the start-up queries (swallowed, never events); the kitty flags only when they came
  // before the device attributes' reply.
  bool kittyReplied() const { return kittyReplied_; }
  bool deviceAttributesReplied() const { return deviceAttributesReplied_; }
  // What the terminal said of its Esc-prefixed Alt mode (1036) when asked (CSI ? 1036 $ p): 1 set,
  // 2 reset, 3 and 4 the same for good, 0 unknown to it; -1 while no reply has come.
  int altSendsEscapeReply() const { return altSendsEscapeReply_; }
  // The same for the mouse reports in pixels (1016), when asked (CSI ? 1016 $ p).
  int pixelMouseReply() const { return pixelMouseReply_; }
  // Mouse reports in the SGR form give pixels, in cells of this size (0: they give cells): the
  // cell is worked out from them, and which half of it the pointer is in.
  void setPixelMouse(int cellWidth, int cellHeight) {
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
  }
  bool pixelMouse() const { return cellWidth_ > 0 && cellHeight_ > 0; }
  // The column of the last cursor position report (CSI row ; column R on a row below the first,
  // which no key sends); 0 while none has come.
  int cursorReportColumn() const { return cursorReportColumn_; }

 private:
  enum class State {
    Ground,
    Utf8,
    Escape,
    Csi,
    Ss3,
    LinuxFunctionKey,
    OldMouse,
    PasteEnd,
    String,        // an operating-system command or device-control string, dropped whole
    StringEscape,  // an ESC inside one: ST when a backslash follows
  };

  void groundByte(uint8_t byte, std::vector<InputEvent>& out);
  void utf8Byte(uint8_t byte, std::vector<InputEvent>& out);
  void escapeByte(uint8_t byte, std::vector<InputEvent>& out);
  void csiByte(uint8_t byte, std::vector<InputEvent>& out);
  void ss3Byte(uint8_t byte, std::vector<InputEvent>& out);
  void pasteEndByte(uint8_t byte, std::vector<InputEvent>& out);
  void stringByte(uint8_t byte, std::vector<InputEvent>& out);
  void brokenSequence(uint8_t byte, std::vector<InputEvent>& out);
  void startUtf8(uint8_t byte);
  void resetParameters(State state);
  void parameterByte(uint8_t byte);
  int field(int index, int fallback) const { return parameters_.value(index, 0, fallback); }
  int subField(int index, int sub, int fallback) const {
    return parameters_.value(index, sub, fallback);
  }

  void typed(uint8_t code, std::vector<InputEvent>& out);
  void typedCharacter(char32_t character, std::vector<InputEvent>& out);
  void dispatchCsi(uint8_t final, std::vector<InputEvent>& out);
  void dispatchSs3(uint8_t final, std::vector<InputEvent>& out);
  void tildeKey(int number, uint8_t modifiers, std::vector<InputEvent>& out);
  void kittyKey(int code, uint8_t modifiers, char32_t text, std::vector<InputEvent>& out);
  void reportLocks(std::size_t firstEvent, std::vector<InputEvent>& out) const;
  void sgrMouse(bool release, std::vector<InputEvent>& out);
  void oldMouse(std::vector<InputEvent>& out);
  void escapeWasTheKey(std::vector<InputEvent>& out);
  void abandonSequence();

  bool altKeyMeansSomething(const KeyEvent& key, bool withShift = false) const;

  int escapeTimeoutMs_ = kDefaultEscapeTimeoutMs;
  bool kitty_ = false;
  bool eightBitMeta_ = false;
  bool latin1_ = false;
  bool everyAltKey_ = true;
  std::bitset<128> altKeys_;  // by scan code, where not everyAltKey_

  State state_ = State::Ground;
  bool pasting_ = false;
  bool altPrefix_ = false;          // an ESC came before the sequence or character: Alt
  bool sawCarriageReturn_ = false;  // inside a paste, CR LF is one Enter
  int64_t now_ = 0;
  int64_t sequenceStart_ = 0;
  int64_t lastByteTime_ = 0;
  // ESC ESC came at one moment, as one read brings it: Alt-Esc, when nothing follows.
  bool escapesTogether_ = false;

  Utf8Decoder utf8_;

  uint8_t marker_ = 0;  // a private marker (< ? > =) before the parameters
  uint8_t intermediate_ = 0;
  SequenceParameters parameters_;
  bool overflow_ = false;  // longer than kept, or a marker out of place: dropped at its end
  int sequenceBytes_ = 0;
  int pasteMatched_ = 0;
  std::array<uint8_t, 3> mouseBytes_{};
  int mouseByteCount_ = 0;
  int oldMouseButton_ = 0;

  bool kittyReplied_ = false;
  bool deviceAttributesReplied_ = false;
  int altSendsEscapeReply_ = -1;
  int pixelMouseReply_ = -1;
  int cellWidth_ = 0, cellHeight_ = 0;
  int cursorReportColumn_ = 0;
};

}  // namespace celbox
