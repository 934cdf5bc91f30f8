// Built as part of the console layer, which may not see the program layer above it: this must
// fail to compile.
#include "program/program.h"
