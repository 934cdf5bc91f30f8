// The drawing formats in one table (files/formats.cpp): save, retrieve, the rescue file and
// --cat choose and use formats only through here, so a new format is a file of its own and a row
// of the table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "art/drawing.h"
#include "art/drawing_format.h"
#include "base/failure.h"
#include "ports/files.h"

namespace celbox {

// Every format, in the order in which their bytes are tried; the last takes any file.
std::span<const DrawingFormat> DrawingFormats();

// The format a save under `dosName` writes: the one the name selects, else the drawing file.
const DrawingFormat& FormatForSaving(std::string_view dosName);
// The format of a file for a drawing with no name of its own (the rescue file): the drawing
// file, or one that keeps the colours when the drawing has any, or properties of its own (a
// colour mode, a record) that only such a file keeps.
const DrawingFormat& FormatForKeeping(const Drawing& drawing);
// The plain drawing file (21 lines of text); its show() is the text of any drawing without
// colours.
const DrawingFormat& DrawingFileFormat();

// Some cell shows a colour other than 15 on 0. A blank on black shows no colour at all.
bool HasColours(const Drawing& drawing);

// What a retrieve loads: the drawing and the format its file was read in, and what the user
// should hear of it (cells approximated, bytes the file held beyond its picture).
struct LoadedDrawing {
  Drawing drawing;
  const DrawingFormat* format = nullptr;
  std::vector<std::string> notices;
};

// A file that is no drawing (of none of the formats, and not text), or one of a format that
// cannot be read: refused whole with the reason, and the drawing in hand is kept. Also a save in
// a format that cannot hold the drawing (kTooLargeForFormat), which writes nothing.
class DrawingRefused : public Failure {
 public:
  explicit DrawingRefused(std::string reason, int number = failures::kNotADrawing)
      : Failure(number), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// Reads the file open on `in` under `dosName` through the table: from the start once, in large
// reads, after a look at its end.
LoadedDrawing ReadDrawingFile(std::string_view dosName, FileStream& in);
// The same for a file's bytes held in memory.
LoadedDrawing ReadDrawingBytes(std::string_view dosName, std::string_view bytes);

}  // namespace celbox
