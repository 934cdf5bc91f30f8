#include "art/cat.h"

#include "base/nearest_colour.h"

namespace celbox {

namespace {

// A drawing with a palette of its own in the PC's colours nearest to it, as a terminal of
// sixteen shows it.
Drawing InPcColours(const Drawing& drawing) {
  const ArtPalette& palette = *drawing.properties.palette;
  const bool ice = drawing.properties.ice;
  Drawing shown = drawing;
  for (int row = 1; row <= shown.rows(); ++row) {
    for (Cell& cell : shown.rowForWriting(row)) {
      const int foreground = NearestPcColour(palette[cell.attr & 15]);
      const int background = ice ? NearestPcColour(palette[cell.attr >> 4])
                                 : NearestPcColour(palette[(cell.attr >> 4) & 7], 8);
      cell.attr = static_cast<uint8_t>((ice ? 0 : cell.attr & 0x80) | background << 4 | foreground);
    }
  }
  return shown;
}

}  // namespace

std::string DrawingText(const LoadedDrawing& loaded, bool colours) {
  const DrawingFormat& shown =
      colours && loaded.format->keepsColours ? *loaded.format : DrawingFileFormat();
  if (colours && loaded.drawing.properties.palette) return shown.show(InPcColours(loaded.drawing));
  return shown.show(loaded.drawing);
}

}  // namespace celbox
