// Placeholder bodies; the console is being built.
#include "console/console.h"

namespace celbox {

Console::Console(Host& host) : host_(host) {}
void Console::setKeyTaker(std::function<bool(const KeyEvent&, uint8_t)> taker) { keyTaker_ = std::move(taker); }
void Console::setServiceHook(std::function<void()> hook) { serviceHook_ = std::move(hook); }
void Console::SelectPages(int, int) {}
void Console::SetCursor(int, int) {}
void Console::SetCursorColumn(int) {}
void Console::SetCursorRow(int) {}
void Console::HideCursor() {}
void Console::ShowCursor(int, int) {}
void Console::SetColor(int) {}
void Console::SetColors(int, int) {}
void Console::ClearScreen() {}
void Console::WriteText(std::string_view) {}
void Console::WriteLine(std::string_view) {}
void Console::WriteNumberLine(int) {}
void Console::WriteFormatted(std::string_view, std::initializer_list<int>) {}
void Console::TabTo(int) {}
int Console::ReadChar(int, int) { return 32; }
int Console::ReadAttribute(int, int) { return 7; }
int Console::CursorColumn() { return 1; }
int Console::CursorRow() { return 1; }
std::string Console::PollKey() { return ""; }
float Console::ClockSeconds() { return 0; }
void Console::Delay(double) {}
void Console::pump() {}
void Console::idleIfUnchanged() {}
void Console::present() {}
Frame Console::composeFrame() const { return Frame{}; }

}  // namespace celbox
