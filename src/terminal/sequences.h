// The escape sequences the terminal host sends, each spelled once: the frames, the modes the
// take-over sets and undoes, and the start-up questions.
#pragma once

#include <string_view>

namespace celbox::sequences {

inline constexpr std::string_view kCsi = "\x1b[";

// The frames.
inline constexpr std::string_view kBeginUpdate = "\x1b[?2026h";  // synchronized update
inline constexpr std::string_view kEndUpdate = "\x1b[?2026l";
inline constexpr std::string_view kResetColours = "\x1b[0m";
inline constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";  // home, then all erased
inline constexpr std::string_view kEraseToEndOfRow = "\x1b[K";
inline constexpr std::string_view kCursorShown = "\x1b[?25h";
inline constexpr std::string_view kCursorHidden = "\x1b[?25l";
inline constexpr std::string_view kDefaultCursor = "\x1b[0 q";
inline constexpr std::string_view kUnderlineCursor = "\x1b[4 q";  // steady
inline constexpr std::string_view kLineDrawingSet = "\x1b(0";     // the VT100's special graphics
inline constexpr std::string_view kAsciiSet = "\x1b(B";
// The rows the drawing page shows the drawing on as a scroll region (the cursor goes home), and
// the whole screen again; in it a line feed on its last row moves it up, a reverse index on its
// first row down.
inline constexpr std::string_view kDrawingScrollRegion = "\x1b[1;21r";
inline constexpr std::string_view kWholeScrollRegion = "\x1b[r";
inline constexpr std::string_view kLastRegionRow = "\x1b[21H";
inline constexpr std::string_view kReverseIndex = "\x1bM";

// The modes of the take-over, each with what undoes it.
inline constexpr std::string_view kAlternateScreenOn = "\x1b[?1049h";  // the cursor saved
inline constexpr std::string_view kAlternateScreenOff = "\x1b[?1049l";
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
// xterm's metaSendsEscape: the user's own setting saved first, then set; put back as saved, or
// set or reset as the terminal reported it.
inline constexpr std::string_view kAltModeSaveAndSet = "\x1b[?1036s\x1b[?1036h";
inline constexpr std::string_view kAltModeRestore = "\x1b[?1036r";
inline constexpr std::string_view kAltModeSet = "\x1b[?1036h";
inline constexpr std::string_view kAltModeReset = "\x1b[?1036l";
inline constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
inline constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";
inline constexpr std::string_view kMouseButtonsOn = "\x1b[?1000h";
inline constexpr std::string_view kMouseButtonsOff = "\x1b[?1000l";
inline constexpr std::string_view kMouseMotionOn = "\x1b[?1003h";
inline constexpr std::string_view kMouseMotionOff = "\x1b[?1003l";
inline constexpr std::string_view kMouseSgrOn = "\x1b[?1006h";
inline constexpr std::string_view kMouseSgrOff = "\x1b[?1006l";
// Reports in pixels, asked for only while half-block painting runs; switched off with the SGR
// form at every way out, whether it was on or not.
inline constexpr std::string_view kMousePixelsOn = "\x1b[?1016h";
inline constexpr std::string_view kMousePixelsAndSgrOff = "\x1b[?1016l\x1b[?1006l";
inline constexpr std::string_view kMousePixelsOff = "\x1b[?1016l";
inline constexpr std::string_view kMousePixelsQuery = "\x1b[?1016$p";
// The kitty keyboard flags: disambiguate (1), every key as an escape code (8), with its text (16).
inline constexpr std::string_view kPushKittyFlags = "\x1b[>25u";
inline constexpr std::string_view kPopKittyFlags = "\x1b[<u";

// The start-up questions, whose answers come with the input.
inline constexpr std::string_view kAltModeQuery = "\x1b[?1036$p";
inline constexpr std::string_view kKeyboardQuery = "\x1b[?u\x1b[c";  // kitty flags, then attributes
// An e with acute accent on row 2, then where the cursor stands after it: one cell further in a
// terminal that reads UTF-8, two in one that takes each byte for a character.
inline constexpr std::string_view kUtf8Probe = "\x1b[2H\xc3\xa9\x1b[6n";
// What the answers begin with, and no key sends.
inline constexpr std::string_view kReplyIntroducer = "\x1b[?";

}  // namespace celbox::sequences
