#include "screen/help.h"

#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/text.h"
#include "console/colors.h"
#include "screen/bottom_bar.h"
#include "screen/status_line.h"
#include "screen/tool_frame.h"

namespace celbox {

namespace {

constexpr std::array<std::string_view, 3> kHelpHeading = {
    "        ..........  H E L P  ..........",
    "",
    "MOUSE:  LEFT BUTTON - select character and draw  RIGHT BUTTON - erase",
};
constexpr std::array<std::string_view, 2> kHelpEnd = {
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

// The second page's own heading, in the first one's style.
constexpr std::array<std::string_view, 2> kMoreHeading = {
    "        ..........  H E L P   2  ..........                PGUP: first page",
    "",
};
constexpr int kLastTextRow = 17;  // the chooser's heading is row 18
// Extended keys as PollKey gives them: code 0, then the scan code.
constexpr std::string_view kPgDn("\0Q", 2), kPgUp("\0I", 2);

// Rows 1..17 of the help page anew: the first page's lines, or the second's. Each row is first
// blanked as a cleared page has it, so the first page comes back cell for cell.
void WriteTextRows(Console& console, std::span<const std::string_view> keyLines,
                   std::span<const std::string_view> moreLines, bool second) {
  std::vector<std::string_view> rows;
  auto add = [&rows](auto lines) { rows.insert(rows.end(), lines.begin(), lines.end()); };
  if (second) {
    add(kMoreHeading);
    add(moreLines);
    rows.resize(kLastTextRow - 1);  // the key lines fit above the last row, which ends the page
    rows.push_back(kHelpEnd[0]);
  } else {
    add(kHelpHeading);
    add(keyLines);
    add(std::span(kHelpEnd).first(1));
  }
  const int foreground = console.foreground(), background = console.background();
  for (int row = 1; row <= kLastTextRow; ++row) {
    console.SetColors(7, 0);
    console.SetCursor(row, 1);
    console.WriteText(std::string(kColumns, ' '));
    if (static_cast<std::size_t>(row) > rows.size()) continue;
    console.SetColor(kHeadingColor);
    console.SetCursor(row, 1);
    console.WriteText(rows[row - 1]);
  }
  console.SetColors(foreground, background);
}

}  // namespace

void HelpHandler(Program& p, std::span<const std::string_view> keyLines,
                 std::span<const std::string_view> moreLines) {
  ToolFrame frame(p, ToolFrame::Start::ModeHidePointer, ToolFrame::End::ModeColourPointer);
  const int savedX = p.pointerPixelX, savedY = p.pointerPixelY;
  ShowHelp(p, keyLines, moreLines);
  p.console.SelectPages(kDrawingPage, kDrawingPage);
  LimitPointerToDrawing(p);
  p.mouse.SetPointer(savedX, savedY);
}

void ShowHelp(Program& p, std::span<const std::string_view> keyLines,
              std::span<const std::string_view> moreLines) {
  Console& console = p.console;
  MouseDriver& mouse = p.mouse;

  std::string picked;
  console.SelectPages(kHelpPage, kHelpPage);
  console.ClearScreen();
  mouse.SetPointerLimits(0, 144, 632, 176);  // rows 19..23: the chooser

  console.SetColor(kHeadingColor);
  for (std::string_view line : kHelpHeading) console.WriteLine(line);
  for (std::string_view line : keyLines) console.WriteLine(line);
  for (std::string_view line : kHelpEnd) console.WriteLine(line);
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
  mouse.SetPointer(p.pointerPixelX, p.pointerPixelY);
  mouse.ShowPointer();

  bool secondPage = false;
  while (picked.empty()) {
    std::tie(p.pointerPixelX, p.pointerPixelY) = mouse.GetPointer();
    int column = 0, row = 0;
    TrackPointer(p, column, row);
    if (ToolCancelled(p)) return;

    const std::string key = console.PollKey();
    if (key == kPgDn && !secondPage && !moreLines.empty()) {
      secondPage = true;
      WriteTextRows(console, keyLines, moreLines, secondPage);
    } else if (key == kPgUp && secondPage) {
      secondPage = false;
      WriteTextRows(console, keyLines, moreLines, secondPage);
    }

    if (row == kColorBarRow && column > kColorBarColumn && column < kColorBarColumn + 32) {
      p.currentColor = column - kColorBarColumn;
      console.SetColor(p.currentColor);
    }
    if (mouse.GetPressCounts().first != 0) {
      mouse.HidePointer();
      if (row < 24 && column <= 80) {
        picked = OneChar(console.ReadChar(row, column));
      }
      // Converted at once: a hot key run before the page is left (F2, F9, F10 with the button
      // still held) puts currentColor in force.
      if (row == kColorBarRow)
        p.currentColor = AttributeToColor(console.ReadAttribute(row, column));
      mouse.ShowPointer();
    }
  }
  if (picked != " ") p.currentChar = picked;

  while (mouse.GetButtons().first != 0) {
  }
  mouse.HidePointer();
  console.SelectPages(kDrawingPage, kDrawingPage);

  if (p.currentColor == 16) p.currentColor = 15;  // blinking black would draw invisibly
  console.SetColor(p.currentColor);
}

}  // namespace celbox
