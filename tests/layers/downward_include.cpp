// Built as part of the console layer, which may see the ports below it: this compiles.
#include "ports/display.h"
