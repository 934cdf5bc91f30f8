// Placeholder bodies; the mouse driver is being built.
#include "console/mouse_driver.h"

namespace celbox {

MouseDriver::MouseDriver(Console& console) : console_(console) {}
int MouseDriver::MouseReset() { return 0; }
void MouseDriver::ShowPointer() {}
void MouseDriver::HidePointer() {}
std::pair<int, int> MouseDriver::GetPointer() { return {x_, y_}; }
void MouseDriver::SetPointer(int, int) {}
std::pair<int, int> MouseDriver::GetPressCounts() { return {0, 0}; }
std::pair<int, int> MouseDriver::GetButtons() { return {0, 0}; }
void MouseDriver::SetPointerLimits(int, int, int, int) {}
std::pair<int, int> MouseDriver::PixelToCell(int x, int y) { return {x / 8 + 1, y / 8 + 1}; }
void MouseDriver::handleEvent(const MouseEvent&) {}
void MouseDriver::clampToLimits() {}

}  // namespace celbox
