// The program's hot keys as one table: a row is a key, its binding, its handler and its help.
// The bindings, the Alt keys a terminal must tell from Esc, the key list of --help and the key
// lines of the help page all come from these rows: a new tool is a file and a row here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program/program.h"

namespace celbox {

struct KeyRow {
  // The shift state and scan code of a defined key (bindings 15..29). The others (F1..F10, the
  // cursor keys, F11, F12) have the key their binding number fixes.
  struct Defined {
    uint8_t shiftFlags;
    uint8_t scanCode;
  };

  int binding;                     // binding:: number
  std::optional<Defined> defined;  // none for a fixed key
  void (*run)(Program&);
  bool changesDrawing;  // the handler's changes to the drawing are one undo step
  bool eachPress;       // each press runs it once, in order (undo and redo), not once for all
  // The key and what it does in --help's key list ("Alt-B", "box"); an empty name leaves the
  // row out of it.
  std::string_view name;
  std::string_view summary;
  // The key's lines on the help page (F1), '\n' between them; empty for none.
  std::string_view helpPage;
  // Its lines on the help page's second page (PgDn there), for the keys the first one lacks.
  std::string_view morePage;
};

// What the mouse and the keys do that is no hot key of its own (the middle button, a block's
// X and Y): named in --help's key list after the hot keys, and on the second help page.
struct InputRow {
  std::string_view name;
  std::string_view summary;
  std::string_view morePage;
};
std::span<const InputRow> InputRows();

std::span<const KeyRow> KeyRows();

// The keys that are hot keys with Alt held alone, by scan code (B, C, M, T today). A terminal
// that sends Alt and a key as Esc and the key needs them to tell Esc typed quickly from an Alt
// key.
std::vector<uint8_t> AltHotKeyScans();
// --help's paragraph of keys, wrapped as the rest of --help is, ending in a line end.
std::string KeysHelp();
// The help page's lines for the keys, in the table's order.
std::vector<std::string_view> HelpPageKeyLines();
// The second help page's lines: the inputs', then the hot keys' in the table's order.
std::vector<std::string_view> MorePageLines();

}  // namespace celbox
