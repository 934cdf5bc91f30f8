// The File menu (F5): one key chooses save, retrieve or print.
#include "files/file_menu.h"

#include "base/text.h"
#include "files/drawing_page.h"
#include "files/retrieve.h"
#include "files/save.h"
#include "screen/bottom_bar.h"
#include "screen/layout.h"
#include "screen/tool_frame.h"

namespace celbox {

namespace {

// The bar over the menu's question and name box; on the drawing page too when the menu ran on
// another page, since the repaint there cleared it.
void DrawBottomBars(Program& p) {
  DrawBottomBar(p);
  if (p.console.activePage() != kDrawingPage) OnDrawingPage(p, [&] { DrawBottomBar(p); });
}

// printRequested for the time of the Print choice. The flag falls back also when a failure
// abandons the print, so that the next save after the recovery saves instead of printing.
class PrintRequest {
 public:
  explicit PrintRequest(Program& p) : p_(p) { p_.printRequested = true; }
  ~PrintRequest() { p_.printRequested = false; }
  PrintRequest(const PrintRequest&) = delete;
  PrintRequest& operator=(const PrintRequest&) = delete;

 private:
  Program& p_;
};

}  // namespace

void FileMenu(Program& p) {
  ToolFrame frame(p, ToolFrame::Start::ModeHidePointer, ToolFrame::End::Mode);
  p.console.SetCursor(layout::kStatusRow, layout::kQuestionColumn);
  p.console.WriteText("Save, Retrieve or Print? ");
  std::string key;
  while (key.empty()) {
    key = p.console.PollKey();
    if (ToolCancelled(p)) key.assign(1, 'X');
  }
  for (char& ch : key) ch = AsciiUpper(ch);
  if (key == "S") {
    SaveDrawing(p);
    DrawBottomBars(p);
  }
  if (key == "R") {
    RetrieveDrawing(p);
    DrawBottomBars(p);
  }
  if (key == "P") {
    PrintRequest print(p);
    SaveDrawing(p);
    DrawBottomBars(p);
  }
}

}  // namespace celbox
