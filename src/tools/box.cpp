// Placeholder bodies; being built.
#include "tools/box.h"

namespace celbox {

void BoxHandler(Program&) {}
void DrawBox(Program&) {}

}  // namespace celbox
