#include "tools/drawing_size.h"

#include <charconv>
#include <string>

#include "screen/layout.h"
#include "screen/page_scroll.h"
#include "screen/tool_frame.h"

namespace celbox {

namespace {

constexpr std::string_view kPrompt = " drawing size, columns x rows (Enter=set, esc=keep): ";
constexpr int kPromptColumn = 1;
constexpr std::size_t kLongest = 11;  // "3000x20000" and a character more
constexpr int kEnter = 13, kBackspace = 8;

void ShowField(Program& p, const std::string& typed) {
  Console& c = p.console;
  c.SetColors(14, 1);
  c.SetCursor(layout::kToolPromptRow, kPromptColumn);
  c.WriteText(kPrompt);
  const std::string shown = typed + std::string(kLongest + 1 - typed.size(), ' ');
  c.WriteText(shown.substr(0, kColumns + 1 - static_cast<int>(kPrompt.size()) - kPromptColumn));
  c.SetCursor(layout::kToolPromptRow, kPromptColumn + static_cast<int>(kPrompt.size()) +
                                          static_cast<int>(typed.size()));
  c.ShowCursor(6, 7);
}

// Reads the size typed until Enter gives one within the limits; none when Esc cancelled.
std::optional<std::pair<int, int>> ReadSize(Program& p) {
  Console::TakingText typing(p.console);
  std::string typed = std::to_string(p.drawing.columns()) + "x" + std::to_string(p.drawing.rows());
  ShowField(p, typed);
  for (;;) {
    if (ToolCancelled(p)) return std::nullopt;
    const std::string key = p.console.PollKey();
    if (key.size() != 1) continue;
    const int code = static_cast<uint8_t>(key[0]);
    if (code == kEnter) {
      if (auto size = ParseDrawingSize(typed)) return size;
      p.console.ringBell();  // no size, or one past the largest drawing
    } else if (code == kBackspace) {
      if (!typed.empty()) typed.pop_back();
    } else if (code >= ' ' && code < 127 && typed.size() < kLongest) {
      typed += static_cast<char>(code);
    } else {
      p.console.ringBell();
    }
    ShowField(p, typed);
  }
}

}  // namespace

std::optional<std::pair<int, int>> ParseDrawingSize(std::string_view text) {
  int columns = 0, rows = 0;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  auto [afterColumns, columnsError] = std::from_chars(at, end, columns);
  if (columnsError != std::errc() || afterColumns == end) return std::nullopt;
  const char separator = *afterColumns;
  if (separator != 'x' && separator != 'X' && separator != ' ' && separator != ',') {
    return std::nullopt;
  }
  auto [afterRows, rowsError] = std::from_chars(afterColumns + 1, end, rows);
  if (rowsError != std::errc() || afterRows != end) return std::nullopt;
  if (columns < 1 || columns > Drawing::kMostColumns || rows < 1 || rows > Drawing::kMostRows) {
    return std::nullopt;
  }
  return std::pair{columns, rows};
}

void SizeHandler(Program& p) {
  ToolFrame frame(p, ToolFrame::End::BarModePointer);
  std::optional<std::pair<int, int>> size = ReadSize(p);
  p.console.HideCursor();
  if (!size) return;
  p.drawing.resize(size->first, size->second, Cell{' ', 0x07});
  p.view.fit();
}

}  // namespace celbox
