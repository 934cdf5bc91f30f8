// Loading a drawing or any text file into the drawing rows, from the File menu or at start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "program/program.h"
#include "files/ansi.h"

namespace celbox {

// What a retrieve loads from a file: an ANSI file's picture in its colours, or any other file's
// characters in bright white on black.
struct LoadedDrawing {
  ColourGrid cells{};
  bool ansi = false;
};
using FileOpener = std::function<std::unique_ptr<FileStream>()>;
// Reads the file that `open` opens (afresh from its start at each call) under `name`, which
// chooses the ANSI form by its extension; the stream opened last is left in `channel`.
LoadedDrawing ReadDrawingFile(const std::string& name, const FileOpener& open,
                              std::unique_ptr<FileStream>& channel);

void RetrieveDrawing(Program& p);
// The start-up load of the file named on the command line.
void LoadCommandLineFile(Program& p);

}  // namespace celbox
