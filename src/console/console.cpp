#include "console/console.h"

#include "console/mouse_driver.h"

namespace celbox {

Console::Console(Display& display)
    : display_(display),
      screen_([this] { ringBell(); }),
      keyboard_(display, *this),
      pacer_(display, screen_, keyboard_) {}

void Console::attachMouse(MouseDriver* mouse) {
  keyboard_.attachMouse(mouse);
  pacer_.attachMouse(mouse);
}

// While bells are limited, one per frame at most: a retrieved file full of code 7 rings once for
// each picture the user sees, not thousands of times in a row.
void Console::ringBell() {
  if (oneBellPerFrame_ && bellFrame_ == pacer_.framesSent()) return;
  bellFrame_ = pacer_.framesSent();
  display_.bell();
}

void Console::beginOperation() {
  pump();
  serviceDue_ = serviceHook_ && serviceHook_();
}

// --- Pages, cursor and colours.

void Console::SelectPages(int active, int visible) {
  beginOperation();
  screen_.SelectPages(active, visible);
}

void Console::SetCursor(int row, int column) {
  beginOperation();
  screen_.SetCursor(row, column);
}

void Console::SetCursorColumn(int column) {
  beginOperation();
  screen_.SetCursorColumn(column);
}

void Console::SetCursorRow(int row) {
  beginOperation();
  screen_.SetCursorRow(row);
}

void Console::HideCursor() {
  beginOperation();
  screen_.HideCursor();
}

void Console::ShowCursor(int startLine, int stopLine) {
  beginOperation();
  screen_.ShowCursor(startLine, stopLine);
}

void Console::SetColor(int foreground) {
  beginOperation();
  screen_.SetColor(foreground);
}

void Console::SetColors(int foreground, int background) {
  beginOperation();
  screen_.SetColors(foreground, background);
}

void Console::ClearScreen() {
  beginOperation();
  screen_.ClearScreen();
}

// --- Writing.

void Console::WriteText(std::string_view text) {
  beginOperation();
  screen_.WriteText(text);
}

void Console::WriteLine(std::string_view text) {
  beginOperation();
  screen_.WriteLine(text);
}

void Console::WriteNumberLine(int number) {
  beginOperation();
  screen_.WriteNumberLine(number);
}

void Console::WriteFormatted(std::string_view tmpl, std::initializer_list<int> values) {
  beginOperation();
  screen_.WriteFormatted(tmpl, values);
}

void Console::TabTo(int column) {
  beginOperation();
  screen_.TabTo(column);
}

// --- Reading back.

int Console::ReadChar(int row, int column) {
  beginOperation();
  return screen_.ReadChar(row, column);
}

int Console::ReadAttribute(int row, int column) {
  beginOperation();
  return screen_.ReadAttribute(row, column);
}

int Console::CursorColumn() {
  beginOperation();
  return screen_.CursorColumn();
}

int Console::CursorRow() {
  beginOperation();
  return screen_.CursorRow();
}

// --- Keyboard.

std::string Console::PollKey() {
  beginOperation();
  keyboard_.noticeKeyRead();
  if (keyboard_.hasKey()) {
    presentIfDue();
    return keyboard_.takeKey().text();
  }
  idleIfUnchanged(InputRead::Key);
  return keyboard_.hasKey() ? keyboard_.takeKey().text() : "";
}

}  // namespace celbox
