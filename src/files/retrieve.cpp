// Placeholder bodies; being built.
#include "files/retrieve.h"

namespace celbox {

void RetrieveDrawing(Program&) {}
void LoadCommandLineFile(Program&) {}

}  // namespace celbox
