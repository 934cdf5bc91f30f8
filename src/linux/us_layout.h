// Where the characters of ASCII sit on a US PC keyboard: the scan code of the key and whether
// Shift types it. Used to give typed characters the scan codes the PC keyboard would send.
#pragma once

#include <cstdint>

#include "ports/display.h"

namespace celbox {

// The key-down event for a typed character: printable ASCII by its US key (with Shift where it
// needs it), Enter 13, Tab 9, Backspace 8 and 127, Esc 27, Ctrl letters 1..26; codes 128..255
// (typed accented letters) have no key of their own and come with scan code 0.
KeyEvent KeyForCharacter(uint8_t character);

}  // namespace celbox
