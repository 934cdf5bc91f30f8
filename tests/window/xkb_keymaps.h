// Keymaps of the system's keyboard descriptions for the tests, by layout name, and key codes by
// key name, as an X server with those layouts would give them.
#pragma once

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

namespace celbox::testing {

struct Keymaps {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  ~Keymaps() { xkb_context_unref(context); }
  // Null where the system lacks the layout. The caller unrefs it.
  xkb_keymap* keymap(const char* layout, const char* variant = "", const char* options = "") {
    const xkb_rule_names names{"evdev", "pc105", layout, variant, options};
    return xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  }
  // A compose table of these lines. The caller unrefs it.
  xkb_compose_table* compose(const std::string& lines) {
    return xkb_compose_table_new_from_buffer(context, lines.data(), lines.size(), "C",
                                             XKB_COMPOSE_FORMAT_TEXT_V1,
                                             XKB_COMPOSE_COMPILE_NO_FLAGS);
  }
};

// The X key code of the key that XKB names `name` ("AC01"), 0 where the keymap lacks it.
inline uint32_t KeyCode(xkb_keymap* keymap, const char* name) {
  xkb_keycode_t code = xkb_keymap_key_by_name(keymap, name);
  return code == XKB_KEYCODE_INVALID ? 0 : code;
}

}  // namespace celbox::testing
