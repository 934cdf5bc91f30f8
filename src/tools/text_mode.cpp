#include "tools/text_mode.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "screen/bottom_bar.h"
#include "screen/prompt.h"

namespace celbox {

namespace {

constexpr std::string_view kPrompt = "Enter Text Now (esc=done)";

constexpr int kEnter = 13, kBackspace = 8;
constexpr int kHome = -71, kUp = -72, kPgUp = -73, kLeft = -75, kRight = -77;
constexpr int kEnd = -79, kDown = -80, kPgDn = -81, kIns = -82, kDel = -83;

constexpr int kLastDrawingRow = 21;
constexpr int kBlank = 32;

// One character: its code; an extended key (0 and the scan code): minus the scan code.
int KeyCode(const std::string& key) {
  if (key.size() == 2) return -static_cast<uint8_t>(key[1]);
  return static_cast<uint8_t>(key[0]);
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

}  // namespace

void AltTHandler(Program& p) {
  // While text is typed Caps Lock switches as usual.
  p.hotKeys.KeyOff(binding::kCapsLock);
  p.ModeActive = -1;
  EditText(p, p.PointerColumn, p.PointerRow);
  p.console.Delay(0.25);
  p.LeftDown = 0;
  p.ModeActive = 0;
  DrawBottomBar(p);
  p.console.HideCursor();
  p.console.ClearShiftStateBits(shift::kCapsLock);
  p.hotKeys.KeyOn(binding::kCapsLock);
}

void EditText(Program& p, int& column, int& row) {
  Console& console = p.console;
  // Before the drawing loop has tracked the pointer both are 0, which is no cell.
  column = std::max(column, 1);
  row = std::max(row, 1);

  console.SetCursor(23, 23);
  console.WriteText(kPrompt);
  const int startColumn = column;
  console.SetCursor(row, column);

  for (;;) {
    console.ShowCursor(4, 5);
    console.SetColor(p.CurrentColor);
    std::string key;
    WaitForKey(p, key, column, row);
    if (p.ModeActive != -1) break;

    switch (KeyCode(key)) {
      case kEnter:
        if (row < kLastDrawingRow) ++row;
        console.SetCursor(row, startColumn);
        break;
      case kBackspace:
        if (console.CursorColumn() > 1) {
          console.SetCursorColumn(console.CursorColumn() - 1);
          console.WriteText(" ");
          console.SetCursorColumn(console.CursorColumn() - 1);
        }
        break;
      case kHome:
        column = FirstNonBlankColumn(console, row);
        console.SetCursor(row, column);
        break;
      case kUp:
        if (row > 1) --row;
        console.SetCursorRow(row);
        break;
      case kPgUp:
        console.SetCursorRow(1);
        break;
      case kLeft: {
        int c = console.CursorColumn();
        if (c > 1) --c;
        if (c < column) column = c;
        console.SetCursor(row, c);
        break;
      }
      case kRight:
        if (console.CursorColumn() < 80) console.SetCursorColumn(console.CursorColumn() + 1);
        break;
      case kEnd:
        column = LastNonBlankColumn(console, row);
        if (column < 80) ++column;
        console.SetCursor(row, column);
        break;
      case kDown:
        if (row < kLastDrawingRow) ++row;
        console.SetCursorRow(row);
        break;
      case kPgDn:
        console.SetCursorRow(kLastDrawingRow);
        break;
      case kIns:
        InsertOrDeleteChar(p, -1);
        break;
      case kDel:
        InsertOrDeleteChar(p, 0);
        break;
      default:
        console.WriteText(key);
        break;
    }
    p.mouse.ShowPointer();
  }
  console.SetCursor(24, 23);
}

void InsertOrDeleteChar(Program& p, int insert) {
  Console& console = p.console;
  int c = console.CursorColumn();
  int r = console.CursorRow();
  std::string rest;
  for (int column = c; column <= 80; ++column) {
    rest += static_cast<char>(console.ReadChar(r, column));
  }
  if (insert != 0) {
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
