// Placeholder bodies; being built.
#include "screen/help.h"

namespace celbox {

void HelpHandler(Program&) {}
void ShowHelp(Program&) {}

}  // namespace celbox
