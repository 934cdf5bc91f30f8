// ValidateFileName: judges only the base name against the limits of a DOS short name, and
// completes a bare base name with the default extension.
#include "files/file_names.h"

#include <algorithm>

namespace celbox {

namespace {

// The name without its leading and trailing blanks; blanks are code 32 alone.
std::string Trimmed(const std::string& name) {
  std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// Everything after the last backslash, else after a drive letter and its colon, else the whole.
std::string BaseNameOf(const std::string& trimmed) {
  std::size_t backslash = trimmed.rfind('\\');
  if (backslash != std::string::npos) return trimmed.substr(backslash + 1);
  if (trimmed.find(':') == 1) return trimmed.substr(2);
  return trimmed;
}

bool BreaksShortNameLimits(const std::string& base) {
  std::size_t firstDot = base.find('.');
  return base.size() > 12 || (firstDot != std::string::npos && firstDot >= 9) ||
         std::count(base.begin(), base.end(), '.') > 1 || base.find(' ') != std::string::npos ||
         (base.find(':') != std::string::npos && base.find(':') >= 1);
}

}  // namespace

void ValidateFileName(std::string& name) {
  std::string base = BaseNameOf(Trimmed(name));
  if (base.empty() || BreaksShortNameLimits(base)) {
    name.clear();
    return;
  }
  // Appended to the name as given, so surrounding blanks stay where they were.
  if (base.size() < 9 && base.find('.') == std::string::npos && base[0] != '$') name += ".CBX";
}

}  // namespace celbox
