// Placeholder bodies; being built.
#include "files/file_names.h"

namespace celbox {

void ValidateFileName(std::string&) {}

}  // namespace celbox
