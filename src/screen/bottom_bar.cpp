// Placeholder bodies; being built.
#include "screen/bottom_bar.h"

namespace celbox {

void DrawBottomBar(Program&) {}
void ToggleHalf(Program&) {}
void RefreshDrawing(Program&) {}
void ClearDrawing(Program&) {}

}  // namespace celbox
