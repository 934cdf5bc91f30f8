// Placeholder bodies; being built.
#include "files/file_menu.h"

namespace celbox {

void FileMenu(Program&) {}
void ShowInputCursor(Program&) {}
void PromptFileName(Program&, std::string&) {}

}  // namespace celbox
