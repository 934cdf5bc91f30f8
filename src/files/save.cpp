// SaveDrawing: rows 1 to 21 of the drawing as a plain text file of 21 lines, or as a printout.
#include "files/save.h"

#include <string>

#include "files/drawing_page.h"
#include "art/formats.h"
#include "files/name_prompt.h"
#include "files/rescue.h"
#include "art/text_format.h"

namespace celbox {

namespace {

constexpr char kEndOfFile = 26;  // a character device would take it as the end of the data

void Write(FileStream& out, std::string bytes) {
  if (out.isDevice()) std::erase(bytes, kEndOfFile);
  out.write(bytes);
}

}  // namespace

void SaveDrawing(Program& p) {
  const Drawing drawing = p.drawing;
  bool printing = p.printRequested;
  std::string target = "LPT1";
  if (!printing) PromptFileName(p, target);
  if (ToolCancelled(p)) return;

  if (p.channel) p.channel->close();
  p.channel.reset();
  p.channel = p.files.openForOutput(target);
  // A device (the printer by any name) takes the plain text.
  const DrawingFormat& format =
      printing || p.channel->isDevice() ? DrawingFileFormat() : FormatForSaving(target);
  if (printing) {
    Write(*p.channel, EncodePrinterStream(drawing));
  } else {
    Write(*p.channel, format.encode(drawing, {p.display.today()}));
  }
  p.channel->close();
  p.channel.reset();

  // A format that keeps the colours keeps them on screen too. The repaint of one that does not
  // is a change of its own: undo gives the colours back, though the file keeps none.
  if (!format.keepsColours) {
    UndoStep step(p.history);
    OnDrawingPage(p, [&] { RepaintDrawing(p, drawing); });
  }
  if (!printing) NoteDrawingKept(p);
}

}  // namespace celbox
