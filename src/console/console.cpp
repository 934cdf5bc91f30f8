#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <variant>

#include "console/mouse_driver.h"
#include "host/failure.h"

namespace celbox {

namespace {

constexpr int kScrollRows = 24;   // rows 1..24 scroll; row 25 never does
constexpr int kBusyFrameMs = 16;  // while busy, at most one frame per this many ms
constexpr int kIdleWaitMs = 10;   // the longest wait of an idle poll or a Delay step
constexpr double kDaySeconds = 86400.0;

void Require(bool valid) {
  if (!valid) throw Failure(5);
}

bool InRange(int value, int low, int high) {
  return value >= low && value <= high;
}

uint8_t AttributeFor(int foreground, int background) {
  return static_cast<uint8_t>(((background & 7) << 4) | (foreground & 15) |
                              (foreground >= 16 ? 128 : 0));
}

// The decimal text of a number with its sign, into `out`; returns the length.
int FormatInteger(long long value, char* out) {
  char digits[24];
  int n = 0;
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = 0;
  if (value < 0) out[length++] = '-';
  while (n > 0) out[length++] = digits[--n];
  return length;
}

}  // namespace

Console::Console(Host& host) : host_(host) {
  events_.reserve(64);
}

void Console::setKeyTaker(std::function<bool(const KeyEvent&, uint8_t)> taker) {
  keyTaker_ = std::move(taker);
}

void Console::setServiceHook(std::function<void()> hook) {
  serviceHook_ = std::move(hook);
}

// --- Pages, cursor and colours.

void Console::SelectPages(int active, int visible) {
  beginOperation();
  Require(InRange(active, 0, kPages - 1) && InRange(visible, 0, kPages - 1));
  if (pagesSelected_ && active == active_ && visible == visible_) return;
  foreground_ = 7;
  background_ = 0;
  attribute_ = 7;
  if (!pagesSelected_) {
    // The first call starts the text mode afresh.
    for (Page& p : pages_) {
      for (auto& row : p.cells) std::fill(std::begin(row), std::end(row), Cell{32, 7});
      p.cursorRow = 1;
      p.cursorColumn = 1;
      ++p.generation;
    }
    pagesSelected_ = true;
  }
  active_ = active;
  visible_ = visible;
}

void Console::SetCursor(int row, int column) {
  beginOperation();
  Require(InRange(row, 1, kRows) && InRange(column, 1, kColumns));
  page().cursorRow = row;
  page().cursorColumn = column;
}

void Console::SetCursorColumn(int column) {
  beginOperation();
  Require(InRange(column, 1, kColumns));
  page().cursorColumn = column;
}

void Console::SetCursorRow(int row) {
  beginOperation();
  Require(InRange(row, 1, kRows));
  page().cursorRow = row;
}

void Console::HideCursor() {
  beginOperation();
  cursorShown_ = false;
}

void Console::ShowCursor(int startLine, int stopLine) {
  beginOperation();
  Require(InRange(startLine, 0, 31) && InRange(stopLine, 0, 31));
  cursorShown_ = true;
  cursorStart_ = startLine;
  cursorStop_ = stopLine;
}

void Console::SetColor(int foreground) {
  beginOperation();
  Require(InRange(foreground, 0, 31));
  foreground_ = foreground;
  attribute_ = AttributeFor(foreground_, background_);
}

void Console::SetColors(int foreground, int background) {
  beginOperation();
  Require(InRange(foreground, 0, 31) && InRange(background, 0, 15));
  foreground_ = foreground;
  background_ = background;
  attribute_ = AttributeFor(foreground_, background_);
}

void Console::ClearScreen() {
  beginOperation();
  blankRows(1, kRows);
  page().cursorRow = 1;
  page().cursorColumn = 1;
}

// --- Writing.

void Console::WriteText(std::string_view text) {
  beginOperation();
  writeBytes(text);
}

void Console::WriteLine(std::string_view text) {
  beginOperation();
  writeBytes(text);
  newline();
}

void Console::WriteNumberLine(int number) {
  beginOperation();
  char text[24];
  int length = 0;
  if (number >= 0) text[length++] = ' ';
  length += FormatInteger(number, text + length);
  text[length++] = ' ';
  writeBytes(std::string_view(text, static_cast<std::size_t>(length)));
  newline();
}

void Console::WriteFormatted(std::string_view tmpl, std::initializer_list<int> values) {
  beginOperation();
  Require(tmpl.find('#') != std::string_view::npos);
  std::size_t place = 0;
  for (int value : values) {
    std::size_t field = tmpl.find('#', place);
    for (; place < field; ++place) drawChar(static_cast<uint8_t>(tmpl[place]));
    std::size_t fieldEnd = tmpl.find_first_not_of('#', field);
    if (fieldEnd == std::string_view::npos) fieldEnd = tmpl.size();
    writeField(value, static_cast<int>(fieldEnd - field));
    std::size_t next = tmpl.find('#', fieldEnd);
    if (next == std::string_view::npos) next = tmpl.size();
    for (place = fieldEnd; place < next; ++place) drawChar(static_cast<uint8_t>(tmpl[place]));
    if (place == tmpl.size()) place = 0;  // the next value begins the template again
  }
}

void Console::writeField(int value, int places) {
  char digits[24];
  int length = FormatInteger(value, digits);
  if (length > places) {
    drawChar('%');
  } else {
    for (int i = length; i < places; ++i) drawChar(' ');
  }
  for (int i = 0; i < length; ++i) drawChar(static_cast<uint8_t>(digits[i]));
}

void Console::TabTo(int column) {
  beginOperation();
  int target = (std::max(column, 1) - 1) % kColumns + 1;
  if (page().cursorColumn > target) newline();
  while (page().cursorColumn < target) drawGlyph(' ');
}

// --- Reading back.

int Console::ReadChar(int row, int column) {
  beginOperation();
  Require(InRange(row, 1, kRows) && InRange(column, 1, kColumns));
  uint8_t code = page().cells[row - 1][column - 1].ch;
  return code == 0 ? 32 : code;
}

int Console::ReadAttribute(int row, int column) {
  beginOperation();
  Require(InRange(row, 1, kRows) && InRange(column, 1, kColumns));
  return page().cells[row - 1][column - 1].attr;
}

int Console::CursorColumn() {
  beginOperation();
  return page().cursorColumn > kColumns ? 1 : page().cursorColumn;
}

int Console::CursorRow() {
  beginOperation();
  int row = page().cursorRow;
  if (page().cursorColumn <= kColumns) return row;
  return row < kScrollRows ? row + 1 : kScrollRows;
}

// --- Keyboard and clock.

std::string Console::PollKey() {
  beginOperation();
  if (keyCount_ == 0) {
    idleIfUnchanged(InputRead::Key);
  } else {
    presentIfDue();
  }
  if (keyCount_ == 0) return "";
  TranslatedKey code = keys_[firstKey_];
  firstKey_ = (firstKey_ + 1) % kKeyBufferLimit;
  --keyCount_;
  return code.text();
}

float Console::ClockSeconds() {
  // Single precision rounds the last instants of the day up to 86,400; the value must stay
  // below it.
  constexpr float kLastOfDay = 86399.992f;
  return std::clamp(static_cast<float>(readClock()), 0.0f, kLastOfDay);
}

double Console::readClock() {
  beginOperation();
  return host_.timeOfDay();
}

void Console::Delay(double seconds) {
  // The readings are taken in double precision: single precision steps by up to 8 ms late in
  // the day, which would let a wait end that much early.
  double start = readClock();
  for (;;) {
    double elapsed = readClock() - start;
    if (elapsed < 0) elapsed += kDaySeconds;  // the clock passed midnight
    // A NaN never compares true; treat it as no wait rather than an endless one.
    if (elapsed >= seconds || std::isnan(seconds)) return;
    double remainingMs = std::ceil((seconds - elapsed) * 1000.0);
    int waitMs = static_cast<int>(std::clamp(remainingMs, 1.0, double{kIdleWaitMs}));
    present();
    events_.clear();
    host_.pollInput(events_, waitMs, WaitFor::Timer);
    dispatch();
  }
}

// --- The pump and presenting.

void Console::beginOperation() {
  pump();
  if (serviceHook_) serviceHook_();
}

void Console::pump() {
  events_.clear();
  host_.pollInput(events_, 0, WaitFor::Input);
  dispatch();
}

void Console::dispatch() {
  for (const InputEvent& event : events_) {
    ++inputCount_;
    if (const KeyEvent* key = std::get_if<KeyEvent>(&event)) {
      handleKey(*key);
    } else if (mouse_ != nullptr) {
      mouse_->handleEvent(std::get<MouseEvent>(event));
    }
  }
  events_.clear();
}

void Console::idleIfUnchanged(InputRead read) {
  LastRead& last = lastReads_[static_cast<std::size_t>(read)];
  View view = currentView();
  bool unchanged = last.done && inputCount_ == last.inputCount && view == last.view;
  // Marked before waiting, so that what arrives during the wait counts as news for the next read.
  last = {true, inputCount_, view};
  if (!unchanged) {
    presentIfDue();
    return;
  }
  present();
  events_.clear();
  host_.pollInput(events_, kIdleWaitMs, WaitFor::Input);
  dispatch();
}

// Busy frames are sent only from the reads of input, where a polling loop's picture is complete
// (a frame caught between HidePointer and ShowPointer would make the pointer flicker).
void Console::presentIfDue() {
  if (presentedOnce_ && currentView() == presented_) return;
  // Counted from the first read that found something new, not from the last frame: the pass
  // that follows a mouse report then completes (pointer moved and cell painted) and goes out as
  // one frame when the program next waits.
  int64_t now = host_.monotonicMs();
  if (changedSinceMs_ < 0) {
    changedSinceMs_ = now;
  } else if (now - changedSinceMs_ >= kBusyFrameMs) {
    present();
  }
}

void Console::present() {
  View view = currentView();
  if (presentedOnce_ && view == presented_) return;
  host_.present(composeFrame());
  presented_ = view;
  presentedOnce_ = true;
  changedSinceMs_ = -1;
}

Console::View Console::currentView() const {
  const Page& shown = pages_[visible_];
  View view;
  view.page = visible_;
  view.generation = shown.generation;
  view.cursorShown = cursorShown_;
  if (cursorShown_) {
    view.cursorRow = shown.cursorRow;
    view.cursorColumn = shown.cursorColumn;
    view.cursorStart = cursorStart_;
    view.cursorStop = cursorStop_;
  }
  if (mouse_ != nullptr && mouse_->pointerShown()) {
    view.pointerShown = true;
    view.pointerX = mouse_->x();
    view.pointerY = mouse_->y();
  }
  return view;
}

Frame Console::composeFrame() const {
  const Page& shown = pages_[visible_];
  Frame frame;
  for (int row = 0; row < kRows; ++row) {
    std::copy(std::begin(shown.cells[row]), std::end(shown.cells[row]), frame.cells[row].begin());
  }
  if (mouse_ != nullptr && mouse_->pointerShown()) {
    Cell& under = frame.cells[mouse_->y() / 8][mouse_->x() / 8];
    // Colours inverted, intensity and blink cleared, the character kept.
    under.attr = static_cast<uint8_t>((under.attr ^ 0x77) & 0x77);
  }
  frame.cursorRow = shown.cursorRow;
  frame.cursorColumn = std::min(shown.cursorColumn, kColumns);
  frame.cursorShown = cursorShown_;
  frame.cursorStart = cursorStart_;
  frame.cursorStop = cursorStop_;
  return frame;
}

// --- The keyboard.

void Console::handleKey(const KeyEvent& key) {
  // The hot keys see the shift state as it was before this key acts.
  shiftState_ = static_cast<uint8_t>((shiftState_ & 0xF0) | (key.modifiers & 0x0F));
  if (keyTaker_ && keyTaker_(key, shiftState_)) return;
  if (IsLockKey(key)) {
    uint8_t bit = key.scan == scan::kCapsLock  ? shift::kCapsLock
                  : key.scan == scan::kNumLock ? shift::kNumLock
                                               : shift::kScrollLock;
    shiftState_ ^= bit;
    return;
  }
  TranslatedKey code = TranslateKey(key);
  if (code.empty()) return;  // a key of the enhanced keyboard only: dropped
  if (code == TranslatedKey::Extended(scan::kIns)) shiftState_ ^= shift::kInsert;
  pushKey(code);
}

void Console::pushKey(TranslatedKey code) {
  if (keyCount_ == kKeyBufferLimit) return;  // full: the key is lost, as on the PC
  keys_[(firstKey_ + keyCount_) % kKeyBufferLimit] = code;
  ++keyCount_;
}

// --- The write rules.

void Console::put(int row, int column, Cell cell) {
  Cell& stored = page().cells[row - 1][column - 1];
  if (stored == cell) return;  // rewriting the same value changes nothing anyone sees
  stored = cell;
  ++page().generation;
}

void Console::writeBytes(std::string_view text) {
  int room = kColumns + 1 - page().cursorColumn;
  if (static_cast<int>(text.size()) > room && page().cursorColumn > 1) newline();
  for (char c : text) drawChar(static_cast<uint8_t>(c));
}

void Console::drawGlyph(uint8_t code) {
  if (page().cursorColumn > kColumns) newline();
  put(page().cursorRow, page().cursorColumn, Cell{code, attribute_});
  ++page().cursorColumn;
}

void Console::drawChar(uint8_t code) {
  Page& p = page();
  switch (code) {
    case 7:
      host_.bell();
      return;
    case 9:
      do drawGlyph(' ');
      while ((p.cursorColumn - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      newline();
      return;
    case 11:
      p.cursorRow = 1;
      p.cursorColumn = 1;
      return;
    case 12:
      blankRows(1, kScrollRows);
      p.cursorRow = 1;
      p.cursorColumn = 1;
      return;
    case 28:  // right
      if (p.cursorColumn < kColumns) {
        ++p.cursorColumn;
      } else if (p.cursorRow < kScrollRows) {
        ++p.cursorRow;
        p.cursorColumn = 1;
      }
      return;
    case 29:  // left
      if (p.cursorColumn > 1) {
        p.cursorColumn = std::min(p.cursorColumn - 1, kColumns);
      } else if (p.cursorRow > 1 && p.cursorRow < kRows) {
        --p.cursorRow;
        p.cursorColumn = kColumns;
      }
      return;
    case 30:  // up
      if (p.cursorRow > 1 && p.cursorRow < kRows) --p.cursorRow;
      return;
    case 31:  // down
      if (p.cursorRow < kScrollRows) ++p.cursorRow;
      return;
    default:
      drawGlyph(code);
      return;
  }
}

void Console::newline() {
  Page& p = page();
  p.cursorColumn = 1;
  if (p.cursorRow < kScrollRows) {
    ++p.cursorRow;
  } else {
    scrollUp();
    p.cursorRow = kScrollRows;
  }
}

void Console::scrollUp() {
  Page& p = page();
  std::memmove(&p.cells[0], &p.cells[1], sizeof(p.cells[0]) * (kScrollRows - 1));
  ++p.generation;
  blankRows(kScrollRows, kScrollRows);
}

void Console::blankRows(int first, int last) {
  Page& p = page();
  for (int row = first; row <= last; ++row) {
    std::fill(std::begin(p.cells[row - 1]), std::end(p.cells[row - 1]), Cell{32, attribute_});
  }
  ++p.generation;
}

}  // namespace celbox
