#include "screen/page_scroll.h"

#include <algorithm>

#include "screen/layout.h"

namespace celbox {

namespace {

constexpr int kPositionColor = 9;  // as the bar's labels

}  // namespace

bool DrawingLargerThanPage(const Program& p) {
  return p.drawing.rows() > DrawingView::kRows || p.drawing.columns() > DrawingView::kColumns;
}

bool ScrollPage(Program& p, int rows, int columns) {
  if (!p.view.moveTo(p.view.top() + rows, p.view.left() + columns)) return false;
  ShowPagePosition(p);
  return true;
}

bool ScrollToCell(Program& p, int row, int column) {
  const DrawingView& view = p.view;
  int top = view.top(), left = view.left();
  top = std::clamp(top, row - DrawingView::kRows + 1, row);
  left = std::clamp(left, column - DrawingView::kColumns + 1, column);
  return ScrollPage(p, top - view.top(), left - view.left());
}

bool ScrollByInput(Program& p) {
  const auto [wheelRows, wheelColumns] = p.mouse.TakeWheel();
  bool moved = false;
  if (wheelRows != 0 || wheelColumns != 0) {
    moved = ScrollPage(p, wheelRows * kWheelRows, wheelColumns * kWheelColumns);
  }
  std::vector<PageKey> keys;
  keys.swap(p.pageKeys);
  for (PageKey key : keys) {
    switch (key) {
      case PageKey::PageUp:
        moved |= ScrollPage(p, -DrawingView::kRows, 0);
        break;
      case PageKey::PageDown:
        moved |= ScrollPage(p, DrawingView::kRows, 0);
        break;
      case PageKey::PageLeft:
        moved |= ScrollPage(p, 0, -DrawingView::kColumns);
        break;
      case PageKey::PageRight:
        moved |= ScrollPage(p, 0, DrawingView::kColumns);
        break;
      case PageKey::Top:
        moved |= ScrollPage(p, 1 - p.view.top(), 0);
        break;
      case PageKey::End:
        moved |= ScrollPage(p, p.drawing.rows() - p.view.top(), 0);
        break;
      case PageKey::None:
        break;
    }
  }
  return moved;
}

PageKeysTaken::PageKeysTaken(Program& p) : p_(p), levelBefore_(p.pageKeysLevel) {
  p_.pageKeysLevel = p_.hotKeys.runningHandlers();
  p_.pageKeys.clear();
}

PageKeysTaken::~PageKeysTaken() {
  p_.pageKeysLevel = levelBefore_;
  p_.pageKeys.clear();
}

std::string PagePosition(const Program& p) {
  if (!DrawingLargerThanPage(p)) return "";
  const DrawingView& view = p.view;
  const int rows = p.drawing.rows(), columns = p.drawing.columns();
  const int bottom = std::min(rows, view.top() + DrawingView::kRows - 1);
  const int right = std::min(columns, view.left() + DrawingView::kColumns - 1);
  const std::string shownRows = std::to_string(view.top()) + "-" + std::to_string(bottom);
  const std::string shownColumns = std::to_string(view.left()) + "-" + std::to_string(right);
  if (columns <= DrawingView::kColumns) {
    return "rows " + shownRows + " of " + std::to_string(rows);
  }
  if (rows <= DrawingView::kRows) return "cols " + shownColumns + " of " + std::to_string(columns);
  // Both: the page's first row and column, which fit the room. Appended, not "r" + text:
  // g++ 12 warns falsely on that form at -O2 with fortify (-Wrestrict).
  std::string both = "r";
  both.append(std::to_string(view.top())).append("/").append(std::to_string(rows));
  both.append(" c").append(std::to_string(view.left())).append("/");
  return both.append(std::to_string(columns));
}

void ShowPagePosition(Program& p) {
  const std::string position = PagePosition(p);
  if (position.empty()) return;
  Console& c = p.console;
  const int foreground = c.foreground(), background = c.background();
  const int row = c.cursorRowRaw(), column = c.cursorColumnRaw();
  const int active = c.activePage(), visible = c.visiblePage();
  if (active != kDrawingPage) c.SelectPages(kDrawingPage, visible);
  c.SetColors(kPositionColor, 0);
  // From the blank before it: the wider cell fields of a larger drawing end one column short
  // of the position and would leave a letter of the key legend standing between them.
  c.SetCursor(layout::kStatusRow, kPagePositionColumn - 1);
  const std::size_t room = static_cast<std::size_t>(kColumns - kPagePositionColumn + 1);
  std::string text(1, ' ');
  text.append(position.substr(0, room));
  text.resize(room + 1, ' ');
  c.WriteText(text);
  if (active != kDrawingPage) c.SelectPages(active, visible);
  c.SetColors(foreground, background);
  c.SetCursor(row, std::min(column, kColumns));
}

}  // namespace celbox
