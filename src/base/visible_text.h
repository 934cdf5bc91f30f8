// Outside text (an environment variable, a path) made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace celbox {

// `text` with every control character made visible, so that none reaches a terminal as a command:
// C0 controls and DEL in caret form (ESC is ^[, DEL ^?), C1 controls (U+0080..U+009F) and bytes
// that are no part of a UTF-8 character as \xNN for each byte. Everything else is kept.
std::string VisibleText(std::string_view text);

}  // namespace celbox
