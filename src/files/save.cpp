// SaveDrawing: rows 1 to 21 of the drawing as a plain text file of 21 lines, or as a printout.
#include "files/save.h"

#include <string>

#include "art/art_codecs.h"
#include "art/formats.h"
#include "art/text_format.h"
#include "files/drawing_page.h"
#include "files/file_notice.h"
#include "files/name_prompt.h"
#include "files/rescue.h"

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
    Write(*p.channel, Refusable(p, [&] { return format.encode(drawing, {p.display.today()}); }));
  }
  p.channel->close();
  p.channel.reset();

  // A format that keeps the colours keeps them on screen too. The repaint of one that does not
  // is a change of its own: undo gives the colours back, though the file keeps none.
  if (!format.keepsColours) {
    UndoStep step(p.history);
    OnDrawingPage(p, [&] { RepaintDrawing(p, drawing); });
  }
  if (printing) return;
  NoteDrawingKept(p);
  std::vector<std::string> notices;
  if (format.encode == EncodeBinDrawing && BinWidened(drawing)) {
    notices.push_back("BIN rows are an even number of columns: a blank column was added");
  }
  const bool keepsFont = format.encode == EncodeXBinDrawing ||
                         format.encode == EncodeArtworxDrawing ||
                         format.encode == EncodeIceDrawDrawing;
  // TundraDraw keeps the palette's colours, not the font.
  const bool keepsPalette = keepsFont || format.encode == EncodeTundraDrawing;
  if ((drawing.properties.palette && !keepsPalette) || (drawing.properties.font && !keepsFont)) {
    notices.push_back(std::string("the palette and font are not kept in a ") +
                      std::string(format.name) + ": save as .XB to keep them");
  }
  ShowFileNotices(p, std::move(notices));
}

}  // namespace celbox
