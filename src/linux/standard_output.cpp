#include "linux/standard_output.h"

#include <unistd.h>

namespace celbox {

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

}  // namespace celbox
