// The display port: the screen the user sees, the keyboard and mouse, and the clock. The terminal
// host and the window host implement it; the tests' ScriptedHost does too. Nothing above
// src/console/ knows which one the program runs on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace celbox {

class CommandShell;

// One character cell of a PC text page: a code page 437 code and an attribute byte
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  uint8_t ch = 32;
  uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// A font the screen was given, as a VGA loads one: eight pixels wide, a byte a pixel row with
// bit 7 leftmost. With 512 glyphs, attribute bit 3 picks the second 256.
struct ScreenFont {
  int height = 16;
  int glyphs = 256;
  std::string bitmap;  // glyphs * height bytes
  friend bool operator==(const ScreenFont&, const ScreenFont&) = default;
};

// What the user is to see now: the visible page with the mouse pointer already drawn into it
// (as the inverted cell), and the text cursor.
struct Frame {
  std::array<std::array<Cell, kColumns>, kRows> cells{};  // [row - 1][column - 1]
  int cursorRow = 1;                                      // 1..25
  int cursorColumn = 1;                                   // 1..80 (column 81 is shown at 80)
  bool cursorShown = false;
  int cursorStart = 6;  // scan lines of the cell, 0..31
  int cursorStop = 7;
  // iCE colours: attribute bit 7 is a bright background (8..15) instead of blink, as on a VGA
  // with blinking switched off.
  bool ice = false;
  // The sixteen colours as 0xRRGGBB where the screen was given a palette of its own, and a font
  // of its own: the drawing's, from its file. None: the VGA's.
  std::optional<std::array<uint32_t, 16>> palette;
  std::shared_ptr<const ScreenFont> font;
  friend bool operator==(const Frame&, const Frame&) = default;
};

// ShiftStateByte bits, also the modifiers of a key.
namespace shift {
inline constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
inline constexpr uint8_t kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;
inline constexpr uint8_t kEitherShift = kRightShift | kLeftShift;
}  // namespace shift

// A key going down, as the PC keyboard would report it.
struct KeyEvent {
  uint8_t scan = 0;       // PC scan code by US-layout position: Esc 0x01, B 0x30, F1 0x3B
  bool extended = false;  // came with the extended-key prefix (the grey cursor and editing keys)
  uint8_t modifiers = 0;  // keys held, in shift:: bits: kLeftShift for Shift, kCtrl, kAlt
  uint8_t character = 0;  // code page 437 code of the character the key types; 0 for none
  // The Caps Lock (0x40) and Num Lock (0x20) states, in ShiftStateByte bits, where the terminal
  // reports them with the key.
  bool locksKnown = false;
  uint8_t locks = 0;
  // `character` is what the key types with Caps Lock and Num Lock off, and the keyboard applies
  // the program's own lock states to it, as the PC's does: for a host whose system lock states
  // the program cannot switch off.
  bool withoutLocks = false;
  // A multiplexer passes an Alt key of the terminal outside as the character + 128 (8-bit Meta),
  // which is also a character someone may type: such a key carries its Alt key reading here too
  // (metaScan 0: none), and the reader takes the character where it takes text, else the Alt key.
  uint8_t metaScan = 0;
  uint8_t metaModifiers = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The Alt key a key in the 8-bit Meta form stands for.
inline KeyEvent MetaAltKey(const KeyEvent& key) {
  return {key.metaScan, false, key.metaModifiers, 0};
}

// Scan codes the program and its tests name.
namespace scan {
inline constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C;
inline constexpr uint8_t kCapsLock = 0x3A, kNumLock = 0x45, kScrollLock = 0x46;
inline constexpr uint8_t kF1 = 0x3B, kF10 = 0x44, kF11 = 0x57, kF12 = 0x58;
inline constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;

// The character a number-pad key (no extended-key prefix) types with Num Lock on; 0 for the
// other keys, the pad's - and + among them, which type the same either way.
constexpr char NumberPadCharacter(uint8_t scanCode) {
  constexpr char kPad[] = "789-456+1230.";
  return scanCode >= kHome && scanCode <= kDel && kPad[scanCode - kHome] != '-' &&
                 kPad[scanCode - kHome] != '+'
             ? kPad[scanCode - kHome]
             : 0;
}
}  // namespace scan

// A mouse report. Columns and rows are 1-based terminal cells and may lie outside 1..80 x 1..25.
struct MouseEvent {
  enum class Kind { Press, Release, Motion, Wheel };
  Kind kind = Kind::Motion;
  // Press/Release: 0 left, 1 middle, 2 right. Motion: the held button, -1 none. Wheel: one step
  // of it, WheelUp .. WheelRight (Shift with the wheel turns up and down into left and right).
  int button = 0;
  static constexpr int kWheelUp = 0, kWheelDown = 1, kWheelLeft = 2, kWheelRight = 3;
  int column = 1;
  int row = 1;
  // The half of the cell the pointer is in, where the display knows it (the window, a terminal
  // reporting pixels): 0 the upper, 1 the lower; -1 where it does not.
  int half = -1;
  // The keys held with the report, in shift:: bits (kLeftShift, kCtrl, kAlt), where told.
  uint8_t modifiers = 0;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

using InputEvent = std::variant<KeyEvent, MouseEvent>;

// A day of the calendar, by the local clock.
struct CalendarDate {
  int year = 1980;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// The program is to end from outside: a signal asked it to (`signal`), or the terminal went
// away (`signal` 0). Thrown by the host's input; the top of the program keeps the drawing and
// ends.
struct EndFromOutside {
  int signal = 0;
};

class Display {
 public:
  virtual ~Display() = default;

  // Input. Appends every event that has arrived to `out`. When none is pending and waitMs > 0,
  // first waits up to waitMs milliseconds for one; with waitMs < 0, as long as it takes. The
  // host's own deadlines (an Esc key told from the start of a sequence) end a wait on time.
  virtual void pollInput(std::vector<InputEvent>& out, int waitMs) = 0;

  // Time. Seconds since local midnight (at least millisecond steps); a monotonic millisecond count.
  virtual double timeOfDay() = 0;
  virtual int64_t monotonicMs() = 0;
  // Today's date, by the same local clock.
  virtual CalendarDate today() = 0;

  // Shows the frame (a diff against the last one sent); rings the bell.
  virtual void present(const Frame& frame) = 0;
  virtual void bell() = 0;

  // 2 when a pointing device is usable, 0 otherwise.
  virtual int mouseButtons() = 0;

  // Runs the command shell with the screen and keyboard handed over to it (no mouse reporting, no
  // key taking) and takes them back however it ends; `shellPage` is what the screen shows when it
  // starts. `written` is what the program wrote on that page since the last hand-over (code page
  // 437, split at its line ends): the interpreter's screen keeps its text from one run to the
  // next, and this comes below it. How the interpreter gets a terminal is the display's business:
  // its own, or one it draws itself. Throws what the shell throws.
  virtual void runShell(CommandShell& shell, const std::string& interpreter,
                        const std::vector<std::string>& env, const Frame& shellPage,
                        const std::vector<std::string>& written) = 0;

  // Gives the screen back as found at start. With keepLastFrame (the program ended before it
  // selected any page) the last frame's text stays readable after the end.
  virtual void restore(bool keepLastFrame) = 0;

  // While on, mouse reports say which half of its cell the pointer is in (MouseEvent::half),
  // where the display can tell: half-block painting asks for it, and only for as long as it runs.
  virtual void setFinePointer(bool /*on*/) {}
};

}  // namespace celbox
