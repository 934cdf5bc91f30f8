#include "tools/text_mode.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "screen/layout.h"
#include "screen/page_scroll.h"
#include "screen/prompt.h"
#include "screen/tool_frame.h"

namespace celbox {

namespace {

constexpr std::string_view kPrompt = "Enter Text Now (esc=done)";

constexpr uint8_t kEnter = 13, kBackspace = 8;

constexpr int kLastDrawingRow = kDrawingRows;
constexpr int kBlank = 32;

// The keys text mode acts on; every other key is typed.
enum class EditKey {
  Enter,
  Backspace,
  Home,
  Up,
  PgUp,
  Left,
  Right,
  End,
  Down,
  PgDn,
  Ins,
  Del,
  Typed
};

// The extended keys text mode acts on, by scan code.
constexpr struct {
  uint8_t scan;
  EditKey key;
} kExtendedEditKeys[] = {{scan::kHome, EditKey::Home},   {scan::kUp, EditKey::Up},
                         {scan::kPgUp, EditKey::PgUp},   {scan::kLeft, EditKey::Left},
                         {scan::kRight, EditKey::Right}, {scan::kEnd, EditKey::End},
                         {scan::kDown, EditKey::Down},   {scan::kPgDn, EditKey::PgDn},
                         {scan::kIns, EditKey::Ins},     {scan::kDel, EditKey::Del}};

// A key as PollKey gives it: one character, or 0 and the scan code of an extended key.
EditKey EditKeyOf(const std::string& key) {
  if (key.size() != 2) {
    uint8_t code = static_cast<uint8_t>(key[0]);
    return code == kEnter       ? EditKey::Enter
           : code == kBackspace ? EditKey::Backspace
                                : EditKey::Typed;
  }
  for (const auto& extended : kExtendedEditKeys) {
    if (static_cast<uint8_t>(key[1]) == extended.scan) return extended.key;
  }
  return EditKey::Typed;
}

int FirstNonBlankColumn(Console& console, int row) {
  for (int column = 1; column <= 80; ++column) {
    if (console.ReadChar(row, column) != kBlank) return column;
  }
  return 1;
}

int LastNonBlankColumn(Console& console, int row) {
  for (int column = 80; column >= 1; --column) {
    if (console.ReadChar(row, column) != kBlank) return column;
  }
  return 80;
}

// Over a drawing larger than the page, the page follows a cursor that would leave it: by a row
// down or up, a column right or left. False where the drawing ends (the cursor stays, as it
// always has at the page's edge).
bool FollowCursor(Program& p, int rows, int columns) {
  return DrawingLargerThanPage(p) && ScrollPage(p, rows, columns);
}

}  // namespace

void AltTHandler(Program& p) {
  // While text is typed Caps Lock switches as usual.
  p.hotKeys.KeyOff(binding::kCapsLock);
  {
    ToolFrame frame(p, ToolFrame::End::ModeBar);
    EditText(p, p.pointerColumn, p.pointerRow);
    p.console.Delay(0.25);
  }
  p.console.HideCursor();
  p.console.ClearShiftStateBits(shift::kCapsLock);
  p.hotKeys.KeyOn(binding::kCapsLock);
}

void EditText(Program& p, int& column, int& row) {
  Console& console = p.console;
  Console::TakingText typing(console);
  // Before the drawing loop has tracked the pointer both are 0, which is no cell.
  column = std::max(column, 1);
  row = std::max(row, 1);

  console.SetCursor(layout::kPaletteBottomRow, layout::kQuestionColumn);
  console.WriteText(kPrompt);
  const int startColumn = column;
  console.SetCursor(row, column);

  for (;;) {
    console.ShowCursor(4, 5);
    console.SetColor(p.currentColor);
    std::string key;
    WaitForKey(p, key, column, row);
    if (ToolCancelled(p)) break;

    switch (EditKeyOf(key)) {
      case EditKey::Enter:
        if (row < kLastDrawingRow) {
          ++row;
        } else {
          FollowCursor(p, 1, 0);
        }
        console.SetCursor(row, startColumn);
        break;
      case EditKey::Backspace:
        if (console.CursorColumn() > 1) {
          console.SetCursorColumn(console.CursorColumn() - 1);
          console.WriteText(" ");
          console.SetCursorColumn(console.CursorColumn() - 1);
        }
        break;
      case EditKey::Home:
        column = FirstNonBlankColumn(console, row);
        console.SetCursor(row, column);
        break;
      case EditKey::Up:
        if (row > 1) {
          --row;
        } else {
          FollowCursor(p, -1, 0);
        }
        console.SetCursorRow(row);
        break;
      case EditKey::PgUp:
        console.SetCursorRow(1);
        break;
      case EditKey::Left: {
        int c = console.CursorColumn();
        if (c > 1) {
          --c;
        } else {
          FollowCursor(p, 0, -1);
        }
        if (c < column) column = c;
        console.SetCursor(row, c);
        break;
      }
      case EditKey::Right: {
        const int c = console.CursorColumn();
        if (c < 80) {
          console.SetCursorColumn(c + 1);
        } else if (FollowCursor(p, 0, 1)) {
          console.SetCursor(row, c);
        }
        break;
      }
      case EditKey::End:
        column = LastNonBlankColumn(console, row);
        if (column < 80) ++column;
        console.SetCursor(row, column);
        break;
      case EditKey::Down:
        if (row < kLastDrawingRow) {
          ++row;
        } else {
          FollowCursor(p, 1, 0);
        }
        console.SetCursorRow(row);
        break;
      case EditKey::PgDn:
        console.SetCursorRow(kLastDrawingRow);
        break;
      case EditKey::Ins:
        InsertOrDeleteChar(p, CharEdit::InsertBlank);
        break;
      case EditKey::Del:
        InsertOrDeleteChar(p, CharEdit::Delete);
        break;
      case EditKey::Typed:
        // Beside or below a drawing smaller than the page there is no cell to type on.
        if (console.cursorRowRaw() <= kLastDrawingRow &&
            !p.drawing.contains(p.view.drawingRow(console.cursorRowRaw()),
                                p.view.drawingColumn(std::min(console.cursorColumnRaw(), kColumns)))) {
          break;
        }
        console.WriteText(key);
        // Past the page's last column of a wider drawing the page follows, and the next
        // character goes into the next column, not onto the next row.
        if (console.cursorColumnRaw() > kColumns && FollowCursor(p, 0, 1)) {
          console.SetCursor(console.cursorRowRaw(), kColumns);
        }
        break;
    }
    p.mouse.ShowPointer();
  }
  console.SetCursor(layout::kStatusRow, layout::kQuestionColumn);
}

void InsertOrDeleteChar(Program& p, CharEdit edit) {
  Console& console = p.console;
  int c = console.CursorColumn();
  int r = console.CursorRow();
  std::string rest;
  for (int column = c; column <= 80; ++column) {
    rest += static_cast<char>(console.ReadChar(r, column));
  }
  if (edit == CharEdit::InsertBlank) {
    rest.pop_back();
    rest.insert(rest.begin(), ' ');
  } else {
    rest.erase(rest.begin());
    rest.push_back(' ');
  }
  console.WriteText(rest);
  console.SetCursor(r, c);
}

}  // namespace celbox
