// Placeholder bodies; the hot-key table is being built.
#include "control/hot_keys.h"

namespace celbox {

void HotKeyTable::BindKey(int, Handler) {}
void HotKeyTable::DefineKey(int, uint8_t, uint8_t) {}
void HotKeyTable::KeyOn(int) {}
void HotKeyTable::KeyOff(int) {}
bool HotKeyTable::take(const KeyEvent&, uint8_t) { return false; }
void HotKeyTable::ServiceHotKeys() {}
void HotKeyTable::resumeSuspended() {}
void HotKeyTable::tryBinding(int) {}

}  // namespace celbox
