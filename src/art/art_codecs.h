// The art world's binary and BBS formats as rows of the format table: how each is chosen, read
// into a drawing (with its palette, font, colour mode and record), and written.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "art/art_kinds.h"
#include "art/drawing_format.h"

namespace celbox {

bool IsXBinName(std::string_view name);
bool IsBinName(std::string_view name);
bool IsArtworxName(std::string_view name);
bool IsIceDrawName(std::string_view name);
bool IsTundraName(std::string_view name);
bool IsPcBoardName(std::string_view name);
bool IsAvatarName(std::string_view name);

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
// ADF and IDF, with the drawing's font (which they must carry: 256 glyphs 16 pixels high) and
// palette; PCBoard and Avatar, with the width in the record. A drawing the format cannot hold
// is refused (DrawingRefused, kTooLargeForFormat) with the reason.
std::string EncodeArtworxDrawing(const Drawing& drawing, const EncodeContext& context);
std::string EncodeIceDrawDrawing(const Drawing& drawing, const EncodeContext& context);
// TundraDraw: 80 columns at most, in the palette's 24-bit colours.
std::string EncodeTundraDrawing(const Drawing& drawing, const EncodeContext& context);
std::string EncodePcBoardDrawing(const Drawing& drawing, const EncodeContext& context);
std::string EncodeAvatarDrawing(const Drawing& drawing, const EncodeContext& context);

// The drawing as a picture of cells, and back.
ArtImage ImageOf(const Drawing& drawing);
Drawing DrawingOf(ArtImage image);

}  // namespace celbox
