// Short names and their aliases, computed from a directory's names alone, so that they are the
// same for the same entries.
#include "linux/short_names.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/cp437.h"

namespace celbox {

namespace {

constexpr std::size_t kBaseMost = 8;
constexpr std::size_t kExtensionMost = 3;
constexpr std::size_t kAliasBase = 6;
constexpr std::string_view kForbidden = "*?\"+,:;<=>[]|/\\";

// The characters of a name: code page 437 codes 0..255 where the code page has the character,
// else a value above 255 that is no code.
std::u32string Characters(std::string_view name) {
  std::u32string out;
  Utf8Decoder decoder;
  std::string begun;  // the bytes of a character not yet complete
  // A byte that is no UTF-8 is itself; one that breaks off a character begun leaves the bytes
  // before it as themselves and is read afresh, so "caf\xE9.cbx" keeps its dot.
  auto asThemselves = [&out](std::string_view bytes) {
    for (char c : bytes) out += static_cast<char32_t>(0x200000 + static_cast<uint8_t>(c));
  };
  for (char c : name) {
    uint8_t byte = static_cast<uint8_t>(c);
    int32_t character = decoder.feed(byte);
    if (character == Utf8Decoder::kMalformed && !begun.empty()) {
      asThemselves(begun);
      begun.clear();
      decoder.reset();
      character = decoder.feed(byte);
    }
    if (character == Utf8Decoder::kIncomplete) {
      begun += c;
      continue;
    }
    begun.clear();
    if (character == Utf8Decoder::kMalformed) {
      asThemselves(std::string_view(&c, 1));
      continue;
    }
    int code = UnicodeToCp437(static_cast<char32_t>(character));
    out += code >= 0 ? static_cast<char32_t>(code) : static_cast<char32_t>(0x1000 + character);
  }
  asThemselves(begun);
  return out;
}

// A character a short name may hold, as a code page 437 code.
bool Usable(char32_t code) {
  return code > 32 && code < 256 && code != 127 &&
         kForbidden.find(static_cast<char>(code)) == std::string_view::npos;
}

std::string Utf8OfCodes(const std::u32string& codes) {
  std::string out;
  for (char32_t code : codes) out += Cp437Utf8(static_cast<uint8_t>(code));
  return out;
}

// The usable characters of a part of a name, capitals, blanks and dots left out and any other
// character as "_", as DOS file systems with long names make them.
std::u32string AliasPart(std::u32string_view part, std::size_t most) {
  std::u32string out;
  for (char32_t code : part) {
    if (out.size() == most) break;
    if (code == ' ' || code == '.') continue;
    out += Usable(code) ? static_cast<char32_t>(Cp437Upper(static_cast<uint8_t>(code))) : U'_';
  }
  return out;
}

bool IsShortCodes(const std::u32string& codes) {
  std::size_t dot = codes.find(U'.');
  std::size_t baseSize = dot == std::u32string::npos ? codes.size() : dot;
  std::size_t extensionSize = dot == std::u32string::npos ? 0 : codes.size() - dot - 1;
  if (baseSize == 0 || baseSize > kBaseMost || extensionSize > kExtensionMost) return false;
  if (dot != std::u32string::npos && extensionSize == 0) return false;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i != dot && (codes[i] == U'.' || !Usable(codes[i]))) return false;
  }
  return true;
}

std::u32string Folded(std::u32string codes) {
  for (char32_t& code : codes) {
    if (code < 256) code = Cp437Upper(static_cast<uint8_t>(code));
  }
  return codes;
}

// The count of decimal digits of `number`.
std::size_t DigitCount(unsigned number) {
  std::size_t digits = 1;
  for (unsigned rest = number; rest >= 10; rest /= 10) ++digits;
  return digits;
}

}  // namespace

bool IsShortName(std::string_view name) {
  return IsShortCodes(Characters(name));
}

std::u32string FoldedName(std::string_view name) {
  return Folded(Characters(name));
}

AliasList ShortAliases(std::vector<std::string> names, const AliasList& kept) {
  std::sort(names.begin(), names.end());
  std::unordered_set<std::u32string> taken(names.size() + kept.size());
  // The characters of each name that is no short name, worked out once.
  std::vector<std::pair<const std::string*, std::u32string>> longNames;
  for (const std::string& name : names) {
    std::u32string codes = Characters(name);
    if (IsShortCodes(codes)) {
      taken.insert(Folded(std::move(codes)));
    } else if (name != "." && name != "..") {
      longNames.emplace_back(&name, std::move(codes));
    }
  }
  AliasList aliases;
  aliases.reserve(longNames.size());
  std::unordered_set<std::string> done;
  for (const auto& [name, alias] : kept) {
    if (IsShortName(name) || !std::binary_search(names.begin(), names.end(), name)) continue;
    if (done.count(name) == 0 && taken.insert(FoldedName(alias)).second) {
      aliases.emplace_back(name, alias);
      done.insert(name);
    }
  }
  // The numbers of a group (the start, the count of digits and the extension that the numbers
  // share) below this one are taken: the next name of the group goes on from here, so that a
  // directory of many names with one stem costs one pass, not a pass per name.
  std::unordered_map<std::u32string, unsigned> nextOfGroup;
  for (const auto& [name, codes] : longNames) {
    if (!done.empty() && done.count(*name) != 0) continue;
    std::size_t dot = codes.rfind(U'.');
    // A leading dot (".profile") starts the name, not an extension.
    if (dot != std::u32string::npos && codes.find_first_not_of(U'.') > dot) {
      dot = std::u32string::npos;
    }
    std::u32string_view all(codes);
    std::u32string base = AliasPart(all.substr(0, dot), kBaseMost);
    std::u32string extension =
        dot == std::u32string::npos ? U"" : AliasPart(all.substr(dot + 1), kExtensionMost);
    if (base.empty()) base.push_back(U'_');
    for (unsigned number = 1;;) {
      const std::size_t digits = DigitCount(number);
      const std::size_t tailSize = digits + 1;  // "~" and the number
      std::u32string alias = base.substr(0, std::min(kAliasBase, kBaseMost - tailSize));
      const std::size_t start = alias.size();
      alias.push_back(static_cast<char32_t>(0x300000 + digits));
      alias.append(extension);
      unsigned& next = nextOfGroup[alias];
      number = std::max(number, next);
      // The alias's characters are capitals of the code page already, which fold to themselves.
      alias.replace(start, 1, tailSize, U'~');
      if (!extension.empty()) alias.insert(start + tailSize, 1, U'.');
      bool given = false;
      for (; DigitCount(number) == digits; ++number) {
        for (std::size_t i = 0, rest = number; i < digits; ++i, rest /= 10) {
          alias[start + digits - i] = static_cast<char32_t>(U'0' + rest % 10);
        }
        if (taken.insert(alias).second) {
          aliases.emplace_back(*name, Utf8OfCodes(alias));
          given = true;
          break;
        }
      }
      next = number + (given ? 1 : 0);
      if (given) break;
    }
  }
  // The kept ones first, then the rest in the order of their names.
  std::sort(aliases.begin(), aliases.begin() + static_cast<std::ptrdiff_t>(done.size()));
  std::inplace_merge(aliases.begin(), aliases.begin() + static_cast<std::ptrdiff_t>(done.size()),
                     aliases.end());
  return aliases;
}

}  // namespace celbox
