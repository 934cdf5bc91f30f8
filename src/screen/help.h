// The help page and its chooser of box characters and colours (F1).
#pragma once

#include <span>
#include <string_view>

#include "program/program.h"

namespace celbox {

// `keyLines`: the help page's lines for the hot keys, from the key table above this layer.
// `moreLines`: those of the second page, which PgDn shows in place of the key lines and PgUp
// takes away again (none: PgDn does nothing).
void HelpHandler(Program& p, std::span<const std::string_view> keyLines,
                 std::span<const std::string_view> moreLines = {});  // F1
void ShowHelp(Program& p, std::span<const std::string_view> keyLines,
              std::span<const std::string_view> moreLines = {});

}  // namespace celbox
