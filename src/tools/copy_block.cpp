// Placeholder bodies; being built.
#include "tools/copy_block.h"

namespace celbox {

void CopyHandler(Program&) {}
void MoveHandler(Program&) {}
void CopyBlock(Program&) {}

}  // namespace celbox
