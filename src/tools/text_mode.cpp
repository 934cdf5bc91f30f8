// Placeholder bodies; being built.
#include "tools/text_mode.h"

namespace celbox {

void EditText(Program&, int&, int&) {}
void WaitForKey(Program&, std::string&, int&, int&) {}
void InsertOrDeleteChar(Program&, int) {}

}  // namespace celbox
