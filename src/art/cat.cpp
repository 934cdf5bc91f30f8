#include "art/cat.h"

namespace celbox {

std::string DrawingText(const LoadedDrawing& loaded, bool colours) {
  const DrawingFormat& shown =
      colours && loaded.format->keepsColours ? *loaded.format : DrawingFileFormat();
  return shown.show(loaded.drawing);
}

}  // namespace celbox
