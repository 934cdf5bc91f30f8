#include "control/program.h"

namespace celbox {

Program::Program(Host& h) : host(h), console(h), mouse(console), environment(h.environment()) {
  console.attachMouse(&mouse);
  console.setKeyTaker(
      [this](const KeyEvent& key, uint8_t shiftState) { return hotKeys.take(key, shiftState); });
  console.setServiceHook([this] {
    if (mouseChecked) hotKeys.ServiceHotKeys();
  });
}

}  // namespace celbox
