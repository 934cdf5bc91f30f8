// RetrieveDrawing: a drawing file, or any text file, into rows 1 to 21; and the start-up load of
// the file named on the command line.
#include "files/retrieve.h"

#include <string>

#include "art/formats.h"
#include "base/failure.h"
#include "files/drawing_page.h"
#include "files/file_names.h"
#include "files/file_notice.h"
#include "files/name_prompt.h"
#include "files/rescue.h"
#include "screen/bottom_bar.h"

namespace celbox {

namespace {

// The file's code 7s are painted as text: one bell per frame is enough.
class BellsLimited {
 public:
  explicit BellsLimited(Console& console) : console_(console) {
    console_.limitBellsToOnePerFrame(true);
  }
  ~BellsLimited() { console_.limitBellsToOnePerFrame(false); }
  BellsLimited(const BellsLimited&) = delete;
  BellsLimited& operator=(const BellsLimited&) = delete;

 private:
  Console& console_;
};

}  // namespace

void RetrieveDrawing(Program& p) {
  if (p.channel) p.channel->close();
  p.channel.reset();

  std::string name;
  if (p.toolRunning) {
    PromptFileName(p, name);
  } else {
    p.toolRunning = true;
    name = p.commandLineName;
  }
  if (ToolCancelled(p)) return;

  BellsLimited bells(p.console);
  p.channel = p.files.openForInput(name);
  LoadedDrawing loaded = Refusable(p, [&] { return ReadDrawingFile(name, *p.channel); });
  // An end from outside while the drawing is painted keeps the drawing as it was before.
  const Drawing before = DrawingToKeep(p);
  try {
    UndoStep step(p.history);
    // The file's size, and the page at its top left.
    p.drawing.resize(loaded.drawing.columns(), loaded.drawing.rows());
    p.view.moveTo(1, 1);
    OnDrawingPage(p, [&] {
      if (loaded.format->keepsColours) {
        PaintDrawing(p, loaded.drawing);
      } else {
        RepaintDrawing(p, loaded.drawing);
      }
    });
    // The file's drawing replaces the last one whole, its colour mode and record too, in the
    // same undo step.
    SetDrawingProperties(p, loaded.drawing.properties);
  } catch (const EndFromOutside&) {
    if (!p.drawingToRescue) p.drawingToRescue = before;
    throw;
  }
  NoteDrawingKept(p);
  if (loaded.drawing.properties.font && !p.displayShowsFonts && !p.fontNoticeGiven) {
    loaded.notices.push_back("the file's font shows in the window (--window) and in --png");
    p.fontNoticeGiven = true;
  }
  ShowFileNotices(p, loaded.notices);
}

void LoadCommandLineFile(Program& p) {
  if (!p.commandLineName.empty()) {
    ValidateFileName(p.commandLineName);
    // A name the rules refuse is said as a missing file is, not passed over in silence.
    if (p.commandLineName.empty()) throw Failure(failures::kFileNotFound);
    RetrieveDrawing(p);
    DrawBottomBar(p);
  }
  p.toolRunning = false;
}

}  // namespace celbox
