// Built as part of the art layer, which knows nothing of the screen it is shown on: this must
// fail to compile.
#include "console/console.h"
