#include "screen/help.h"

#include <array>
#include <string>
#include <string_view>
#include <tuple>

#include "base/text.h"
#include "console/colors.h"
#include "screen/bottom_bar.h"
#include "screen/status_line.h"
#include "screen/tool_frame.h"

namespace celbox {

namespace {

constexpr std::array<std::string_view, 18> kHelpLines = {
    "        ..........  H E L P  ..........",
    "",
    "MOUSE:  LEFT BUTTON - select character and draw  RIGHT BUTTON - erase",
    "F2:     ASCII - Toggle between High and Low ASCII characters.",
    "F3:     DOS SHELL - Use DOS w/o leaving CelBox. Enter EXIT to return to CelBox.",
    "F5:     FILE - S to Save screen as ascii, R to Retrive a drawing or text file,",
    "               P to print to LPT1 (NOTE: ascii chars <32 will not print).",
    "F9:     REFRESH bottom 3 lines of screen, and remove color from drawing.",
    "ALT-B:  BOX - Draw a box made up of the last character choosen, or choose a",
    "        box CORNER to draw that type of box. To draw a box manually, choose",
    "        characters one at a time (see bottom of this screen).",
    "ALT-C:  COPY a section of the screen. Choose both corners of block to copy",
    "        then paste it by clicking on a new position on the screen.",
    "ALT-M:  MOVE - Same as copy, except original block is erased. Can be used to",
    "        block ERASE by escaping after selection, but before paste.  ",
    "ALT-T:  TEXT - Enter text from keyboard. Most common edit keys work.",
    "To return to main screen, choose a character, click mouse, or hit ESC.",
    "",
};

constexpr std::string_view kChooserHeading =
    "    Choose a color preference or a box character to use on your drawing...";

// Sample boxes of the four line styles and a few block figures, in code page 437.
constexpr std::array<std::string_view, 4> kSampleRows = {
    "        \xDA\xC4\xC2\xC4\xBF      \xC9\xCD\xCB\xCD\xBB      \xD5\xCD\xD1\xCD\xB8      "
    "\xD6\xC4\xD2\xC4\xB7                                  ",
    "        \xB3\xA9\xB3\xAA\xB3      \xBA_\xBA_\xBA      \xB3 \xB3 \xB3      "
    "\xBA \xBA \xBA      \xDE\xDF\xDD  \xDD\xDF\xDE    \xDC               ",
    "        \xC3\xC4\xC5\xC4\xB4      \xCC\xCD\xCE\xCD\xB9      \xC6\xCD\xD8\xCD\xB5      "
    "\xC7\xC4\xD7\xC4\xB6      \xDE\xDC\xDD  \xDD\xDC\xDE   \xDB\xDB               ",
    "        \xC0\xC4\xC1\xC4\xD9      \xC8\xCD\xCA\xCD\xBC      \xD4\xCD\xCF\xCD\xBE      "
    "\xD3\xC4\xD0\xC4\xBD                 \xDF                ",
};

constexpr std::string_view kColorLabel = "  Choose a Color \xC4> ";
constexpr std::string_view kColorNote = "  <\xC4 Colors DO NOT Save";
constexpr std::string_view kBlock = "\xDB";

constexpr int kHeadingColor = 9, kChooserColor = 12, kLabelColor = 15;
constexpr int kColorBarRow = 23, kColorBarColumn = 21;

}  // namespace

void HelpHandler(Program& p) {
  ToolFrame frame(p, ToolFrame::Start::ModeHidePointer, ToolFrame::End::ModeColourPointer);
  const int savedX = p.PointerX, savedY = p.PointerY;
  ShowHelp(p);
  p.console.SelectPages(kDrawingPage, kDrawingPage);
  LimitPointerToDrawing(p);
  p.mouse.SetPointer(savedX, savedY);
}

void ShowHelp(Program& p) {
  Console& console = p.console;
  MouseDriver& mouse = p.mouse;

  std::string picked;
  console.SelectPages(kHelpPage, kHelpPage);
  console.ClearScreen();
  mouse.SetPointerLimits(0, 144, 632, 176);  // rows 19..23: the chooser

  console.SetColor(kHeadingColor);
  for (std::string_view line : kHelpLines) console.WriteLine(line);
  console.SetColor(kChooserColor);
  console.SetCursor(18, 1);
  console.WriteLine(kChooserHeading);
  for (std::string_view row : kSampleRows) console.WriteLine(row);

  console.SetColor(kLabelColor);
  console.WriteText(kColorLabel);
  for (int color = 0; color <= 31; ++color) {
    console.SetColor(color);
    console.WriteText(kBlock);
  }
  console.SetColor(kLabelColor);
  console.WriteLine(kColorNote);

  mouse.GetPressCounts();  // only clicks on the help page count
  mouse.SetPointer(p.PointerX, p.PointerY);
  mouse.ShowPointer();

  while (picked.empty()) {
    std::tie(p.PointerX, p.PointerY) = mouse.GetPointer();
    int column = 0, row = 0;
    TrackPointer(p, column, row);
    if (p.ModeActive != -1) return;

    if (row == kColorBarRow && column > kColorBarColumn && column < kColorBarColumn + 32) {
      p.CurrentColor = column - kColorBarColumn;
      console.SetColor(p.CurrentColor);
    }
    if (mouse.GetPressCounts().first != 0) {
      mouse.HidePointer();
      if (row < 24 && column <= 80) {
        picked = OneChar(console.ReadChar(row, column));
      }
      // Converted at once: a hot key run before the page is left (F2, F9, F10 with the button
      // still held) puts CurrentColor in force.
      if (row == kColorBarRow)
        p.CurrentColor = AttributeToColor(console.ReadAttribute(row, column));
      mouse.ShowPointer();
    }
  }
  if (picked != " ") p.CurrentChar = picked;

  while (mouse.GetButtons().first != 0) {
  }
  mouse.HidePointer();
  console.SelectPages(kDrawingPage, kDrawingPage);

  if (p.CurrentColor == 16) p.CurrentColor = 15;  // blinking black would draw invisibly
  console.SetColor(p.CurrentColor);
}

}  // namespace celbox
