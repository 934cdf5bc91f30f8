// Placeholder bodies; being built.
#include "tools/corners.h"

namespace celbox {

void PickCorners(Program&, int&, int&, int&, int&) {}
int AttributeToColor(int attribute) { return attribute > 112 ? attribute - 112 : attribute; }

}  // namespace celbox
