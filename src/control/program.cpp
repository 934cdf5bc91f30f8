#include "control/program.h"

namespace celbox {

Program::Program(Host& h) : host(h), console(h), mouse(console), environment(h.environment()) {
  console.attachMouse(&mouse);
  // Until the mouse check has passed no key is taken, so that any key ends the wait of the
  // no-mouse message; once the program ends, none is taken either.
  console.setKeyTaker([this](const KeyEvent& key, uint8_t shiftState) {
    return mouseChecked && !keyHookRemoved && hotKeys.take(key, shiftState);
  });
  console.setServiceHook([this] {
    if (!mouseChecked) return false;
    hotKeys.ServiceHotKeys();
    return hotKeys.serviceDue();
  });
}

}  // namespace celbox
