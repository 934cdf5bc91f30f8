// Placeholder bodies; being built.
#include "files/dos_shell.h"

namespace celbox {

void DosShell(Program&) {}
std::string ReadEnvironment(const std::vector<std::string>&, const std::string&) { return ""; }
void SetEnvironment(std::vector<std::string>&, const std::string&) {}

}  // namespace celbox
