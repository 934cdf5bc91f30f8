// Editing a file's SAUCE record without touching its picture: the fields a person sets, the
// record a file without one gets, and the file with its record replaced or taken away.
#pragma once

#include <string>
#include <string_view>

#include "base/sauce.h"

namespace celbox {

// "FIELD=VALUE" (title, author, group, date or comments, in any case) set in `record`; the value
// is UTF-8 and is written in code page 437. Empty when done, else why not (an unknown field, a
// character code page 437 lacks or a control character, a value too long, a date not CCYYMMDD).
// Comments are lines parted by line feeds; an empty value clears a field.
std::string SetSauceField(SauceRecord& record, std::string_view assignment);

// The record a file of these bytes gets when it has none: its type, and its size in cells where
// the bytes tell it, dated `date`.
SauceRecord NewSauceFor(std::string_view name, std::string_view art, std::string_view date);

// The file's picture bytes, then the end mark and `record` describing them (FileSize is theirs).
std::string WithSauce(std::string_view file, SauceRecord record);
// The file's picture bytes alone.
std::string WithoutSauce(std::string_view file);

}  // namespace celbox
