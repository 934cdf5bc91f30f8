#include "control/key_table.h"

#include "control/exit.h"
#include "control/undo_keys.h"
#include "files/dos_shell.h"
#include "files/file_menu.h"
#include "screen/bottom_bar.h"
#include "screen/help.h"
#include "tools/box.h"
#include "tools/copy_block.h"
#include "tools/drawing_size.h"
#include "tools/fill.h"
#include "tools/half_block_mode.h"
#include "tools/lines.h"
#include "tools/shape_tools.h"
#include "tools/text_mode.h"

namespace celbox {

namespace {

constexpr uint8_t kScanB = 0x30, kScanC = 0x2E, kScanM = 0x32, kScanT = 0x14;
constexpr uint8_t kScanF = 0x21, kScanL = 0x26, kScanR = 0x13, kScanE = 0x12, kScanH = 0x23;
constexpr uint8_t kScanZ = 0x2C, kScanY = 0x15, kScanS = 0x1F;
// The width --help's lines keep to.
constexpr std::size_t kHelpWidth = 82;

void Help(Program& p) {
  HelpHandler(p, HelpPageKeyLines(), MorePageLines());
}

// Lines of text, '\n' between them, each a line of the list.
void AddLines(std::vector<std::string_view>& lines, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

using D = KeyRow::Defined;

// In the order of --help's key list and of the help page. Each binding is set up the same way
// whatever its place: the order does not change which binding a press goes to.
constexpr KeyRow kKeyRows[] = {
    {binding::kF1, std::nullopt, Help, false, false, "F1",
     "help and colours (PgDn there: the keys added)", "", ""},
    {binding::kF2, std::nullopt, ToggleHalf, false, false, "F2", "other half of the characters",
     "F2:     ASCII - Toggle between High and Low ASCII characters.", ""},
    {binding::kF3, std::nullopt, DosShell, false, false, "F3", "shell",
     "F3:     DOS SHELL - Use DOS w/o leaving CelBox. Enter EXIT to return to CelBox.", ""},
    {binding::kF5, std::nullopt, FileMenu, false, false, "F5", "file menu (save, retrieve, print)",
     "F5:     FILE - S to Save screen as ascii, R to Retrive a drawing or text file,\n"
     "               P to print to LPT1 (NOTE: ascii chars <32 will not print).",
     ""},
    {binding::kF9, std::nullopt, RefreshDrawing, true, false, "F9", "refresh",
     "F9:     REFRESH bottom 3 lines of screen, and remove color from drawing.", ""},
    {binding::kF10, std::nullopt, ClearDrawing, true, false, "F10", "clear", "", ""},
    {binding::kAltB, D{shift::kAlt, kScanB}, BoxHandler, true, false, "Alt-B", "box",
     "ALT-B:  BOX - Draw a box made up of the last character choosen, or choose a\n"
     "        box CORNER to draw that type of box. To draw a box manually, choose\n"
     "        characters one at a time (see bottom of this screen).",
     ""},
    {binding::kAltC, D{shift::kAlt, kScanC}, CopyHandler, true, false, "Alt-C", "copy",
     "ALT-C:  COPY a section of the screen. Choose both corners of block to copy\n"
     "        then paste it by clicking on a new position on the screen.",
     ""},
    {binding::kAltM, D{shift::kAlt, kScanM}, MoveHandler, true, false, "Alt-M", "move",
     "ALT-M:  MOVE - Same as copy, except original block is erased. Can be used to\n"
     "        block ERASE by escaping after selection, but before paste.  ",
     ""},
    {binding::kAltT, D{shift::kAlt, kScanT}, AltTHandler, true, false, "Alt-T", "text",
     "ALT-T:  TEXT - Enter text from keyboard. Most common edit keys work.", ""},
    {binding::kAltF, D{shift::kAlt, kScanF}, FillHandler, true, false, "Alt-F", "fill", "",
     "ALT-F:  FILL - Click a cell: the cells joined to it that match it take the\n"
     "        chosen character. The RIGHT BUTTON fills them with blanks."},
    {binding::kAltL, D{shift::kAlt, kScanL}, LineHandler, true, false, "Alt-L", "line", "",
     "ALT-L:  LINE - Click both ends. A line character draws lines that join."},
    {binding::kAltR, D{shift::kAlt, kScanR}, RectangleHandler, true, false, "Alt-R", "rectangle",
     "",
     "ALT-R:  RECTANGLE - Choose both corners: filled, or outlined when ALT-R is\n"
     "        pressed again before the second corner."},
    {binding::kAltE, D{shift::kAlt, kScanE}, EllipseHandler, true, false, "Alt-E", "ellipse", "",
     "ALT-E:  ELLIPSE - Same as the rectangle, inside the two corners."},
    {binding::kAltH, D{shift::kAlt, kScanH}, HalfBlockHandler, false, false, "Alt-H",
     "half-block painting on or off", "",
     "ALT-H:  HALF BLOCKS on/off - the LEFT BUTTON paints the half cell under the\n"
     "        pointer, the RIGHT clears it. No pixel reports: ALT for the lower half."},
    {binding::kAltS, D{shift::kAlt, kScanS}, SizeHandler, true, false, "Alt-S", "drawing size",
     "",
     "ALT-S:  SIZE of the drawing, columns x rows, up to 3000 x 20000. The WHEEL,\n"
     "        PGUP, PGDN, CTRL-HOME, CTRL-END move the screen over a larger one."},
    {binding::kCtrlZ, D{shift::kCtrl, kScanZ}, UndoHandler, false, true, "Ctrl-Z", "undo", "",
     "CTRL-Z: UNDO the last change to the drawing.     CTRL-Y: REDO what was undone."},
    {binding::kCtrlY, D{shift::kCtrl, kScanY}, RedoHandler, false, true, "Ctrl-Y", "redo", "", ""},
    // Where the terminal tells it from Ctrl-Z: --help names Ctrl-Y, the key that works everywhere.
    {binding::kCtrlShiftZ, D{shift::kCtrl | shift::kLeftShift, kScanZ}, RedoHandler, false, true,
     "", "", "", ""},
    {binding::kEsc, D{0x00, scan::kEsc}, EscHandler, false, false, "Esc", "cancel or exit", "", ""},
    // Esc with Caps Lock on is Esc too: the match counts the lock states.
    {binding::kEscCaps, D{shift::kCapsLock, scan::kEsc}, EscHandler, false, false, "", "", "", ""},
    {binding::kCapsLock, D{0x00, scan::kCapsLock}, LockKeyHandler, false, false, "", "", "", ""},
    {binding::kNumLock, D{0x00, scan::kNumLock}, LockKeyHandler, false, false, "", "", "", ""},
    {binding::kScrollLock, D{0x00, scan::kScrollLock}, LockKeyHandler, false, false, "", "", "",
     ""},
};

constexpr InputRow kInputRows[] = {
    {"middle button", "picks a cell's character and colour",
     "MOUSE:  MIDDLE BUTTON - pick the character and color of a cell of the drawing."},
    {"X", "and Y turn a block over before its paste",
     "X, Y:   FLIP the block of a copy or move before the paste: X left to right,\n"
     "        Y top to bottom. Line and block characters turn with it."},
};

}  // namespace

std::span<const KeyRow> KeyRows() {
  return kKeyRows;
}

std::vector<uint8_t> AltHotKeyScans() {
  std::vector<uint8_t> scans;
  for (const KeyRow& row : kKeyRows) {
    if (row.defined && row.defined->shiftFlags == shift::kAlt)
      scans.push_back(row.defined->scanCode);
  }
  return scans;
}

std::string KeysHelp() {
  std::string text = "Keys: left button paints the chosen character, right button erases";
  bool first = true;
  for (const KeyRow& row : kKeyRows) {
    if (row.name.empty()) continue;
    text += first ? "; " : ", ";
    text += std::string(row.name) + " " + std::string(row.summary);
    first = false;
  }
  for (const InputRow& row : kInputRows) {
    text += ", " + std::string(row.name) + " " + std::string(row.summary);
  }
  text += ".";
  // Wrapped at blanks, each line as long as it may be.
  std::string wrapped;
  std::size_t lineStart = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view word = std::string_view(text).substr(start, end - start);
    const std::size_t lineLength = wrapped.size() - lineStart;
    if (lineLength > 0 && lineLength + 1 + word.size() > kHelpWidth) {
      wrapped += '\n';
      lineStart = wrapped.size();
    } else if (lineLength > 0) {
      wrapped += ' ';
    }
    wrapped += word;
    start = end + 1;
  }
  return wrapped + "\n";
}

std::vector<std::string_view> HelpPageKeyLines() {
  std::vector<std::string_view> lines;
  for (const KeyRow& row : kKeyRows) AddLines(lines, row.helpPage);
  return lines;
}

std::vector<std::string_view> MorePageLines() {
  std::vector<std::string_view> lines;
  for (const InputRow& row : kInputRows) AddLines(lines, row.morePage);
  for (const KeyRow& row : kKeyRows) AddLines(lines, row.morePage);
  return lines;
}

std::span<const InputRow> InputRows() {
  return kInputRows;
}

}  // namespace celbox
