#include "files/file_notice.h"

#include <algorithm>

#include "base/text.h"
#include "console/colors.h"
#include "program/drawing_cover.h"

namespace celbox {

namespace {

constexpr int kNoticeRow = 15;
constexpr int kNoticeForeground = 14, kNoticeBackground = 1;  // yellow on blue: news, no fault
constexpr double kNoticeSeconds = 1.5;
// More than a few would keep the user waiting: the rest are left to p.fileNotices.
constexpr std::size_t kMostShown = 3;

void Flash(Program& p, const std::string& notice) {
  Console& console = p.console;
  const std::string text = ("  " + notice + "  ").substr(0, kColumns);
  const int column = (kColumns - static_cast<int>(text.size())) / 2 + 1;
  const int foreground = console.foreground(), background = console.background();
  std::vector<Cell> covered;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    covered.push_back(console.cellAt(console.activePage(), kNoticeRow, column + i));
  }
  {
    CoverOnDrawing cover(p, kNoticeRow, column,
                         console.activePage() == kDrawingPage ? static_cast<int>(text.size()) : 0);
    console.SetColors(kNoticeForeground, kNoticeBackground);
    console.SetCursor(kNoticeRow, column);
    console.WriteText(text);
    cover.shown();
    console.Delay(kNoticeSeconds);
    for (int i = 0; i < static_cast<int>(covered.size()); ++i) {
      const Cell& cell = covered[static_cast<std::size_t>(i)];
      console.storeCell(console.activePage(), kNoticeRow, column + i, cell);
    }
  }
  console.SetColors(foreground, background);
}

}  // namespace

void ShowFileNotices(Program& p, std::vector<std::string> notices) {
  p.fileNotices = std::move(notices);
  for (std::size_t i = 0; i < std::min(p.fileNotices.size(), kMostShown); ++i) {
    Flash(p, p.fileNotices[i]);
  }
}

}  // namespace celbox
