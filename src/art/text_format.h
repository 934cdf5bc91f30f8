// Drawings as plain text: the drawing file (21 lines ended by CR LF, trailing blanks cut), any
// text file read the same way, and the Linux text file (LF line ends, UTF-8).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "art/drawing_format.h"

namespace celbox {

// The drawing file's bytes: 21 lines, trailing blanks cut, each ended by CR LF.
std::string EncodeDrawingFile(const Drawing& drawing, const EncodeContext& context);
// The printer stream: ESC t 1, the 21 lines with every code below 33 a blank, a form feed.
std::string EncodePrinterStream(const Drawing& drawing);
// Each row as the UTF-8 of its glyphs ended by LF, trailing blanks and empty rows at the end
// left out: the drawing as a Linux text file, and as any drawing shows without colours.
std::string EncodeLinuxText(const Drawing& drawing, const EncodeContext& context);
std::string ShowText(const Drawing& drawing);

// The first line end among the bytes is a lone LF.
bool FirstLineEndIsLf(std::string_view bytes);

// Reads a text file into the 21 rows: a line a row, blanks added up to 80 characters and the rest
// of a longer line left out. A CR ends a line, with an LF right after it; a file whose first line
// end is a lone LF is a Linux text file, where an LF ends a line (with a CR right before it).
// UTF-8 is decoded when the whole file is UTF-8 with characters beyond ASCII, whatever its line
// ends. NULs are dropped; byte 26 ends the file when only
// more of them follow it, and is a character otherwise. A file with escape sequences that set
// colours is of another format.
std::unique_ptr<DrawingDecoder> TextDecoder(const FileGlance& file);

}  // namespace celbox
