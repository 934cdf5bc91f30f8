// Placeholder bodies; being built.
#include "files/save.h"

namespace celbox {

void SaveDrawing(Program&) {}

}  // namespace celbox
