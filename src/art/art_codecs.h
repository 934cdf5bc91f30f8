// The art world's binary and BBS formats as rows of the format table: how each is chosen, read
// into a drawing (with its palette, font, colour mode and record), and, for XBin and BIN, written.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "art/art_kinds.h"
#include "art/drawing_format.h"

namespace celbox {

bool IsXBinName(std::string_view name);
bool IsBinName(std::string_view name);

// The file is of `kind`: its bytes, its record or its name say so.
template <ArtKind kind>
bool SelectsArt(const FileGlance& file);
// Reads the whole file, then the picture of `kind`; a file it cannot read is refused with the
// reason (DrawingRefused), never loaded in part.
template <ArtKind kind>
std::unique_ptr<DrawingDecoder> ArtDecoder(const FileGlance& file);

// XBin: compressed, with the drawing's palette and font when it has them.
std::string EncodeXBinDrawing(const Drawing& drawing, const EncodeContext& context);
// BIN: an odd width gets a blank column (BinWidened says when); more than 510 columns are
// refused (DrawingRefused, kTooLargeForFormat).
std::string EncodeBinDrawing(const Drawing& drawing, const EncodeContext& context);
bool BinWidened(const Drawing& drawing);

// The drawing as a picture of cells, and back.
ArtImage ImageOf(const Drawing& drawing);
Drawing DrawingOf(ArtImage image);

}  // namespace celbox
