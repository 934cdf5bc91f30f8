// Placeholder bodies; being built.
#include "host/shell.h"

#include "host/failure.h"

namespace celbox {

void RunInterpreter(const std::string&, const std::vector<std::string>&) { throw Failure(5); }

}  // namespace celbox
