// Short names for Linux names: which names are valid DOS short names, the PC's case folding, and
// the aliases ("SUNSET~1.ANS") under which the other names of a directory can be typed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace celbox {

// A Linux name (UTF-8) that can be typed as it is: one to eight characters of code page 437, an
// optional dot and one to three more, none of them a blank, a control code or one that DOS names
// forbid.
bool IsShortName(std::string_view name);

// The key under which two names are the same name on the PC: ASCII letters and the accented
// letters code page 437 has in both cases compare without regard to case, as the PC's country
// table folds them. Any other character is itself.
std::u32string FoldedName(std::string_view name);

// The aliases of the names of one directory that are no short names: (name, alias) in the byte
// order of the names. An alias is the first six usable characters of the name before its last
// dot, "~" and a number, and the first three after that dot; the number counts from 1 in the
// byte order of the names that share the rest, skipping the names the directory already has, and
// takes the place of the sixth character, then the fifth, as it grows. The same entries give the
// same aliases, whatever order the directory lists them in. `kept`: aliases given out before for
// names still there, which keep them unless a short name of the directory has come to be the same.
using AliasList = std::vector<std::pair<std::string, std::string>>;
AliasList ShortAliases(std::vector<std::string> names, const AliasList& kept = {});

}  // namespace celbox
