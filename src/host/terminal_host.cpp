// Placeholder bodies; being built.
#include "host/terminal_host.h"

namespace celbox {

std::unique_ptr<Host> MakeTerminalHost(std::string& error) {
  error = "the terminal host is not built yet";
  return nullptr;
}

}  // namespace celbox
